/*
 * Decides from plain values which surface format, image count, sizes, formats and layouts the swap
 * chain and the attachments get. What the device supports comes in as arguments, and the results
 * go back by value, so nothing here keeps state between calls. DescribeAttachment joins the
 * attachment rules: it picks a catalogue entry by id, then takes the size from AttachmentExtent
 * and the format from AttachmentFormat. Several functions switch on the same ids with different
 * defaults, so a new id has to be considered in each of them.
 */
#include "SwapChainRules.hpp"

#include "AssetCatalogue.hpp"
#include "PassIds.hpp"

#include <algorithm>
#include <stdexcept>

namespace Zetorvin
{

namespace
{
VkFormat CatalogueFormat(const TextureInfo& entry)
{
    return static_cast<VkFormat>(entry.format);
}

// Each bit halves both sides and rounds down: 1920x1080 shifted by 4 gives 120x67.
VkExtent2D Shifted(VkExtent2D extent, uint32_t bits)
{
    return {extent.width >> bits, extent.height >> bits};
}
} // namespace

bool IsSrgbFormat(VkFormat format)
{
    switch (format)
    {
    case VK_FORMAT_R8_SRGB:
    case VK_FORMAT_R8G8_SRGB:
    case VK_FORMAT_R8G8B8_SRGB:
    case VK_FORMAT_B8G8R8_SRGB:
    case VK_FORMAT_R8G8B8A8_SRGB:
    case VK_FORMAT_B8G8R8A8_SRGB:
    case VK_FORMAT_A8B8G8R8_SRGB_PACK32:
        return true;
    default:
        return false;
    }
}

// Tries three choices in falling order of preference; the result is empty only when the surface
// lists no formats.
std::optional<VkSurfaceFormatKHR> ChooseSurfaceFormat(std::span<const VkSurfaceFormatKHR> formats)
{
    const auto find = [&](auto&& wanted) -> std::optional<VkSurfaceFormatKHR>
    {
        const auto it = std::find_if(formats.begin(), formats.end(), wanted);
        if (it == formats.end())
            return std::nullopt;
        return *it;
    };
    if (auto exact = find(
            [](const VkSurfaceFormatKHR& f) {
                return f.format == VK_FORMAT_R8G8B8A8_SRGB &&
                       f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
            }))
        return exact;
    // Among several sRGB formats the first in the surface's own order wins.
    if (auto srgb =
            find([](const VkSurfaceFormatKHR& f)
                 { return IsSrgbFormat(f.format) && f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR; }))
        return srgb;
    // This test has to come before front(), which is undefined on an empty span.
    if (formats.empty())
        return std::nullopt;
    // The last resort can be a format that IsSrgbFormat rejects, so callers cannot assume that
    // writes are sRGB-encoded.
    return formats.front();
}

VkExtent2D ChooseSwapExtent(const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D windowExtent)
{
    // Vulkan sets both sides to 0xFFFFFFFF when the swap chain decides the surface's size, so
    // testing the width is enough. With any other value the window extent is ignored.
    if (capabilities.currentExtent.width != 0xFFFFFFFFu)
        return capabilities.currentExtent;
    const auto clampSide = [](uint32_t value, uint32_t minimum, uint32_t maximum)
    {
        if (value > maximum)
            return maximum;
        if (value < minimum)
            return minimum;
        return value;
    };
    return {
        clampSide(windowExtent.width, capabilities.minImageExtent.width, capabilities.maxImageExtent.width),
        clampSide(windowExtent.height, capabilities.minImageExtent.height,
                  capabilities.maxImageExtent.height)};
}

uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities)
{
    // One image above the minimum lets rendering go on while the driver still holds the others.
    uint32_t count = capabilities.minImageCount + 1;
    // A maximum of 0 means no limit, and without that test the count would drop to 0. With a
    // minimum of 2, a maximum of 2 gives 2 and a maximum of 0 gives 3.
    if (capabilities.maxImageCount > 0 && count > capabilities.maxImageCount)
        count = capabilities.maxImageCount;
    return count;
}

// The order of the candidates is the preference: the first usable one ends the search. Empty when
// none qualifies or none is given.
std::optional<VkFormat>
ChooseDepthFormat(const std::function<VkFormatFeatureFlags(VkFormat)>& optimalFeatures,
                  std::span<const VkFormat> candidates)
{
    for (VkFormat candidate : candidates)
        if (optimalFeatures(candidate) & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT)
            return candidate;
    return std::nullopt;
}

