#pragma once

// Short names of the image layouts the render-pass tests spell out in their tables.

#include <vulkan/vulkan.h>

namespace ZetorvinTest::Layouts
{
constexpr VkImageLayout Undefined = VK_IMAGE_LAYOUT_UNDEFINED;
constexpr VkImageLayout TransferSrc = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
constexpr VkImageLayout TransferDst = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
constexpr VkImageLayout ShaderRead = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
constexpr VkImageLayout ColorTarget = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
constexpr VkImageLayout DepthTarget = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
constexpr VkImageLayout DepthReadOnly = VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL;
constexpr VkImageLayout Present = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
} // namespace ZetorvinTest::Layouts
