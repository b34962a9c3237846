#pragma once

#include <cstdint>
#include <vector>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

class ZeDevice;

// Owns one descriptor pool; destroying it frees every set allocated from it.
class ZeDescriptorPool
{
public:
    ZeDescriptorPool(ZeDevice& device, const std::vector<VkDescriptorPoolSize>& poolSizes, uint32_t maxSets,
                     VkDescriptorPoolCreateFlags flags);
    ~ZeDescriptorPool();
    ZeDescriptorPool(const ZeDescriptorPool&) = delete;
    ZeDescriptorPool& operator=(const ZeDescriptorPool&) = delete;

    ZeDevice& device;
    VkDescriptorPool pool = VK_NULL_HANDLE;
};

} // namespace Zetorvin
