/*
 * Wraps descriptor-set layouts, descriptor pools and the writes that fill a set. The layout keeps
 * its binding map after creation because the writer looks up each binding's descriptor type there.
 * A caller queues writes with WriteBuffer and WriteImage, then Build allocates a set from the
 * pool, points the queued writes at it and applies them in one update. The layout, the pool and
 * the info structures passed by pointer must therefore outlive the writer's use of them.
 */
#include "ZeDescriptorPool.hpp"
#include "ZeDescriptorSetLayout.hpp"
#include "ZeDescriptorWriter.hpp"

#include "ZeDevice.hpp"

#include <stdexcept>

namespace Zetorvin
{

ZeDescriptorSetLayout::ZeDescriptorSetLayout(
    ZeDevice& device, std::unordered_map<uint32_t, VkDescriptorSetLayoutBinding> bindings)
    : device(device), bindings(std::move(bindings))
{
    std::vector<VkDescriptorSetLayoutBinding> list;
    list.reserve(this->bindings.size());
    // The driver sees just the values, each carrying its own binding number, so the map's
    // unordered iteration does no harm. Append searches by key, so a key must equal the `binding`
    // field of its value.
    for (const auto& [number, binding] : this->bindings)
        list.push_back(binding);

    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = static_cast<uint32_t>(list.size());
    info.pBindings = list.data();
    if (vkCreateDescriptorSetLayout(device.device, &info, nullptr, &layout) != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR::Failed to create descriptor set layout!");
}

ZeDescriptorSetLayout::~ZeDescriptorSetLayout()
{
    vkDestroyDescriptorSetLayout(device.device, layout, nullptr);
}

ZeDescriptorPool::ZeDescriptorPool(ZeDevice& device, const std::vector<VkDescriptorPoolSize>& poolSizes,
                                   uint32_t maxSets, VkDescriptorPoolCreateFlags flags)
    : device(device)
{
    VkDescriptorPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
    info.flags = flags;
    info.maxSets = maxSets;
    info.poolSizeCount = static_cast<uint32_t>(poolSizes.size());
    info.pPoolSizes = poolSizes.data();
    if (vkCreateDescriptorPool(device.device, &info, nullptr, &pool) != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR:: Failed to create descriptor pool!");
}

ZeDescriptorPool::~ZeDescriptorPool()
{
    vkDestroyDescriptorPool(device.device, pool, nullptr);
}

ZeDescriptorWriter::ZeDescriptorWriter(ZeDescriptorSetLayout& setLayout, ZeDescriptorPool& pool)
    : setLayout(setLayout), pool(pool)
{
}

VkWriteDescriptorSet& ZeDescriptorWriter::Append(uint32_t binding)
{
    // Taking the type from the layout keeps a write from disagreeing with it. A binding the layout
    // lacks raises here, before anything is queued.
    const auto found = setLayout.bindings.find(binding);
    if (found == setLayout.bindings.end())
        throw std::runtime_error("ZETORVIN ERROR::Descriptor set layout has no binding " +
                                 std::to_string(binding) + "!");
    VkWriteDescriptorSet write{};
    write.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
    write.dstBinding = binding;
    write.dstArrayElement = 0;
    write.descriptorCount = 1;
    write.descriptorType = found->second.descriptorType;
    // The reference is good until the next append may move the vector, so callers set their info
    // pointer on it at once.
    return writes.emplace_back(write);
}

ZeDescriptorWriter& ZeDescriptorWriter::WriteBuffer(uint32_t binding,
                                                    const VkDescriptorBufferInfo* bufferInfo)
{
    Append(binding).pBufferInfo = bufferInfo;
    return *this;
}

ZeDescriptorWriter& ZeDescriptorWriter::WriteImage(uint32_t binding, const VkDescriptorImageInfo* imageInfo)
{
    Append(binding).pImageInfo = imageInfo;
    return *this;
}

bool ZeDescriptorWriter::Build(VkDescriptorSet& set)
{
    VkDescriptorSetAllocateInfo allocInfo{};
    allocInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    allocInfo.descriptorPool = pool.pool;
    allocInfo.descriptorSetCount = 1;
    allocInfo.pSetLayouts = &setLayout.layout;
    VkDescriptorSet allocated = VK_NULL_HANDLE;
    if (vkAllocateDescriptorSets(pool.device.device, &allocInfo, &allocated) != VK_SUCCESS)
    {
        set = VK_NULL_HANDLE;
        return false;
    }
    // The target set stays in the stored writes, so one applied again later updates the set built
    // last.
    for (VkWriteDescriptorSet& write : writes)
        write.dstSet = allocated;
    vkUpdateDescriptorSets(pool.device.device, static_cast<uint32_t>(writes.size()), writes.data(), 0,
                           nullptr);
    set = allocated;
    return true;
}

} // namespace Zetorvin
