#pragma once

#include <array>
#include <cstdint>

#include <vulkan/vulkan.h>

#include "PassIds.hpp"

namespace Zetorvin
{

// The current frame's command buffer of every pass, indexed by PassId (entry 0 unused).
using PassCommandBuffers = std::array<VkCommandBuffer, LastPassId + 1>;

// One link of the submission chain: the pass's command buffer, what it signals, and what it
// waits for (on the GPU the semaphores, on the host the predecessor's fence). Fixed-size so that
// a frame's sixteen submissions allocate nothing.
struct PassSubmitInfo
{
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    std::array<VkSemaphore, 1> signalSemaphores{};
    VkFence fence = VK_NULL_HANDLE;
    std::array<VkSemaphore, 2> waitSemaphores{};
    std::array<VkPipelineStageFlags, 2> waitStages{};
    uint32_t waitCount = 0;
    VkFence waitFence = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    uint32_t passId = 0;
};

} // namespace Zetorvin
