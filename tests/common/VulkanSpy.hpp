#pragma once

// A test executable that links VulkanSpy.cpp defines a few of the Vulkan loader's exported
// functions itself. Its definitions take precedence over the loader's for every call the engine
// makes by name, so a test can see which commands were recorded, in which order, and make a
// driver call fail as a driver may; each call is otherwise handed on to the loader unchanged.

#include <vulkan/vulkan.h>

#include <vector>

namespace ZetorvinTest::VulkanSpy
{

// One recorded command that touches a buffer: a copy from an image into it, or a barrier on it.
struct BufferCommand
{
    enum Kind
    {
        CopyImageToBuffer,
        BufferBarrier,
    } kind;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkPipelineStageFlags srcStages = 0; // barriers only
    VkPipelineStageFlags dstStages = 0;
    VkAccessFlags srcAccess = 0;
    VkAccessFlags dstAccess = 0;
};

// Starts a new list of recorded buffer commands (in call order, on any thread).
void StartRecording();
// Ends it and returns it.
std::vector<BufferCommand> StopRecording();

// vkMapMemory returns `result` without mapping while it is not VK_SUCCESS (a driver that
// cannot map the memory), and maps as usual again once it is.
void FailMaps(VkResult result);

// The named call returns `result` instead of being handed on, from its call after the next
// `callsBefore` ones until RestoreCalls: a device that is lost stays lost. The calls that can
// fail so: vkMapMemory, vkAllocateCommandBuffers, vkBindBufferMemory, vkEndCommandBuffer,
// vkResetCommandBuffer, vkResetFences, vkWaitForFences, vkQueueWaitIdle, vkDeviceWaitIdle,
// vkFlushMappedMemoryRanges, vkGetQueryPoolResults and vkGetSwapchainImagesKHR; any other
// name throws std::invalid_argument. The three waits still wait before they fail, as the waits
// of a lost device end with the work they waited for.
void FailCall(const char* name, VkResult result, uint32_t callsBefore = 0);
// How many calls of `name` have been refused since it was last asked to fail.
uint32_t RefusedCalls(const char* name);
// Every call handed on again.
void RestoreCalls();

} // namespace ZetorvinTest::VulkanSpy
