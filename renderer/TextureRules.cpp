/*
 * Decides, from plain numbers and bytes, how a texture or render target is made and whether its
 * file can be decoded, without calling the driver. A texture's kind gives a usage row, and that
 * row then supplies the fallback format and tells which size limit applies to the file. For render
 * targets, the fill texel chosen for a format can be turned into an equivalent clear value. The
 * PNG and TGA checks walk the file's own length fields and stop at the first one that reaches past
 * the data. The functions keep no state between calls.
 */
#include "TextureRules.hpp"

#include <algorithm>
#include <bit>

namespace Zetorvin
{

// The row starts from the defaults of TextureKindUsage, so a case sets only what differs: kinds 7
// and 8 keep the sRGB default format, while 3 and 4 replace it with the UNORM one.
std::optional<TextureKindUsage> UsageForKind(uint32_t kind)
{
    constexpr VkImageUsageFlags sampledUsage =
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    TextureKindUsage usage;
    switch (kind)
    {
    case 0:
        usage.usage = sampledUsage;
        break;
    case 1:
        usage.usage = sampledUsage | VK_IMAGE_USAGE_STORAGE_BIT;
        break;
    case 2:
        usage.usage = sampledUsage | VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
        usage.aspectMask = VK_IMAGE_ASPECT_DEPTH_BIT;
        break;
    case 3:
    case 4:
        usage.usage = sampledUsage | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        usage.defaultFormat = VK_FORMAT_R8G8B8A8_UNORM;
        break;
    case 5:
        usage.usage = sampledUsage | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        usage.viewType = VK_IMAGE_VIEW_TYPE_CUBE;
        // Vulkan allows a cube view only on an image created with this flag and at least six
        // layers. FileImageDimensionLimit also reads the flag to recognise cube faces.
        usage.createFlags = VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
        usage.layerCount = 6;
        break;
    case 7:
    case 8:
        usage.usage = sampledUsage | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        break;
    default:
        return std::nullopt;
    }
    return usage;
}

VkFormat ResolveFormat(const TextureInfo& info, const TextureKindUsage& usage)
{
    return info.format == 0 ? usage.defaultFormat : static_cast<VkFormat>(info.format);
}

uint32_t FullMipCount(uint32_t width, uint32_t height)
{
    const uint32_t longest = std::max(width, height);
    // The bit width counts the halvings down to 1 texel, plus the base level: 1024 x 512 gives 11
    // levels, 1000 x 10 gives 10.
    return longest == 0 ? 0 : static_cast<uint32_t>(std::bit_width(longest));
}

VkImageAspectFlags FormatAspects(VkFormat format)
{
    switch (format)
    {
    case VK_FORMAT_D16_UNORM:
    case VK_FORMAT_X8_D24_UNORM_PACK32:
    case VK_FORMAT_D32_SFLOAT:
        return VK_IMAGE_ASPECT_DEPTH_BIT;
    case VK_FORMAT_S8_UINT:
        return VK_IMAGE_ASPECT_STENCIL_BIT;
    case VK_FORMAT_D16_UNORM_S8_UINT:
    case VK_FORMAT_D24_UNORM_S8_UINT:
    case VK_FORMAT_D32_SFLOAT_S8_UINT:
        return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
    default:
        return VK_IMAGE_ASPECT_COLOR_BIT;
    }
}

std::optional<VkImageAspectFlags> AttachmentViewAspects(VkFormat format, VkImageAspectFlags viewAspect,
                                                        VkImageUsageFlags usage)
{
    const VkImageAspectFlags all = FormatAspects(format);
    // For a depth target viewed by depth alone, D24_UNORM_S8_UINT gives depth and stencil here,
    // while D32_SFLOAT gives none because its only aspect is already in the view.
    if (!(usage & VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT) || all == viewAspect)
        return std::nullopt;
    return all;
}

uint32_t RenderTargetFillTexel(VkFormat format)
{
    switch (format)
    {
    case VK_FORMAT_D32_SFLOAT:
    case VK_FORMAT_D32_SFLOAT_S8_UINT: // its depth aspect is copied as a plain 32-bit float
        return std::bit_cast<uint32_t>(1.0f);
    default:
        return 0xFFFFFFFFu; // for 16- and 24-bit depth the largest value, the far plane
    }
}

std::optional<VkClearValue> RenderTargetClearValue(VkFormat format, uint32_t fillTexel)
{
    VkClearValue value{};
    const auto byte = [&](int index) { return float((fillTexel >> (8 * index)) & 0xFFu) / 255.0f; };
    // sRGB clears take linear values; only 0 and 1 are sure to encode to the bytes 0 and 255.
    const uint32_t colour = fillTexel & 0x00FFFFFFu;
    // Alpha is masked out because sRGB formats store it linearly, so any alpha byte survives the
    // clear.
    const bool srgbExact = colour == 0 || colour == 0x00FFFFFFu;
    switch (format)
    {
    case VK_FORMAT_D16_UNORM:
        value.depthStencil = {float(fillTexel & 0xFFFFu) / 65535.0f, 0};
        return value;
    case VK_FORMAT_D24_UNORM_S8_UINT:
    case VK_FORMAT_X8_D24_UNORM_PACK32:
        value.depthStencil = {float(double(fillTexel & 0xFFFFFFu) / 16777215.0), 0};
        return value;
    case VK_FORMAT_D32_SFLOAT:
    case VK_FORMAT_D32_SFLOAT_S8_UINT:
        // The bits are reinterpreted, not scaled: 0x3F800000, the fill texel for these formats,
        // becomes depth 1.0.
        value.depthStencil = {std::bit_cast<float>(fillTexel), 0};
        return value;
    case VK_FORMAT_R8G8B8A8_SRGB:
        if (!srgbExact)
            return std::nullopt;
        [[fallthrough]];
    case VK_FORMAT_R8G8B8A8_UNORM:
        value.color = {{byte(0), byte(1), byte(2), byte(3)}};
        return value;
    case VK_FORMAT_B8G8R8A8_SRGB:
        if (!srgbExact)
            return std::nullopt;
        [[fallthrough]];
    case VK_FORMAT_B8G8R8A8_UNORM:
        value.color = {{byte(2), byte(1), byte(0), byte(3)}}; // blue is the first byte in memory
        return value;
    default:
        return std::nullopt;
    }
}

std::array<uint32_t, 4> SingleLevelViewLevels(uint32_t mipLevels)
{
    // Zero levels are treated as one, since 0 - 1 would wrap to the largest unsigned value. Three
    // levels give {0, 1, 2, 2}.
    const uint32_t last = mipLevels == 0 ? 0 : mipLevels - 1;
    return {std::min(0u, last), std::min(1u, last), std::min(2u, last), std::min(3u, last)};
}

VkSamplerCreateInfo MakeSamplerInfo(const TextureInfo& info, uint32_t mipLevels, float maxAnisotropy)
{
    VkSamplerCreateInfo samplerInfo{};
    samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    samplerInfo.magFilter = static_cast<VkFilter>(info.filter);
    samplerInfo.minFilter = static_cast<VkFilter>(info.filter);
    samplerInfo.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    const auto addressMode = static_cast<VkSamplerAddressMode>(info.addressMode);
    samplerInfo.addressModeU = addressMode;
    samplerInfo.addressModeV = addressMode;
    samplerInfo.addressModeW = addressMode;
    samplerInfo.mipLodBias = 0.0f;
    // Valid only on a device created with the samplerAnisotropy feature, with maxAnisotropy from 1
    // to the device's limit.
    samplerInfo.anisotropyEnable = VK_TRUE;
    samplerInfo.maxAnisotropy = maxAnisotropy;
    samplerInfo.compareEnable = VK_FALSE;
    samplerInfo.compareOp = VK_COMPARE_OP_ALWAYS;
    samplerInfo.minLod = 0.0f;
    // One above the last level's index, so the sampler never cuts off the smallest mip.
    samplerInfo.maxLod = static_cast<float>(mipLevels);
    samplerInfo.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
    samplerInfo.unnormalizedCoordinates = VK_FALSE;
    return samplerInfo;
}

uint32_t FileImageDimensionLimit(const VkPhysicalDeviceLimits& limits, uint32_t kind)
{
    const std::optional<TextureKindUsage> usage = UsageForKind(kind);
    const bool cubeFace = usage && (usage->createFlags & VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT);
    return cubeFace ? limits.maxImageDimensionCube : limits.maxImageDimension2D;
}

std::string OversizeReason(uint32_t width, uint32_t height, uint32_t maxWidth, uint32_t maxHeight)
{
    if (width <= maxWidth && height <= maxHeight)
        return {};
    return "is " + std::to_string(width) + " x " + std::to_string(height) +
           " texels, beyond the device's limit of " + std::to_string(maxWidth) + " x " +
           std::to_string(maxHeight);
}

bool IsPngData(std::span<const uint8_t> data)
{
    static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return data.size() >= 8 && std::equal(signature, signature + 8, data.begin());
}

bool PngChunksComplete(std::span<const uint8_t> data)
{
    if (!IsPngData(data))
        return false;
    uint64_t at = 8;
    // `at` never exceeds the size, so the subtraction cannot wrap. Twelve bytes are the least a
    // chunk takes: length, type and CRC, four each.
    while (data.size() - at >= 12)
    {
        const uint64_t length = uint64_t{data[at]} << 24 | uint64_t{data[at + 1]} << 16 |
                                uint64_t{data[at + 2]} << 8 | uint64_t{data[at + 3]};
        const bool end =
            data[at + 4] == 'I' && data[at + 5] == 'E' && data[at + 6] == 'N' && data[at + 7] == 'D';
        // Compared with what remains after those twelve bytes. An IEND of length 0 right after the
        // signature needs exactly 20 bytes in all; anything after IEND is ignored, and CRC values
        // are not verified.
        if (length > data.size() - at - 12)
            return false;
        at += 12 + length;
        if (end)
            return true;
    }
    return false;
}

bool TgaDataComplete(std::span<const uint8_t> data)
{
    constexpr size_t headerSize = 18;
    if (data.size() < headerSize)
        return false;
    // TGA stores its 16-bit fields low byte first, unlike PNG's lengths.
    auto u16 = [&](size_t at) { return static_cast<uint64_t>(data[at] | (data[at + 1] << 8)); };
    const uint64_t idLength = data[0];
    const uint64_t colourMapType = data[1];
    const uint32_t imageType = data[2];
    const uint64_t colourMapLength = u16(5);
    // Bits round up to whole bytes, so a 15-bit entry takes 2.
    const uint64_t colourMapEntryBytes = (data[7] + 7u) / 8u;
    const uint64_t width = u16(12), height = u16(14);
    const uint64_t pixelBytes = (data[16] + 7u) / 8u;
    // Not a TGA layout we can measure (another format's file, for one): the decoder decides, and
    // says why it refuses it.
    if (imageType != 1 && imageType != 2 && imageType != 3 && imageType != 9 && imageType != 10 &&
        imageType != 11)
        return true;

    uint64_t at = headerSize + idLength + (colourMapType == 1 ? colourMapLength * colourMapEntryBytes : 0);
    // Must come before the subtraction below, which would wrap if the colour map ran past the end.
    if (at > data.size())
        return false;
    const uint64_t pixelCount = width * height;
    // A 2 x 2 image at 24 bits without id or colour map needs 18 + 12 = 30 bytes; surplus bytes
    // are accepted.
    if (imageType <= 3)
        return data.size() - at >= pixelCount * pixelBytes;
    // Run-length: every packet costs at least one byte, so the walk ends within the file's length.
    for (uint64_t covered = 0; covered < pixelCount;)
    {
        if (at >= data.size())
            return false;
        const uint8_t packet = data[at++];
        const uint64_t count = (packet & 0x7Fu) + 1u;
        // The high bit marks a run, which stores one pixel for the whole count. At 24 bits, 0x82
        // covers 3 pixels with 3 bytes, while 0x02 covers 3 pixels with 9.
        at += (packet & 0x80u) ? pixelBytes : count * pixelBytes;
        if (at > data.size())
            return false;
        // The last packet may cover more pixels than remain; the loop then simply ends.
        covered += count;
    }
    return true;
}

} // namespace Zetorvin
