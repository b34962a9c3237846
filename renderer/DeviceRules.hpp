#pragma once

// The device context's decisions as plain functions over plain data, so that they can be
// checked without a GPU: queue-family choice, device suitability, memory-type search, the
// supported layout transitions and the mip-chain blit plan.

#include <array>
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

// One blit of a mip chain: level `level` - 1 (srcWidth x srcHeight) into level `level`.
struct MipBlit
{
    uint32_t level;
    int32_t srcWidth, srcHeight;
    int32_t dstWidth, dstHeight;
};

// The most levels a 2-D image can have (a side of 2^31 texels).
inline constexpr uint32_t kMaxMipLevels = 32;

// The blits of a mip chain in the order they run, held in place so that the copy pass plans
// its chain every frame without allocating.
struct MipBlitPlan
{
    std::array<MipBlit, kMaxMipLevels - 1> blits{};
    uint32_t count = 0;

    const MipBlit* begin() const { return blits.data(); }
    const MipBlit* end() const { return blits.data() + count; }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const MipBlit& operator[](size_t i) const { return blits[i]; }
    const MipBlit& back() const { return blits[count - 1]; }
};

// One blit per level after the first: each level halves the previous one, never below 1.
// More than kMaxMipLevels levels raises std::invalid_argument.
MipBlitPlan PlanMipBlits(int32_t width, int32_t height, uint32_t levelCount);

} // namespace Zetorvin
