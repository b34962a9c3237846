/*
 * Intercepts a set of Vulkan entry points to log buffer commands and to make chosen calls fail.
 * The exported functions at the end look up the loader's function once, then go through HandOn or
 * WaitThenFail, which ask Refusal whether the failure table replaces the answer, or through
 * Record, which appends to the list. Tests steer both from the other side: StartRecording and
 * StopRecording bracket the list, while FailCall and RestoreCalls edit the table and keep
 * anyFailure in step with it. One mutex guards the list and the table, and it is not held while
 * the loader's function runs.
 */
#include "VulkanSpy.hpp"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

namespace
{
using namespace ZetorvinTest::VulkanSpy;

std::mutex mutex;
bool recording = false;
std::vector<BufferCommand> recorded;

// A call that is asked to fail: refused once `callsBefore` more calls have been handed on.
struct Failure
{
    const char* name;
    VkResult result = VK_SUCCESS; // VK_SUCCESS: handed on
    uint32_t callsBefore = 0;
    uint32_t refused = 0;
};

// Every name passed to HandOn or WaitThenFail needs a row here, or Refusal throws out of the spied
// call once any failure is set. The rows are constants, so the table is ready before dynamic
// initialisation and FailCall may run from another file's static constructor.
Failure failures[] = {
    {"vkMapMemory"},           {"vkAllocateCommandBuffers"},
    {"vkBindBufferMemory"},    {"vkEndCommandBuffer"},
    {"vkResetCommandBuffer"},  {"vkResetFences"},
    {"vkWaitForFences"},       {"vkQueueWaitIdle"},
    {"vkDeviceWaitIdle"},      {"vkFlushMappedMemoryRanges"},
    {"vkGetQueryPoolResults"}, {"vkGetSwapchainImagesKHR"},
};
// Set while any call is asked to fail, so that the calls of a healthy run take no lock.
std::atomic<bool> anyFailure{false};

// The caller holds the mutex. It is not recursive, so locking it again here would deadlock.
Failure& FailureOf(const char* name)
{
    for (Failure& failure : failures)
        if (std::strcmp(failure.name, name) == 0)
            return failure;
    throw std::invalid_argument(std::string("VulkanSpy: cannot make ") + name + " fail");
}

// What the spied call `name` returns instead of handing on, or VK_SUCCESS to hand on.
VkResult Refusal(const char* name)
{
    // Only a shortcut: the row is read again under the lock, because RestoreCalls may run between
    // the two checks.
    if (!anyFailure.load())
        return VK_SUCCESS;
    const std::lock_guard<std::mutex> lock(mutex);
    Failure& failure = FailureOf(name);
    if (failure.result == VK_SUCCESS)
        return VK_SUCCESS;
    // With callsBefore = 2 the first two calls count it down to 1 and 0 and are handed on. The
    // third is refused, and so is each later one, since the count stays at 0.
    if (failure.callsBefore > 0)
    {
        --failure.callsBefore;
        return VK_SUCCESS;
    }
    ++failure.refused;
    return failure.result;
}

// The loader's own definition of `name`.
template <typename Function> Function Next(const char* name)
{
    // RTLD_NEXT searches the objects loaded after this one. A default lookup could find the spy's
    // own definition, which would then call itself without end.
    void* next = dlsym(RTLD_NEXT, name);
    if (!next)
        throw std::runtime_error(std::string("VulkanSpy: no loader function ") + name);
    return reinterpret_cast<Function>(next);
}

// The refusal asked for, or the loader's answer.
template <typename Function, typename... Args> VkResult HandOn(const char* name, Function next, Args... args)
{
    // A refused call never reaches the loader, so its output parameters keep whatever the caller
    // had put in them.
    if (const VkResult refused = Refusal(name); refused != VK_SUCCESS)
        return refused;
    return next(args...);
}

// A wait asked to fail still waits first, then fails: on a lost device every wait ends and the
// work it waited for counts as done, so objects may go as they would after a real loss.
template <typename Function, typename... Args>
VkResult WaitThenFail(const char* name, Function next, Args... args)
{
    // The wait runs before Refusal takes the mutex, so a long wait on one thread does not hold up
    // spied calls on others.
    const VkResult waited = next(args...);
    if (const VkResult refused = Refusal(name); refused != VK_SUCCESS)
        return refused;
    return waited;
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
    // `recorded` is a global, so without the move it would be copied. StartRecording clears it, so
    // the next list does not depend on what the move leaves behind.
    return std::move(recorded);
}

void FailMaps(VkResult result)
{
    FailCall("vkMapMemory", result);
}

// Replaces the earlier request for this call and restarts its count; other calls keep theirs.
// VK_SUCCESS withdraws just this one.
void FailCall(const char* name, VkResult result, uint32_t callsBefore)
{
    const std::lock_guard<std::mutex> lock(mutex);
    Failure& failure = FailureOf(name);
    failure.result = result;
    failure.callsBefore = callsBefore;
    failure.refused = 0;
    bool any = false;
    // Recomputed over all rows: if vkMapMemory and vkResetFences both fail, withdrawing the first
    // must leave the flag set for the second.
    for (const Failure& each : failures)
        any = any || each.result != VK_SUCCESS;
    anyFailure = any;
}

uint32_t RefusedCalls(const char* name)
{
    const std::lock_guard<std::mutex> lock(mutex);
    return FailureOf(name).refused;
}

void RestoreCalls()
{
    const std::lock_guard<std::mutex> lock(mutex);
    // The refused counts are kept, so a test can restore the calls first and read RefusedCalls
    // afterwards.
    for (Failure& failure : failures)
        failure.result = VK_SUCCESS;
    anyFailure = false;
}

} // namespace ZetorvinTest::VulkanSpy

