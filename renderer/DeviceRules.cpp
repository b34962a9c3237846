/*
 * Answers each question from its arguments alone and keeps no state; the one call outward is
 * `canPresent`. The queue-family choice feeds the suitability checks through DeviceCandidate, and
 * its indices also reduce to the list of distinct families. A search that finds nothing reports it
 * in its result, as an empty optional or an incomplete set of indices, so callers must test before
 * they use the values.
 */
#include "DeviceRules.hpp"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace Zetorvin
{

QueueFamilyIndices ChooseQueueFamilies(std::span<const VkQueueFamilyProperties> families,
                                       const std::function<bool(uint32_t)>& canPresent)
{
    constexpr VkQueueFlags needed = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT;
    QueueFamilyIndices indices;
    for (uint32_t i = 0; i < families.size(); ++i)
    {
        const VkQueueFamilyProperties& family = families[i];
        if (family.queueCount > 0 && (family.queueFlags & needed) == needed)
        {
            // If family 0 has the three flags but cannot present and family 1 can do both, family
            // 1 replaces 0 here and serves as both.
            indices.graphicsFamily = i;
            indices.hasGraphicsFamily = true;
        }
        if (family.queueCount > 0 && canPresent(i))
        {
            indices.presentFamily = i;
            indices.hasPresentFamily = true;
        }
        // Stopping here keeps a later family from replacing a complete choice.
        if (indices.IsComplete())
            break;
    }
    return indices;
}

std::vector<uint32_t> UniqueQueueFamilies(const QueueFamilyIndices& indices)
{
    // The has-flags are not looked at, so this needs a complete choice; a family that was not
    // found would count as index 0.
    std::vector<uint32_t> unique{indices.graphicsFamily};
    if (indices.presentFamily != indices.graphicsFamily)
        unique.push_back(indices.presentFamily);
    std::sort(unique.begin(), unique.end());
    return unique;
}

bool OffersAll(std::span<const std::string> required, std::span<const std::string> offered)
{
    // Being a set, it counts a name required twice once, and an empty requirement is met by any
    // offer.
    std::unordered_set<std::string> missing(required.begin(), required.end());
    for (const std::string& name : offered)
        missing.erase(name);
    return missing.empty();
}

bool IsDeviceSuitable(const DeviceCandidate& candidate)
{
    return candidate.indices.IsComplete() && candidate.extensionsSupported && candidate.swapChainAdequate &&
           candidate.samplerAnisotropy;
}

bool LacksOnlyTheSurface(const DeviceCandidate& candidate)
{
    // The last condition keeps out devices that IsDeviceSuitable accepts.
    return candidate.indices.hasGraphicsFamily && candidate.extensionsSupported &&
           candidate.samplerAnisotropy &&
           !(candidate.indices.hasPresentFamily && candidate.swapChainAdequate);
}

std::string NoSuitableDeviceMessage(std::span<const DeviceCandidate> candidates)
{
    std::string message = "ZETORVIN ERROR::Failed to find a suitable GPU!";
    // False for an empty list, so with no device at all the message says nothing about the
    // surface.
    if (std::any_of(candidates.begin(), candidates.end(), LacksOnlyTheSurface))
        message += " The window's surface offers no usable format or present mode.";
    return message;
}

std::optional<uint32_t> ChooseMemoryType(const VkPhysicalDeviceMemoryProperties& memory, uint32_t typeFilter,
                                         VkMemoryPropertyFlags wanted)
{
    // The filter has 32 bits, and the second bound keeps the shift below within them.
    for (uint32_t i = 0; i < memory.memoryTypeCount && i < 32; ++i)
    {
        // Comparing with `wanted` demands every flag, where a plain non-zero test would accept one
        // of them. If `wanted` is 0, the first type in the filter is taken.
        if ((typeFilter & (1u << i)) && (memory.memoryTypes[i].propertyFlags & wanted) == wanted)
            return i;
    }
    return std::nullopt;
}

std::optional<LayoutTransition> FindLayoutTransition(VkImageLayout oldLayout, VkImageLayout newLayout)
{
    // An undefined old layout discards the image's contents, so there is no earlier write to wait
    // for and the source access is 0.
    if (oldLayout == VK_IMAGE_LAYOUT_UNDEFINED && newLayout == VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL)
        return LayoutTransition{0, VK_ACCESS_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                                VK_PIPELINE_STAGE_TRANSFER_BIT};
    if (oldLayout == VK_IMAGE_LAYOUT_UNDEFINED && newLayout == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL)
        return LayoutTransition{0, VK_ACCESS_SHADER_READ_BIT, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT,
                                VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT};
    if (oldLayout == VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL &&
        newLayout == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL)
        return LayoutTransition{VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_SHADER_READ_BIT,
                                VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT};
    return std::nullopt;
}

MipBlitPlan PlanMipBlits(int32_t width, int32_t height, uint32_t levelCount)
{
    // Must come before the loop, which fills a fixed array with room for one blit fewer than this
    // limit.
    if (levelCount > kMaxMipLevels)
        throw std::invalid_argument("ZETORVIN ERROR::Mipmap generation takes at most 32 mip levels!");
    MipBlitPlan plan;
    int32_t w = width, h = height;
    for (uint32_t level = 1; level < levelCount; ++level)
    {
        // A 5 x 3 image with three levels gives 5 x 3 into 2 x 1, then 2 x 1 into 1 x 1: halves
        // round down and a side of 1 stays 1. With zero or one level the loop does not run and the
        // plan is empty.
        const MipBlit blit{level, w, h, w > 1 ? w / 2 : 1, h > 1 ? h / 2 : 1};
        plan.blits[plan.count++] = blit;
        w = blit.dstWidth;
        h = blit.dstHeight;
    }
    return plan;
}

} // namespace Zetorvin
