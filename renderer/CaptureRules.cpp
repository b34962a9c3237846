/*
 * Turns copied swap-chain texels into opaque RGBA and encodes RGBA images as PNG files. ToRgba
 * checks format and size before it touches a texel, so its loop can index without further tests.
 * WritePng encodes wholly in memory and only then hands the bytes to the file writer, so an image
 * that fails to encode leaves the file at the path as it was.
 */
#include "CaptureRules.hpp"

#include "FileWrite.hpp"

#include <stdexcept>

// Static: the test and asset tools carry their own copy of the writer. Without its file functions:
// they do not check their writes, so the file is written by WriteWholeFile.
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace Zetorvin
{

namespace
{
bool IsBlueFirst(VkFormat format)
{
    return format == VK_FORMAT_B8G8R8A8_UNORM || format == VK_FORMAT_B8G8R8A8_SRGB;
}

// The encoder's output, gathered in memory.
void AppendBytes(void* context, void* data, int size)
{
    // Appends rather than assigns, so the result is complete however many pieces the encoder
    // delivers.
    std::vector<char>& out = *static_cast<std::vector<char>*>(context);
    const char* bytes = static_cast<const char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}
} // namespace

VkImageUsageFlags SwapChainImageUsage(VkImageUsageFlags supportedUsage)
{
    // The mask lets the source bit through only if the surface supports it; the other two are
    // requested unconditionally.
    return VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT |
           (supportedUsage & VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
}

bool IsCapturableFormat(VkFormat format)
{
    switch (format)
    {
    case VK_FORMAT_R8G8B8A8_UNORM:
    case VK_FORMAT_R8G8B8A8_SRGB:
    case VK_FORMAT_B8G8R8A8_UNORM:
    case VK_FORMAT_B8G8R8A8_SRGB:
    case VK_FORMAT_A8B8G8R8_UNORM_PACK32: // R, G, B, A in memory on little-endian hosts
    case VK_FORMAT_A8B8G8R8_SRGB_PACK32:
        return true;
    default:
        return false;
    }
}

std::vector<uint8_t> ToRgba(VkFormat format, std::span<const uint8_t> texels, uint32_t width, uint32_t height)
{
    if (!IsCapturableFormat(format))
        throw std::runtime_error("ZETORVIN ERROR::Cannot capture a Swap Chain image of this format!");
    // One side is widened first, so that the product is formed in size_t and not in 32 bits.
    const size_t count = size_t(width) * height;
    if (texels.size() != count * 4)
        throw std::runtime_error("ZETORVIN ERROR::Captured image has the wrong size!");
    const bool swap = IsBlueFirst(format);
    std::vector<uint8_t> rgba(texels.size());
    for (size_t p = 0; p < count; ++p)
    {
        const uint8_t* in = &texels[p * 4];
        uint8_t* out = &rgba[p * 4];
        // A blue-first texel 10, 20, 30, 40 becomes 30, 20, 10, 255; a red-first one keeps its
        // first three bytes.
        out[0] = swap ? in[2] : in[0];
        out[1] = in[1];
        out[2] = swap ? in[0] : in[2];
        out[3] = 255;
    }
    return rgba;
}

void WritePng(const std::string& path, const CapturedImage& image)
{
    const size_t expected = size_t(image.width) * image.height * 4;
    std::vector<char> png;
    // The size is tested before the encoder runs, since the encoder trusts the dimensions and
    // would read past a short pixel list. Its last argument is the row stride in bytes.
    if (image.width == 0 || image.height == 0 || image.pixels.size() != expected ||
        stbi_write_png_to_func(AppendBytes, &png, static_cast<int>(image.width),
                               static_cast<int>(image.height), 4, image.pixels.data(),
                               static_cast<int>(image.width * 4)) == 0)
        throw std::runtime_error("ZETORVIN ERROR::Failed to write " + path);
    const std::string reason = WriteWholeFile(path, png);
    if (!reason.empty())
        throw std::runtime_error("ZETORVIN ERROR::Failed to write " + path + ": " + reason);
}

} // namespace Zetorvin
