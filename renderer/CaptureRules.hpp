#pragma once

// The decisions of a present capture as plain functions over plain data: whether the swap chain
// can be copied from, and how its pixels become 8-bit RGBA rows, top first.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

// A captured frame: 8-bit RGBA, rows top first, alpha opaque.
struct CapturedImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels; // width * height * 4
};

// The usage the swap-chain images are made with: colour attachment and transfer destination,
// plus transfer source when the surface offers it, so that a presented frame can be copied out.
VkImageUsageFlags SwapChainImageUsage(VkImageUsageFlags supportedUsage);

// True for the 8-bit four-channel formats whose bytes a capture can reorder into RGBA.
bool IsCapturableFormat(VkFormat format);

// Tightly packed texels of `format` (width * height * 4 bytes) as RGBA. The window shows the
// frame opaque (the swap chain composites with opaque alpha), so alpha is 255 whatever the
// image holds. Raises for a format IsCapturableFormat refuses or a size that does not match.
std::vector<uint8_t> ToRgba(VkFormat format, std::span<const uint8_t> texels, uint32_t width,
                            uint32_t height);

// Writes the image as a PNG file; raises when it cannot be written.
void WritePng(const std::string& path, const CapturedImage& image);

} // namespace Zetorvin
