/*
 * Copies one swap-chain image into mapped host memory and converts it to RGBA on request. The
 * constructor creates the host buffer, command buffer, semaphore and fence; Record fills the
 * command buffer, and Read interprets the mapped bytes. Submission happens outside the class,
 * between Record and Read, and Read must wait for the fence.
 */
#include "ZePresentCapture.hpp"

#include "ImageBarrier.hpp"
#include "ZeBuffer.hpp"
#include "ZeDevice.hpp"

#include <span>
#include <stdexcept>

namespace Zetorvin
{

ZePresentCapture::ZePresentCapture(ZeDevice& zeDevice, VkImage capturedImage, VkFormat imageFormat,
                                   VkExtent2D imageExtent)
    : device(zeDevice), image(capturedImage), format(imageFormat), extent(imageExtent)
{
    // Refused before anything is created, because Read hands the same format to ToRgba and the
    // buffer size assumes 4 bytes per texel.
    if (!IsCapturableFormat(format))
        throw std::runtime_error("ZETORVIN ERROR::Cannot capture a Swap Chain image of this format!");
    try
    {
        // One 4-byte element per texel: 1920 by 1080 gives 2,073,600 elements, or 8,294,400 bytes.
        // Coherent memory lets Read use the mapping without invalidating it first.
        host = std::make_unique<ZeBuffer>(
            device, 4, extent.width * extent.height, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
            VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        host->Map();

        VkCommandBufferAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        allocate.commandPool = device.commandPool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        VkSemaphoreCreateInfo semaphoreInfo{};
        semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
        VkFenceCreateInfo fenceInfo{};
        fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
        // Evaluation stops at the first failure, so the handles of the calls not reached are still
        // null and Release skips them.
        if (vkAllocateCommandBuffers(device.device, &allocate, &commandBuffer) != VK_SUCCESS ||
            vkCreateSemaphore(device.device, &semaphoreInfo, nullptr, &copied) != VK_SUCCESS ||
            vkCreateFence(device.device, &fenceInfo, nullptr, &fence) != VK_SUCCESS)
            throw std::runtime_error("ZETORVIN ERROR::Failed to create the Present Capture!");
    }
    catch (...)
    {
        // A constructor that throws gets no destructor call, so the raw handles must be given back
        // here.
        Release();
        throw;
    }
}

ZePresentCapture::~ZePresentCapture()
{
    Release();
}

void ZePresentCapture::Release() noexcept
{
    if (fence != VK_NULL_HANDLE)
        vkDestroyFence(device.device, fence, nullptr);
    if (copied != VK_NULL_HANDLE)
        vkDestroySemaphore(device.device, copied, nullptr);
    if (commandBuffer != VK_NULL_HANDLE)
        vkFreeCommandBuffers(device.device, device.commandPool, 1, &commandBuffer);
    // Clearing the handles makes a second call do nothing. The host buffer goes last, after the
    // command buffer whose recording refers to it.
    fence = VK_NULL_HANDLE;
    copied = VK_NULL_HANDLE;
    commandBuffer = VK_NULL_HANDLE;
    host.reset();
}

VkCommandBuffer ZePresentCapture::Record()
{
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    // Each recording may be submitted once.
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (vkBeginCommandBuffer(commandBuffer, &begin) != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR::Failed to begin recording Command Buffer");

    const VkImageSubresourceRange color{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // The semaphore wait at the transfer stage makes the last pass's writes visible there; the
    // barrier chains on it, so only the transfer read needs naming.
    const VkImageMemoryBarrier toSource =
        ImageBarrier(image, color, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, 0,
                     VK_ACCESS_TRANSFER_READ_BIT);
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0,
                         nullptr, 0, nullptr, 1, &toSource);

    // The zero row length and image height mean tightly packed rows. Read relies on that: at width
    // 1920, each row starts 7680 bytes after the one before.
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {extent.width, extent.height, 1};
    vkCmdCopyImageToBuffer(commandBuffer, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, host->buffer, 1,
                           &region);

    // Back for the present, after the read; the signalled semaphore carries it to the present.
    const VkImageMemoryBarrier toPresent = ImageBarrier(image, color, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                                        VK_IMAGE_LAYOUT_PRESENT_SRC_KHR, 0, 0);
    // Waiting for the fence does not by itself make the copy visible to the CPU; this barrier
    // makes the transfer writes available to host reads.
    const VkBufferMemoryBarrier toHost =
        BufferBarrier(host->buffer, VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_HOST_READ_BIT);
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         VK_PIPELINE_STAGE_HOST_BIT | VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr, 1,
                         &toHost, 1, &toPresent);
    if (vkEndCommandBuffer(commandBuffer) != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR:: Failed to record Command Buffer");

    return commandBuffer;
}

CapturedImage ZePresentCapture::Read() const
{
    const auto* bytes = static_cast<const uint8_t*>(host->mapped);
    // The cast comes first so that the whole product is computed in size_t and not in 32 bits.
    const std::span<const uint8_t> texels(bytes, size_t(extent.width) * extent.height * 4);
    return {extent.width, extent.height, ToRgba(format, texels, extent.width, extent.height)};
}

} // namespace Zetorvin
