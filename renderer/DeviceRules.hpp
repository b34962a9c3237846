#pragma once

// The device context's decisions as plain functions over plain data, so that they can be
// checked without a GPU: queue-family choice, device suitability, memory-type search, the
// supported layout transitions and the mip-chain blit plan.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

struct QueueFamilyIndices
{
    uint32_t graphicsFamily = 0;
    uint32_t presentFamily = 0;
    bool hasGraphicsFamily = false;
    bool hasPresentFamily = false;

    bool IsComplete() const { return hasGraphicsFamily && hasPresentFamily; }
};

// Walks the families in index order. A family with graphics, compute and transfer together
// becomes the graphics family, one that can present becomes the present family; a later
// qualifying family overwrites an earlier one until both are found. `canPresent` is asked only
// for families with queues, and only until the walk stops.
QueueFamilyIndices ChooseQueueFamilies(std::span<const VkQueueFamilyProperties> families,
                                       const std::function<bool(uint32_t)>& canPresent);

// The distinct graphics and present family indices in ascending order: one queue each.
std::vector<uint32_t> UniqueQueueFamilies(const QueueFamilyIndices& indices);

// True when every required name is among the offered ones (byte-wise comparison).
bool OffersAll(std::span<const std::string> required, std::span<const std::string> offered);

struct DeviceCandidate
{
    QueueFamilyIndices indices;
    bool extensionsSupported = false;
    bool swapChainAdequate = false; // at least one surface format and one present mode
    bool samplerAnisotropy = false;
};

bool IsDeviceSuitable(const DeviceCandidate& candidate);

// Whether the window's surface is what keeps a device from being used: it has the graphics
// family, the extensions and the features, but no family can present to the surface or the
// surface offers no format or present mode.
bool LacksOnlyTheSurface(const DeviceCandidate& candidate);

// The failure when no device is suitable; it says so when a device lacked only the surface.
std::string NoSuitableDeviceMessage(std::span<const DeviceCandidate> candidates);

// The first memory type allowed by the filter whose flags hold all wanted flags.
std::optional<uint32_t> ChooseMemoryType(const VkPhysicalDeviceMemoryProperties& memory, uint32_t typeFilter,
                                         VkMemoryPropertyFlags wanted);

struct LayoutTransition
{
    VkAccessFlags srcAccess;
    VkAccessFlags dstAccess;
    VkPipelineStageFlags srcStage;
    VkPipelineStageFlags dstStage;
};

// The three transitions that texture uploads use; any other pair has no entry.
std::optional<LayoutTransition> FindLayoutTransition(VkImageLayout oldLayout, VkImageLayout newLayout);

struct MipBlit
{
    int32_t srcWidth, srcHeight;
    int32_t dstWidth, dstHeight;
};

// One blit per level after the first: each level halves the previous one, never below 1.
std::vector<MipBlit> PlanMipBlits(int32_t width, int32_t height, uint32_t levelCount);
// The one blit from a level of width x height to the next, as PlanMipBlits lists it.
MipBlit NextMipBlit(int32_t width, int32_t height);

} // namespace Zetorvin