// C linkage keeps the names unmangled, which is what lets calls to the loader's functions bind to
// these definitions.
extern "C"
{

    VKAPI_ATTR VkResult VKAPI_CALL vkMapMemory(VkDevice device, VkDeviceMemory memory, VkDeviceSize offset,
                                               VkDeviceSize size, VkMemoryMapFlags flags, void** data)
    {
        // The static makes the lookup happen on the first call only, and safely when several
        // threads arrive together.
        static const auto next = Next<PFN_vkMapMemory>("vkMapMemory");
        return HandOn("vkMapMemory", next, device, memory, offset, size, flags, data);
    }

    VKAPI_ATTR VkResult VKAPI_CALL vkAllocateCommandBuffers(VkDevice device,
                                                            const VkCommandBufferAllocateInfo* info,
                                                            VkCommandBuffer* buffers)
    {
        static const auto next = Next<PFN_vkAllocateCommandBuffers>("vkAllocateCommandBuffers");
        return HandOn("vkAllocateCommandBuffers", next, device, info, buffers);
    }

    VKAPI_ATTR VkResult VKAPI_CALL vkBindBufferMemory(VkDevice device, VkBuffer buffer, VkDeviceMemory memory,
                                                      VkDeviceSize offset)
    {
        static const auto next = Next<PFN_vkBindBufferMemory>("vkBindBufferMemory");
        return HandOn("vkBindBufferMemory", next, device, buffer, memory, offset);
    }

    VKAPI_ATTR VkResult VKAPI_CALL vkEndCommandBuffer(VkCommandBuffer commandBuffer)
    {
        static const auto next = Next<PFN_vkEndCommandBuffer>("vkEndCommandBuffer");
        return HandOn("vkEndCommandBuffer", next, commandBuffer);
    }

    VKAPI_ATTR VkResult VKAPI_CALL vkResetCommandBuffer(VkCommandBuffer commandBuffer,
                                                        VkCommandBufferResetFlags flags)
    {
        static const auto next = Next<PFN_vkResetCommandBuffer>("vkResetCommandBuffer");
        return HandOn("vkResetCommandBuffer", next, commandBuffer, flags);
    }

    VKAPI_ATTR VkResult VKAPI_CALL vkResetFences(VkDevice device, uint32_t count, const VkFence* fences)
    {
        static const auto next = Next<PFN_vkResetFences>("vkResetFences");
        return HandOn("vkResetFences", next, device, count, fences);
    }

    VKAPI_ATTR VkResult VKAPI_CALL vkWaitForFences(VkDevice device, uint32_t count, const VkFence* fences,
                                                   VkBool32 waitAll, uint64_t timeout)
    {
        static const auto next = Next<PFN_vkWaitForFences>("vkWaitForFences");
        // A refusal also replaces a VK_TIMEOUT from the real wait.
        return WaitThenFail("vkWaitForFences", next, device, count, fences, waitAll, timeout);
    }

    VKAPI_ATTR VkResult VKAPI_CALL vkQueueWaitIdle(VkQueue queue)
    {
        static const auto next = Next<PFN_vkQueueWaitIdle>("vkQueueWaitIdle");
        return WaitThenFail("vkQueueWaitIdle", next, queue);
    }

    VKAPI_ATTR VkResult VKAPI_CALL vkDeviceWaitIdle(VkDevice device)
    {
        static const auto next = Next<PFN_vkDeviceWaitIdle>("vkDeviceWaitIdle");
        return WaitThenFail("vkDeviceWaitIdle", next, device);
    }

    VKAPI_ATTR VkResult VKAPI_CALL vkFlushMappedMemoryRanges(VkDevice device, uint32_t count,
                                                             const VkMappedMemoryRange* ranges)
    {
        static const auto next = Next<PFN_vkFlushMappedMemoryRanges>("vkFlushMappedMemoryRanges");
        return HandOn("vkFlushMappedMemoryRanges", next, device, count, ranges);
    }

    VKAPI_ATTR VkResult VKAPI_CALL vkGetQueryPoolResults(VkDevice device, VkQueryPool pool, uint32_t first,
                                                         uint32_t count, size_t dataSize, void* data,
                                                         VkDeviceSize stride, VkQueryResultFlags flags)
    {
        static const auto next = Next<PFN_vkGetQueryPoolResults>("vkGetQueryPoolResults");
        return HandOn("vkGetQueryPoolResults", next, device, pool, first, count, dataSize, data, stride,
                      flags);
    }

    // Asking for the count and then for the images makes two calls, so callsBefore = 1 lets the
    // count through and refuses the images.
    VKAPI_ATTR VkResult VKAPI_CALL vkGetSwapchainImagesKHR(VkDevice device, VkSwapchainKHR swapChain,
                                                           uint32_t* count, VkImage* images)
    {
        static const auto next = Next<PFN_vkGetSwapchainImagesKHR>("vkGetSwapchainImagesKHR");
        return HandOn("vkGetSwapchainImagesKHR", next, device, swapChain, count, images);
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
        // One entry per buffer barrier, all with the call's stage masks: a call with three buffer
        // barriers adds three entries, and one with only image or memory barriers adds none.
        for (uint32_t i = 0; i < bufferBarrierCount; ++i)
            Record({BufferCommand::BufferBarrier, commandBuffer, bufferBarriers[i].buffer, srcStages,
                    dstStages, bufferBarriers[i].srcAccessMask, bufferBarriers[i].dstAccessMask});
        next(commandBuffer, srcStages, dstStages, flags, memoryBarrierCount, memoryBarriers,
             bufferBarrierCount, bufferBarriers, imageBarrierCount, imageBarriers);
    }

} // extern "C"
