#pragma once

// Decoding of the engine's image files (TGA and PNG) to 8-bit RGBA, apart from any device, so
// that the decoder's handling of damaged files can be tested and fuzzed on its own.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Zetorvin
{

struct DecodedSize
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t channels = 0; // the file's own channel count
};

// Decodes a whole file's bytes and appends width x height texels (red in the lowest byte) to
// `texels`. Sets the decoder's global vertical-flip setting to `flipVertically` first; the
// setting stays for later decodes. None, and `texels` unchanged, for an empty, truncated,
// corrupt, zero-sized or unsupported file; then `reason`, when given, receives the decoder's own
// reason ("unknown image type" for a JPEG, BMP or GIF), or stays empty for a file that the
// completeness checks refused before the decoder saw it.
std::optional<DecodedSize> DecodeImageAppend(std::span<const uint8_t> bytes, bool flipVertically,
                                             std::vector<uint32_t>& texels, std::string* reason = nullptr);

// The whole content of an image file; none when the path is not a regular file or cannot be read.
// Then `reason`, when given, says why where a user could not tell: the path is a folder or no
// regular file, or its first folder (the run folder's "Resources/") is not in `workingFolder`.
std::optional<std::vector<uint8_t>> ReadImageFile(const std::string& path, std::string* reason = nullptr,
                                                  const std::string& workingFolder = "");

} // namespace Zetorvin
