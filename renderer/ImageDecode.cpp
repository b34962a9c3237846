#include "ImageDecode.hpp"

#include "FileChecks.hpp"
#include "TextureRules.hpp"

#include <stb_image.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace Zetorvin
{

namespace
{
ImageCheck Refused(ImageFault fault, std::string reason, DecodedSize stated = {})
{
    return ImageCheck{fault, stated, std::move(reason)};
}

// The decoder's reason for a header it cannot read. Its header reader says only "unknown image
// type" for any header it refuses, where the loader names the fault ("0-pixel image", "bad IHDR
// len"); the loader reads the same header first and stops there, so it takes no memory for
// texels.
std::string HeaderFailureReason(std::span<const uint8_t> bytes)
{
    int width = 0, height = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                             &channels, STBI_rgb_alpha);
    if (decoded)
    {
        stbi_image_free(decoded);
        return {};
    }
    const char* failure = stbi_failure_reason();
    return failure ? failure : "";
}

std::string Size(const DecodedSize& size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}
} // namespace

ImageCheck CheckImageFile(std::span<const uint8_t> bytes, uint32_t maxDimension)
{
    if (bytes.empty())
        return Refused(ImageFault::Empty, "it is empty");
    if (bytes.size() > INT_MAX)
        return Refused(ImageFault::Unreadable, "it is larger than the decoder reads (2 GiB)");

    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    const bool headerRead = stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) != 0;
    const DecodedSize stated = headerRead && width > 0 && height > 0
                                   ? DecodedSize{static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                 static_cast<uint32_t>(channels)}
                                   : DecodedSize{};
    // stb_image decodes a short TGA into zero-filled texels rather than failing, and trusts a
    // PNG chunk's stated length. A PNG whose header itself is cut is cut short too; other bytes
    // without a header the decoder reads are another format or no image at all.
    const bool png = IsPngData(bytes);
    if ((headerRead || png) && !(png ? PngChunksComplete(bytes) : TgaDataComplete(bytes)))
        return Refused(ImageFault::CutShort,
                       stated.width ? "it is cut short: it holds less than the " + Size(stated) +
                                          " image its header describes"
                                    : "it is cut short inside its header",
                       stated);
    if (!stated.width)
        return Refused(ImageFault::Unreadable, HeaderFailureReason(bytes));
    if (std::string oversize = OversizeReason(stated.width, stated.height, maxDimension, maxDimension);
        !oversize.empty())
        return Refused(ImageFault::TooLarge, std::move(oversize), stated);
    return ImageCheck{ImageFault::None, stated, {}};
}

std::optional<DecodedSize> DecodeImageAppend(std::span<const uint8_t> bytes, bool flipVertically,
                                             std::vector<uint32_t>& texels, ImageCheck* refusal,
                                             uint32_t maxDimension)
{
    stbi_set_flip_vertically_on_load(flipVertically ? 1 : 0);
    ImageCheck check = CheckImageFile(bytes, maxDimension);
    if (check.fault != ImageFault::None)
    {
        if (refusal)
            *refusal = std::move(check);
        return std::nullopt;
    }

    int width = 0, height = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                             &channels, STBI_rgb_alpha);
    if (!decoded)
    {
        const char* failure = stbi_failure_reason();
        if (refusal)
            *refusal = Refused(ImageFault::Unreadable, failure ? failure : "", check.stated);
        return std::nullopt;
    }
    // The header read is the loader's own; a size that differs from it is refused all the same.
    if (static_cast<uint32_t>(width) != check.stated.width ||
        static_cast<uint32_t>(height) != check.stated.height)
    {
        stbi_image_free(decoded);
        if (refusal)
            *refusal = Refused(ImageFault::Unreadable, "", check.stated);
        return std::nullopt;
    }

    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t first = texels.size();
    try
    {
        texels.resize(first + count);
    }
    catch (...)
    {
        stbi_image_free(decoded);
        throw;
    }
    std::memcpy(texels.data() + first, decoded, count * sizeof(uint32_t));
    stbi_image_free(decoded);
    return DecodedSize{static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                       static_cast<uint32_t>(channels)};
}

namespace
{
// " " and the working folder's name, or nothing when it cannot be had: the failure being
// reported is the file's, and a second one while it is put into words would hide it.
std::string NamedFolder(const WorkingFolderSource& workingFolder)
{
    try
    {
        const std::string name = workingFolder();
        return name.empty() ? "" : " " + name;
    }
    catch (const std::exception&)
    {
        return "";
    }
}

// Why a path that is no regular file cannot be read, where the plain message would leave a user
// guessing; empty for a file that is simply missing from a present folder.
std::string UnreadablePathReason(const std::string& path, const WorkingFolderSource& workingFolder)
{
    namespace fs = std::filesystem;
    if (std::string notRegular = NotARegularFileReason(path); !notRegular.empty())
        return notRegular;
    std::error_code error;
    // A relative path whose first folder is missing: the program was most likely started outside
    // its run folder.
    const fs::path relative(path);
    if (relative.is_relative() && workingFolder && relative.begin() != relative.end() &&
        std::next(relative.begin()) != relative.end())
    {
        const fs::path first = *relative.begin();
        if (!fs::exists(first, error))
            return "no " + first.generic_string() + "/ folder in the working folder" +
                   NamedFolder(workingFolder);
    }
    return "";
}
} // namespace

std::optional<std::vector<uint8_t>> ReadImageFile(const std::string& path, std::string* reason,
                                                  const WorkingFolderSource& workingFolder)
{
    // A folder opens like a file on some systems and then reports a meaningless size, and a pipe
    // would block the read.
    if (WhatPathHolds(path) != PathHolds::regularFile)
    {
        if (reason)
            *reason = UnreadablePathReason(path, workingFolder);
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0 || !file)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size))
        return std::nullopt;
    return bytes;
}

} // namespace Zetorvin
