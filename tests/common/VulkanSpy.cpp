#include "VulkanSpy.hpp"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

namespace
{
using namespace ZetorvinTest::VulkanSpy;

std::mutex mutex;
bool recording = false;
std::vector<BufferCommand> recorded;
std::atomic<VkResult> mapResult{VK_SUCCESS};

// The loader's own definition of `name`.
template <typename Function> Function Next(const char* name)
{
    void* next = dlsym(RTLD_NEXT, name);
    if (!next)
        throw std::runtime_error(std::string("VulkanSpy: no loader function ") + name);
    return reinterpret_cast<Function>(next);
}

void Record(const BufferCommand& command)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (recording)
        recorded.push_back(command);
}
} // namespace

namespace ZetorvinTest::VulkanSpy
{

void StartRecording()
{
    const std::lock_guard<std::mutex> lock(mutex);
    recorded.clear();
    recording = true;
}

std::vector<BufferCommand> StopRecording()
{
    const std::lock_guard<std::mutex> lock(mutex);
    recording = false;
    return std::move(recorded);
}

void FailMaps(VkResult result)
{
    mapResult = result;
}

} // namespace ZetorvinTest::VulkanSpy

extern "C"
{

    VKAPI_ATTR VkResult VKAPI_CALL vkMapMemory(VkDevice device, VkDeviceMemory memory, VkDeviceSize offset,
                                               VkDeviceSize size, VkMemoryMapFlags flags, void** data)
    {
        static const auto next = Next<PFN_vkMapMemory>("vkMapMemory");
        if (const VkResult result = mapResult.load(); result != VK_SUCCESS)
            return result;
        return next(device, memory, offset, size, flags, data);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdCopyImageToBuffer(VkCommandBuffer commandBuffer, VkImage image,
                                                      VkImageLayout layout, VkBuffer buffer,
                                                      uint32_t regionCount, const VkBufferImageCopy* regions)
    {
        static const auto next = Next<PFN_vkCmdCopyImageToBuffer>("vkCmdCopyImageToBuffer");
        Record({BufferCommand::CopyImageToBuffer, commandBuffer, buffer});
        next(commandBuffer, image, layout, buffer, regionCount, regions);
    }

    VKAPI_ATTR void VKAPI_CALL vkCmdPipelineBarrier(
        VkCommandBuffer commandBuffer, VkPipelineStageFlags srcStages, VkPipelineStageFlags dstStages,
        VkDependencyFlags flags, uint32_t memoryBarrierCount, const VkMemoryBarrier* memoryBarriers,
        uint32_t bufferBarrierCount, const VkBufferMemoryBarrier* bufferBarriers, uint32_t imageBarrierCount,
        const VkImageMemoryBarrier* imageBarriers)
    {
        static const auto next = Next<PFN_vkCmdPipelineBarrier>("vkCmdPipelineBarrier");
        for (uint32_t i = 0; i < bufferBarrierCount; ++i)
            Record({BufferCommand::BufferBarrier, commandBuffer, bufferBarriers[i].buffer, srcStages,
                    dstStages, bufferBarriers[i].srcAccessMask, bufferBarriers[i].dstAccessMask});
        next(commandBuffer, srcStages, dstStages, flags, memoryBarrierCount, memoryBarriers,
             bufferBarrierCount, bufferBarriers, imageBarrierCount, imageBarriers);
    }

} // extern "C"
