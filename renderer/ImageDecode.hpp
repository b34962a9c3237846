#pragma once

// Decoding of the engine's image files (TGA and PNG) to 8-bit RGBA, apart from any device, so
// that the decoder's handling of damaged files can be tested and fuzzed on its own.

#include <cstdint>
#include <functional>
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

// Why a file's texels are not decoded, found from its bytes and its header alone.
enum class ImageFault
{
    None,
    Empty,      // no byte at all
    Unreadable, // no header the decoder reads: another format, a damaged or unsupported header
    CutShort,   // fewer bytes than the header promises (stb_image fills a short TGA with zeros)
    TooLarge,   // a side beyond the limit the caller gives
};

struct ImageCheck
{
    ImageFault fault = ImageFault::None;
    DecodedSize stated; // the header's size and channel count; zeros when the header is unreadable
    // The fault in words, as the load message adds it: "it is empty", the decoder's own reason
    // for a header it cannot read ("unknown image type" for a JPEG, BMP or GIF; empty when it
    // gives none), "it is cut short: ...", or OversizeReason's "is W x H texels, beyond ...".
    std::string reason;
};

// No limit beyond the decoder's own.
inline constexpr uint32_t kNoDimensionLimit = UINT32_MAX;

// Decides from a whole file's bytes and its header, before any texel is decoded (and so before
// memory for them is taken), whether the file decodes to an image of at most `maxDimension`
// texels a side. The faults are looked for in this order: an empty file, a file shorter than
// its header promises (or cut inside a PNG's header), a header the decoder cannot read, a size
// beyond the limit.
ImageCheck CheckImageFile(std::span<const uint8_t> bytes, uint32_t maxDimension);

// Decodes a whole file's bytes and appends width x height texels (red in the lowest byte) to
// `texels`. Sets the decoder's global vertical-flip setting to `flipVertically` first; the
// setting stays for later decodes. Only a file that CheckImageFile passes is decoded. None, and
// `texels` unchanged, for a file it refuses and for one whose data the decoder then refuses
// (a broken zlib stream, say); `refusal`, when given, then receives the check's verdict, or an
// Unreadable one with the decoder's reason.
std::optional<DecodedSize> DecodeImageAppend(std::span<const uint8_t> bytes, bool flipVertically,
                                             std::vector<uint32_t>& texels, ImageCheck* refusal = nullptr,
                                             uint32_t maxDimension = kNoDimensionLimit);

// The working folder, asked for only to name it in the reason of a failed read; it may throw
// (the folder's name may not be spelt in the narrow character set), and the reason then leaves
// the folder unnamed.
using WorkingFolderSource = std::function<std::string()>;

// The whole content of an image file; none when the path is not a regular file or cannot be read.
// Then `reason`, when given, says why where a user could not tell: the path is a folder or no
// regular file, or its first folder (the run folder's "Resources/") is not in the working
// folder, which `workingFolder` gives. A file that is read never asks for the working folder.
std::optional<std::vector<uint8_t>> ReadImageFile(const std::string& path, std::string* reason = nullptr,
                                                  const WorkingFolderSource& workingFolder = {});

} // namespace Zetorvin