VkExtent2D AttachmentExtent(uint32_t attachmentId, const AttachmentExtents& extents)
{
    switch (attachmentId)
    {
    case MainColorAttachment:
    case DepthAttachment:
    case SecondColorAttachment:
        return extents.render;
    case ShadowAttachment:
        return extents.shadow;
    case BloomHalfAttachment:
        return Shifted(extents.render, 1);
    case BloomQuarterAttachment:
        return Shifted(extents.render, 2);
    case BloomEighthAttachment:
        return Shifted(extents.render, 3);
    case BloomSixteenthAttachment:
    case VisibilityAttachment:
        return Shifted(extents.render, 4);
    // The swap chain image gets its size here, and so does an unknown id, without an error.
    default:
        return extents.swapChain;
    }
}

VkImageLayout AttachmentSampleLayout(uint32_t attachmentId)
{
    switch (attachmentId)
    {
    case DepthAttachment:
    case ShadowAttachment:
        return VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL;
    case MainColorAttachment:
    case SecondColorAttachment:
    case BloomHalfAttachment:
    case BloomQuarterAttachment:
    case BloomEighthAttachment:
    case BloomSixteenthAttachment:
    case VisibilityAttachment:
        return VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    // The swap chain image has no sampling layout and ends up here, like unknown ids.
    default:
        return VK_IMAGE_LAYOUT_UNDEFINED;
    }
}

VkFormat AttachmentFormat(uint32_t attachmentId, VkFormat catalogueFormat, VkFormat colorFormat,
                          VkFormat depthFormat)
{
    switch (attachmentId)
    {
    case SwapChainImageAttachment:
        return colorFormat;
    case DepthAttachment:
        return depthFormat;
    // The shadow map also lands here: it keeps its catalogue format and does not follow the chosen
    // depth format.
    default:
        return catalogueFormat;
    }
}

RenderTargetInfo DescribeAttachment(uint32_t attachmentId, const AttachmentExtents& extents,
                                    VkFormat colorFormat, VkFormat depthFormat)
{
    const TextureInfo* entry = nullptr;
    uint32_t channels = 4;
    switch (attachmentId)
    {
    case MainColorAttachment:
    case SecondColorAttachment:
        entry = &AssetCatalogue::mainTarget;
        break;
    case DepthAttachment:
        entry = &AssetCatalogue::depthBufferTarget;
        channels = 1;
        break;
    case ShadowAttachment:
        entry = &AssetCatalogue::shadowTarget;
        channels = 1;
        break;
    case VisibilityAttachment:
        entry = &AssetCatalogue::visibilityTarget;
        break;
    case SwapChainImageAttachment:
    case BloomHalfAttachment:
    case BloomQuarterAttachment:
    case BloomEighthAttachment:
    case BloomSixteenthAttachment:
        entry = &AssetCatalogue::postProcessTarget;
        break;
    default:
        // Throwing here guarantees that entry is set when it is dereferenced below, and stops an
        // unknown id before AttachmentExtent would give it the swap chain's size.
        throw std::runtime_error("ZETORVIN ERROR::Unknown Attachment!");
    }
    const VkExtent2D extent = AttachmentExtent(attachmentId, extents);
    RenderTargetInfo description;
    description.width = extent.width;
    description.height = extent.height;
    description.channels = channels;
    description.info = *entry;
    // Must follow the copy of the whole entry, which would otherwise overwrite the resolved
    // format. Only the copy changes, not the shared catalogue entry.
    description.info.format = static_cast<uint32_t>(
        AttachmentFormat(attachmentId, CatalogueFormat(*entry), colorFormat, depthFormat));
    description.mipLevels = 1;
    description.keepStaging = attachmentId == VisibilityAttachment;
    return description;
}

// False for the swap chain image and the bloom attachments, and also for unknown ids, which do not
// throw here.
bool IsSceneAttachment(uint32_t attachmentId)
{
    switch (attachmentId)
    {
    case MainColorAttachment:
    case DepthAttachment:
    case SecondColorAttachment:
    case ShadowAttachment:
    case VisibilityAttachment:
        return true;
    default:
        return false;
    }
}

} // namespace Zetorvin
