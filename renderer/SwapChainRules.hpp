#pragma once

// The swap chain's decisions as plain functions over plain data: the surface format, extent and
// image count it asks for, the depth format, and the size, format and sampling layout of each
// pass-output attachment.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include <vulkan/vulkan.h>

#include "RenderTargetInfo.hpp"

namespace Zetorvin
{

// The colour format the frame is built for, then any other sRGB format with the sRGB non-linear
// colour space (lavapipe's X11 surface offers only B8G8R8A8 ones), then the first one offered.
// None when nothing is offered.
std::optional<VkSurfaceFormatKHR> ChooseSurfaceFormat(std::span<const VkSurfaceFormatKHR> formats);

bool IsSrgbFormat(VkFormat format);

// The surface's current extent, unless the surface lets the swap chain decide (width
// 0xFFFFFFFF): then the window's extent clamped per side to the surface's limits.
VkExtent2D ChooseSwapExtent(const VkSurfaceCapabilitiesKHR& capabilities, VkExtent2D windowExtent);

// One more image than the surface's minimum, lowered to its maximum when it has one.
uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR& capabilities);

// Depth formats in order of preference.
inline constexpr VkFormat DepthFormatCandidates[] = {VK_FORMAT_D32_SFLOAT, VK_FORMAT_D32_SFLOAT_S8_UINT,
                                                     VK_FORMAT_D24_UNORM_S8_UINT};

// The first candidate whose optimal-tiling features allow depth-stencil attachments.
std::optional<VkFormat>
ChooseDepthFormat(const std::function<VkFormatFeatureFlags(VkFormat)>& optimalFeatures,
                  std::span<const VkFormat> candidates = DepthFormatCandidates);

// The extents the attachments and framebuffers are made at.
struct AttachmentExtents
{
    VkExtent2D render;
    VkExtent2D shadow;
    VkExtent2D swapChain;
};

// Render size for the main targets, shadow size for the shadow map, the render size shifted
// right by 1 to 4 for the bloom chain (the visibility target takes the sixteenth) and the
// swap-chain size for the swap-chain image and any unknown id.
VkExtent2D AttachmentExtent(uint32_t attachmentId, const AttachmentExtents& extents);

// The layout in which a material samples an attachment: read-only depth for the depth targets,
// shader-read-only for the colour targets; UNDEFINED for the swap-chain image (not sampled) and
// ids outside the frame, whose image info is then all zero.
VkImageLayout AttachmentSampleLayout(uint32_t attachmentId);

// The format an attachment is made with: the views of the swap-chain images take its colour
// format and the main depth target the chosen depth format, as the render passes that bind them
// do; every other target (the two main colours among them) keeps its catalogue format, given
// here, whatever the surface offers.
VkFormat AttachmentFormat(uint32_t attachmentId, VkFormat catalogueFormat, VkFormat colorFormat,
                          VkFormat depthFormat);

// What one copy of an attachment is made from: its catalogue entry ("Main" for the two main
// colours, "DepthBuffer", "Shadow", "Visibility", "PostProcess" for the bloom targets and the
// swap-chain views) at its extent, one mip level, four channels (one for depth), in its format
// above; the visibility target keeps its staging buffer for the read-back. Raises for ids
// outside the frame.
RenderTargetInfo DescribeAttachment(uint32_t attachmentId, const AttachmentExtents& extents,
                                    VkFormat colorFormat, VkFormat depthFormat);

// True for the ids kept in the scene map (main, depth, shadow and visibility targets), whose
// images the copy and read-back passes take directly.
bool IsSceneAttachment(uint32_t attachmentId);

} // namespace Zetorvin
