#pragma once

#include <cstdint>
#include <vector>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

class ZeDescriptorSetLayout;
class ZeDescriptorPool;

// Collects the writes of one descriptor set. The writes keep the caller's info pointers, so a
// caller may re-point one and apply that write again after the set is built.
class ZeDescriptorWriter
{
public:
    ZeDescriptorWriter(ZeDescriptorSetLayout& setLayout, ZeDescriptorPool& pool);

    ZeDescriptorWriter& WriteBuffer(uint32_t binding, const VkDescriptorBufferInfo* bufferInfo);
    ZeDescriptorWriter& WriteImage(uint32_t binding, const VkDescriptorImageInfo* imageInfo);
    // Allocates one set and applies every write; false (and a null set) when allocation fails.
    bool Build(VkDescriptorSet& set);

    ZeDescriptorSetLayout& setLayout;
    ZeDescriptorPool& pool;
    std::vector<VkWriteDescriptorSet> writes;

private:
    VkWriteDescriptorSet& Append(uint32_t binding);
};

} // namespace Zetorvin
