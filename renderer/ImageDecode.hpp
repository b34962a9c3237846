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
// corrupt, zero-sized or unsupported file.
std::optional<DecodedSize> DecodeImageAppend(std::span<const uint8_t> bytes, bool flipVertically,
                                             std::vector<uint32_t>& texels);

// The whole content of an image file; none when the path is not a regular file or cannot be read.
std::optional<std::vector<uint8_t>> ReadImageFile(const std::string& path);

} // namespace Zetorvin
