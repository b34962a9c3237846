/*
 * Owns a Vulkan buffer together with its own memory allocation and, once Map is called, a lasting
 * host pointer to it. The constructor creates, allocates and binds, or throws and leaves nothing
 * behind; Release undoes all of it for both the destructor and a failed constructor.
 * CreateUniformBuffers uses the class to fill a set with two mapped uniform buffers. The logical
 * device must outlive the buffers, since Release calls into it.
 */
#include "ZeBuffer.hpp"

#include "VulkanResult.hpp"
#include "ZeDevice.hpp"

#include <stdexcept>

namespace Zetorvin
{

ZeBuffer::ZeBuffer(ZeDevice& device, VkDeviceSize instanceSize, uint32_t instanceCount,
                   VkBufferUsageFlags usage, VkMemoryPropertyFlags memoryProperties)
    : device(device), bufferSize(instanceSize * static_cast<VkDeviceSize>(instanceCount)),
      instanceCount(instanceCount), instanceSize(instanceSize), alignmentSize(instanceSize),
      usageFlags(usage), memoryPropertyFlags(memoryProperties)
{
    // Vulkan has no empty buffers; refuse before any call rather than let the driver decide.
    if (bufferSize == 0)
        throw std::runtime_error(
            "ZETORVIN ERROR::Failed to create buffer! A buffer of zero bytes was requested.");

    VkBufferCreateInfo bufferInfo{};
    bufferInfo.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    bufferInfo.size = bufferSize;
    bufferInfo.usage = usage;
    bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
    if (vkCreateBuffer(device.device, &bufferInfo, nullptr, &buffer) != VK_SUCCESS)
    {
        buffer = VK_NULL_HANDLE;
        throw std::runtime_error("ZETORVIN ERROR::Failed to create buffer!");
    }

    try
    {
        VkMemoryRequirements requirements{};
        vkGetBufferMemoryRequirements(device.device, buffer, &requirements);
        VkMemoryAllocateInfo allocInfo{};
        allocInfo.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        // The driver may ask for more than bufferSize, for alignment, so its figure is the one to
        // allocate.
        allocInfo.allocationSize = requirements.size;
        allocInfo.memoryTypeIndex = device.FindMemoryType(requirements.memoryTypeBits, memoryProperties);
        if (vkAllocateMemory(device.device, &allocInfo, nullptr, &memory) != VK_SUCCESS)
        {
            // Lets Release skip the free, as a failed allocation leaves no memory to give back.
            memory = VK_NULL_HANDLE;
            throw std::runtime_error("ZETORVIN ERROR::Failed to allocate Buffer Memory!");
        }
        CheckVkResult(vkBindBufferMemory(device.device, buffer, memory, 0), "vkBindBufferMemory");
    }
    catch (...)
    {
        // A constructor that throws never gets its destructor run, so the buffer and any memory
        // have to be freed here.
        Release();
        throw;
    }
}

ZeBuffer::~ZeBuffer()
{
    Release();
}

// Unmaps while the memory still exists and destroys the buffer before the memory bound to it.
// Clearing the handles makes a second call do nothing.
void ZeBuffer::Release()
{
    if (mapped)
    {
        vkUnmapMemory(device.device, memory);
        mapped = nullptr;
    }
    if (buffer)
        vkDestroyBuffer(device.device, buffer, nullptr);
    if (memory)
        vkFreeMemory(device.device, memory, nullptr);
    buffer = VK_NULL_HANDLE;
    memory = VK_NULL_HANDLE;
}

// Repeated calls keep the first pointer, since Vulkan forbids mapping memory that is already
// mapped. The memory has to be host-visible.
void ZeBuffer::Map()
{
    if (mapped)
        return;
    // A refused map leaves the buffer unmapped rather than its owner a null pointer to write to.
    void* pointer = nullptr;
    if (vkMapMemory(device.device, memory, 0, VK_WHOLE_SIZE, 0, &pointer) != VK_SUCCESS || !pointer)
        throw std::runtime_error("ZETORVIN ERROR::Failed to map buffer memory!");
    mapped = pointer;
}

void CreateUniformBuffers(UniformSet& buffers, ZeDevice& device, VkDeviceSize blockSize)
{
    buffers.clear();
    // Both entries start as null pointers; if a buffer throws, its entry and those after it stay
    // null.
    buffers.resize(2);
    for (std::shared_ptr<ZeBuffer>& entry : buffers)
    {
        // Stored once mapped: the set never holds a buffer its writers cannot reach.
        auto buffer = std::make_shared<ZeBuffer>(device, blockSize, 1, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                                                 VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                     VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        buffer->Map();
        entry = std::move(buffer);
    }
}

} // namespace Zetorvin
