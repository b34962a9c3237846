#pragma once

#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

#include "LiveObjects.hpp"

namespace Zetorvin
{

class ZeDevice;

// One Vulkan buffer with an allocation of its own, `instanceCount` elements of `instanceSize`
// bytes. Mapping is up to the owner; a mapped buffer is unmapped when it is destroyed.
class ZeBuffer
{
public:
    ZeBuffer(ZeDevice& device, VkDeviceSize instanceSize, uint32_t instanceCount,
             VkBufferUsageFlags usageFlags, VkMemoryPropertyFlags memoryPropertyFlags);
    ~ZeBuffer();
    ZeBuffer(const ZeBuffer&) = delete;
    ZeBuffer& operator=(const ZeBuffer&) = delete;

    // Maps the whole allocation into `mapped` (for host-visible memory); raises when the driver
    // cannot map it.
    void Map();

    ZeDevice& device;
    void* mapped = nullptr;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkDeviceSize bufferSize;
    uint32_t instanceCount;
    VkDeviceSize instanceSize;
    VkDeviceSize alignmentSize;
    VkBufferUsageFlags usageFlags;
    VkMemoryPropertyFlags memoryPropertyFlags;

private:
    void Release();
    LiveCounter<LiveKind::Buffer> liveCounter;
};

// A uniform set: one host-visible, coherent, persistently mapped buffer per frame index.
using UniformSet = std::vector<std::shared_ptr<ZeBuffer>>;

// Rebuilds `buffers` as a uniform set of two buffers of `blockSize` bytes each.
void CreateUniformBuffers(UniformSet& buffers, ZeDevice& device, VkDeviceSize blockSize);

} // namespace Zetorvin
