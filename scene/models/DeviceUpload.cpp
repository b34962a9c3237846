/*
 * Fills device-local memory the host does not write directly: the data goes into a mapped staging
 * buffer, and a one-time command buffer copies it on to the target.
 */
#include "DeviceUpload.hpp"

#include "ZeDevice.hpp"

#include <cstring>

namespace Zetorvin
{

std::unique_ptr<ZeBuffer> UploadDeviceLocal(ZeDevice& device, const void* data, VkDeviceSize elementSize,
                                            uint32_t count, VkBufferUsageFlags usage, uint32_t copySize,
                                            uint32_t queueKind)
{
    ZeBuffer staging(device, elementSize, count, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                     VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    staging.Map();
    // The length is the staging buffer's own size, not copySize, so data must be readable for all
    // of it.
    std::memcpy(staging.mapped, data, staging.bufferSize);

    auto target =
        std::make_unique<ZeBuffer>(device, elementSize, count, usage, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    VkCommandBuffer commandBuffer = device.BeginSingleTimeCommands();
    const VkBufferCopy region{0, 0, copySize};
    vkCmdCopyBuffer(commandBuffer, staging.buffer, target->buffer, 1, &region);
    // This has to stay ahead of the return, which destroys the staging buffer the copy reads.
    device.EndSingleTimeCommands(commandBuffer, queueKind);
    // The staging buffer is unmapped and released on the way out.
    return target;
}

} // namespace Zetorvin
