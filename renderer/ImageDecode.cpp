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

std::optional<DecodedSize> DecodeImageAppend(std::span<const uint8_t> bytes, bool flipVertically,
                                             std::vector<uint32_t>& texels, std::string* reason)
{
    stbi_set_flip_vertically_on_load(flipVertically ? 1 : 0);
    // stb_image decodes a short TGA into zero-filled texels rather than failing, and trusts a
    // PNG chunk's stated length; refuse incomplete files here.
    if (bytes.empty() || bytes.size() > INT_MAX)
        return std::nullopt;
    if (IsPngData(bytes) ? !PngChunksComplete(bytes) : !TgaDataComplete(bytes))
        return std::nullopt;

    int width = 0, height = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                             &channels, STBI_rgb_alpha);
    if (!decoded)
    {
        const char* failure = stbi_failure_reason();
        if (reason && failure)
            *reason = failure;
        return std::nullopt;
    }
    if (width <= 0 || height <= 0)
    {
        stbi_image_free(decoded);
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
// Why a path that is no regular file cannot be read, where the plain message would leave a user
// guessing; empty for a file that is simply missing from a present folder.
std::string UnreadablePathReason(const std::string& path, const std::string& workingFolder)
{
    namespace fs = std::filesystem;
    if (std::string notRegular = NotARegularFileReason(path); !notRegular.empty())
        return notRegular;
    std::error_code error;
    // A relative path whose first folder is missing: the program was most likely started outside
    // its run folder.
    const fs::path relative(path);
    if (relative.is_relative() && !workingFolder.empty() && relative.begin() != relative.end() &&
        std::next(relative.begin()) != relative.end())
    {
        const fs::path first = *relative.begin();
        if (!fs::exists(first, error))
            return "no " + first.generic_string() + "/ folder in the working folder " + workingFolder;
    }
    return "";
}
} // namespace

std::optional<std::vector<uint8_t>> ReadImageFile(const std::string& path, std::string* reason,
                                                  const std::string& workingFolder)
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
