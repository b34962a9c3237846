#pragma once

#include <memory>

#include <vulkan/vulkan.h>

#include "CaptureRules.hpp"

namespace Zetorvin
{

class ZeBuffer;
class ZeDevice;

// One copy of a swap-chain image into host memory, between the last pass of a frame and its
// present: the image goes from PRESENT_SRC to TRANSFER_SRC, is copied into a host-visible
// buffer and goes back to PRESENT_SRC. The copy waits on the GPU for the last pass's semaphore
// and signals a semaphore of its own, which the present then waits for instead, so that the
// image is presented only after the copy has moved it back. Keep the object until nothing can
// still wait for that semaphore (the device idle).
class ZePresentCapture
{
public:
    ZePresentCapture(ZeDevice& device, VkImage image, VkFormat format, VkExtent2D extent);
    ~ZePresentCapture();
    ZePresentCapture(const ZePresentCapture&) = delete;
    ZePresentCapture& operator=(const ZePresentCapture&) = delete;

    // Records the copy; the caller submits the buffer waiting for the last pass's semaphore at
    // the transfer stage, signalling Copied() and Fence(), and presents after Copied().
    VkCommandBuffer Record();
    VkSemaphore Copied() const { return copied; }
    VkFence Fence() const { return fence; }
    // The copied frame as RGBA; valid once Fence() has signalled.
    CapturedImage Read() const;

private:
    void Release() noexcept;

    ZeDevice& device;
    VkImage image;
    VkFormat format;
    VkExtent2D extent;
    std::unique_ptr<ZeBuffer> host;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    VkSemaphore copied = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
};

} // namespace Zetorvin
