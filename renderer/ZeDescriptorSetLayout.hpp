#pragma once

#include <cstdint>
#include <unordered_map>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

class ZeDevice;

// Owns one descriptor-set layout and the binding descriptions it was made from.
class ZeDescriptorSetLayout
{
public:
    ZeDescriptorSetLayout(ZeDevice& device,
                          std::unordered_map<uint32_t, VkDescriptorSetLayoutBinding> bindings);
    ~ZeDescriptorSetLayout();
    ZeDescriptorSetLayout(const ZeDescriptorSetLayout&) = delete;
    ZeDescriptorSetLayout& operator=(const ZeDescriptorSetLayout&) = delete;

    ZeDevice& device;
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    std::unordered_map<uint32_t, VkDescriptorSetLayoutBinding> bindings;
};

} // namespace Zetorvin
