/*
 * Gives material tests something to draw into and sample from without the renderer's own passes: a
 * colour texture, a way to fill it with one colour, and a render pass with its framebuffer over
 * one or more textures. The shader-read layout ties them together. FillTexture expects a texture
 * in it and returns it to it, and TestPass leaves its targets in it, so textures can move between
 * filling, drawing and sampling without extra barriers.
 */
#include "TestTargets.hpp"

#include "ZeSwapChain.hpp"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace ZetorvinTest
{

using Zetorvin::ZeDevice;
using Zetorvin::ZeTexture;

// The format is stored as a plain integer in the texture's info; TestPass casts it back to
// VkFormat, so pass and image agree.
std::unique_ptr<ZeTexture> MakeColorTarget(ZeDevice& device, VkFormat format, VkExtent2D extent)
{
    const Zetorvin::TextureInfo info{
        "MaterialTestTarget",          7, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE,
        static_cast<uint32_t>(format), 0};
    return Zetorvin::CreateRenderTargetTexture(
        device, Zetorvin::RenderTargetInfo{extent.width, extent.height, 4, info});
}

// Overwrites the first mip level and layer with one colour. The texture must already be in the
// shader-read layout, since the first barrier names that as the old one.
void FillTexture(ZeDevice& device, const ZeTexture& texture, const std::array<float, 4>& color)
{
    VkCommandBuffer commandBuffer = device.BeginSingleTimeCommands();
    VkImageMemoryBarrier barrier{};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture.handles.image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    barrier.oldLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    barrier.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    barrier.srcAccessMask = VK_ACCESS_SHADER_READ_BIT;
    barrier.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                         0, 0, nullptr, 0, nullptr, 1, &barrier);
    VkClearColorValue clear{};
    // Copies 16 bytes, four floats, in the order of the array.
    std::memcpy(clear.float32, color.data(), sizeof(clear.float32));
    vkCmdClearColorImage(commandBuffer, texture.handles.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &clear,
                         1, &barrier.subresourceRange);
    // Swapping both pairs turns the barrier round: the transfer write is now what fragment shader
    // reads wait for. The stages in the call below are swapped to match.
    std::swap(barrier.oldLayout, barrier.newLayout);
    std::swap(barrier.srcAccessMask, barrier.dstAccessMask);
    vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                         0, 0, nullptr, 0, nullptr, 1, &barrier);
    // The barriers name the fragment shader stage, which only a graphics queue supports.
    device.EndSingleTimeCommands(commandBuffer, Zetorvin::GraphicsQueueKind);
}

TestPass::TestPass(ZeDevice& device, const ZeTexture& target) : TestPass(device, {&target}) {}

// The list must hold at least one texture, because the extent comes from the first. The others
// must be at least that large, and the images must outlive the pass, whose framebuffer uses their
// views.
TestPass::TestPass(ZeDevice& device, std::initializer_list<const ZeTexture*> targets)
    : device(device), extent{(*targets.begin())->details.width, (*targets.begin())->details.height},
      attachmentCount(static_cast<uint32_t>(targets.size()))
{
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> references;
    std::vector<VkImageView> views;
    for (const ZeTexture* target : targets)
    {
        VkAttachmentDescription attachment{};
        attachment.format = static_cast<VkFormat>(target->details.info.format);
        attachment.samples = VK_SAMPLE_COUNT_1_BIT;
        attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
        attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
        attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
        attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
        // The old contents may be dropped since the load operation clears them, so a target can
        // arrive in any layout.
        attachment.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        attachment.finalLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        // The size before the push is this attachment's index, so fragment output 0 goes to the
        // first texture and output 1 to the second.
        references.push_back(
            {static_cast<uint32_t>(attachments.size()), VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
        attachments.push_back(attachment);
        views.push_back(target->handles.view);
    }
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = attachmentCount;
    // Taken after the loop because a growing vector may move its elements.
    subpass.pColorAttachments = references.data();
    // What reads the targets afterwards (a read-back starts from the fragment stage) sees the writes.
    VkSubpassDependency dependency{};
    dependency.srcSubpass = 0;
    dependency.dstSubpass = VK_SUBPASS_EXTERNAL;
    dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    dependency.dstStageMask = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    dependency.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
    dependency.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = attachmentCount;
    info.pAttachments = attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = 1;
    info.pDependencies = &dependency;
    if (vkCreateRenderPass(device.device, &info, nullptr, &renderPass) != VK_SUCCESS)
        throw std::runtime_error("test render pass");
    framebuffer = Zetorvin::CreateFramebuffer(device, renderPass, views, extent);
}

// Commands that use the pass must have finished on the device before this runs.
TestPass::~TestPass()
{
    vkDestroyFramebuffer(device.device, framebuffer, nullptr);
    vkDestroyRenderPass(device.device, renderPass, nullptr);
}

void TestPass::Begin(VkCommandBuffer commandBuffer) const
{
    VkClearValue clear{};
    clear.color = {{0.0f, 0.0f, 0.0f, 1.0f}};
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = renderPass;
    begin.framebuffer = framebuffer;
    begin.renderArea = {{0, 0}, extent};
    // One clear value per attachment, each opaque black; the begin info only points to them, so
    // they have to live until the call.
    const std::vector<VkClearValue> clears(attachmentCount, clear);
    begin.clearValueCount = attachmentCount;
    begin.pClearValues = clears.data();
    vkCmdBeginRenderPass(commandBuffer, &begin, VK_SUBPASS_CONTENTS_INLINE);
    // Set on every begin, so a pipeline with dynamic viewport and scissor covers the whole target.
    SetViewportAndScissor(commandBuffer, extent);
}

// Depth maps to 0 to 1 and the height is positive, so y runs downwards as is usual in Vulkan.
void SetViewportAndScissor(VkCommandBuffer commandBuffer, VkExtent2D extent)
{
    VkViewport viewport{0.0f, 0.0f, static_cast<float>(extent.width), static_cast<float>(extent.height),
                        0.0f, 1.0f};
    VkRect2D scissor{{0, 0}, extent};
    vkCmdSetViewport(commandBuffer, 0, 1, &viewport);
    vkCmdSetScissor(commandBuffer, 0, 1, &scissor);
}

} // namespace ZetorvinTest
