// The submission chain of one frame and its present: the part of the swap chain that uses the
// per-pass semaphores and fences.
#include "ZeSwapChain.hpp"

#include <chrono>
#include <stdexcept>

#include "FramePlan.hpp"
#include "VulkanResult.hpp"
#include "ZeDevice.hpp"
#include "ZePresentCapture.hpp"
#include "ZeWorker.hpp"

namespace Zetorvin
{

namespace
{
// Read from the steady clock, so the difference of two readings cannot go negative when the system
// time is changed. A single value means nothing by itself.
uint64_t NowNanoseconds()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
} // namespace

// Adds the time spent in one wait to hostWaitNanoseconds. SubmitPasses zeroes that total at its
// start, so it covers one frame, including the wait for a capture's copy.
void ZeSwapChain::HostWait(VkFence fence)
{
    const uint64_t begin = NowNanoseconds();
    WaitForFence(fence);
    hostWaitNanoseconds += NowNanoseconds() - begin;
}

// Only info.waitFence is waited for here, not the pass's own fence. The earlier submission that
// used info.fence must therefore have finished already, because a fence in use by pending work may
// not be reset.
void ZeSwapChain::Submit(const PassSubmitInfo& info)
{
    if (info.waitFence != VK_NULL_HANDLE)
        HostWait(info.waitFence);
    // vkQueueSubmit needs an unsignalled fence, and the one from this pass's last use is still
    // signalled.
    CheckVkResult(vkResetFences(device.device, 1, &info.fence), "vkResetFences");

    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    // Only the first waitCount entries of the two wait arrays are read, so unused slots may hold
    // anything. A first pass submits with a count of 0.
    submit.waitSemaphoreCount = info.waitCount;
    submit.pWaitSemaphores = info.waitSemaphores.data();
    submit.pWaitDstStageMask = info.waitStages.data();
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &info.commandBuffer;
    submit.signalSemaphoreCount = static_cast<uint32_t>(info.signalSemaphores.size());
    submit.pSignalSemaphores = info.signalSemaphores.data();
    if (vkQueueSubmit(info.queue, 1, &submit, info.fence) != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR::Failed to submit Command Buffer!");
}

VkResult ZeSwapChain::SubmitPasses(const PassCommandBuffers& active, const std::vector<uint32_t>& order,
                                   const std::vector<std::shared_ptr<ZeWorker>>& workers,
                                   ZePresentCapture* capture)
{
    hostWaitNanoseconds = 0;
    for (uint32_t passId : order)
    {
        const std::optional<PassWait> wait = GetPassWait(passId);
        if (!wait)
            throw std::runtime_error("ZETORVIN ERROR: CommandBuffer's Wait Command Buffer not specified");

        PassSubmitInfo info;
        info.passId = passId;
        info.commandBuffer = active[passId];
        info.signalSemaphores[0] = GetSemaphore(passId);
        info.fence = GetFence(passId);
        if (!wait->first)
        {
            // Semaphores and stages are filled side by side, and the increment on the second line
            // moves both on. A pass that also waits for the acquired image ends with waitCount 2:
            // the predecessor in slot 0, the acquire in slot 1.
            info.waitSemaphores[info.waitCount] = GetSemaphore(wait->predecessor);
            info.waitStages[info.waitCount++] = wait->stage;
            if (wait->waitsForAcquire)
            {
                info.waitSemaphores[info.waitCount] = GetSemaphore(AcquirePass);
                info.waitStages[info.waitCount++] = wait->acquireStage;
            }
            info.waitFence = GetFence(wait->predecessor);
        }
        info.queue = wait->computeQueue ? device.computeQueue : device.graphicsQueue;
        Submit(info);

        if (passId == ReadBackPass)
        {
            // The feedback job reads what this pass copied to host memory: start it only once
            // the copy has completed. Without a worker there is nothing to start.
            HostWait(info.fence);
            if (!workers.empty())
                workers.front()->Start();
        }
    }

    // Inside the loop a pass is waited for when its successor is submitted. The UI pass gets its
    // wait here, so its commands have completed before the capture or the present is queued.
    const VkFence last = GetFence(UIPass);
    if (last != VK_NULL_HANDLE)
    {
        HostWait(last);
        CheckVkResult(vkResetFences(device.device, 1, &last), "vkResetFences");
    }
    // The fence wait does not consume the semaphore. A binary semaphore serves one wait per
    // signal, so either the present or the capture's copy takes this one; after a copy the present
    // has to wait on the copy's own semaphore.
    VkSemaphore presentWait = GetSemaphore(UIPass);
    if (capture != nullptr)
    {
        // The copy out of the presented image follows the UI pass; the present follows the copy,
        // which has moved the image back into the present layout.
        PassSubmitInfo info;
        info.passId = UIPass;
        info.commandBuffer = capture->Record();
        info.signalSemaphores[0] = capture->Copied();
        info.fence = capture->Fence();
        info.waitSemaphores[0] = presentWait;
        info.waitStages[0] = VK_PIPELINE_STAGE_TRANSFER_BIT;
        info.waitCount = 1;
        info.queue = device.graphicsQueue;
        Submit(info);
        HostWait(info.fence);
        presentWait = capture->Copied();
    }
    return Present(&presentWait, 1);
}

// The result is handed back unchecked, so VK_SUBOPTIMAL_KHR and VK_ERROR_OUT_OF_DATE_KHR reach the
// caller as values, not as exceptions.
VkResult ZeSwapChain::Present(const VkSemaphore* waitSemaphores, uint32_t waitCount)
{
    VkPresentInfoKHR info{};
    info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
    info.waitSemaphoreCount = waitCount;
    info.pWaitSemaphores = waitSemaphores;
    info.swapchainCount = 1;
    info.pSwapchains = &swapChain;
    info.pImageIndices = &imageIndex;
    return vkQueuePresentKHR(device.presentQueue, &info);
}

} // namespace Zetorvin
