#include "GpuFixture.hpp"

#include "FramePlan.hpp"
#include "PassIds.hpp"
#include "RenderPassRules.hpp"
#include "SwapChainRules.hpp"
#include "ZeDevice.hpp"
#include "ZeRenderPass.hpp"
#include "ZeSwapChain.hpp"

#include <vector>

using namespace Zetorvin;

namespace
{
// One image with its memory and view, owned by the test.
struct Attachment
{
    Attachment(ZeDevice& device, VkFormat format, bool depth, VkExtent2D extent)
        : device(device), format(format)
    {
        VkImageCreateInfo image{};
        image.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        image.imageType = VK_IMAGE_TYPE_2D;
        image.format = format;
        image.extent = {extent.width, extent.height, 1};
        image.mipLevels = 1;
        image.arrayLayers = 1;
        image.samples = VK_SAMPLE_COUNT_1_BIT;
        image.tiling = VK_IMAGE_TILING_OPTIMAL;
        image.usage =
            (depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) |
            VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
        image.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        EXPECT_EQ(vkCreateImage(device.device, &image, nullptr, &handle), VK_SUCCESS);
        VkMemoryRequirements needs;
        vkGetImageMemoryRequirements(device.device, handle, &needs);
        VkMemoryAllocateInfo allocation{};
        allocation.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        allocation.allocationSize = needs.size;
        allocation.memoryTypeIndex =
            device.FindMemoryType(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        EXPECT_EQ(vkAllocateMemory(device.device, &allocation, nullptr, &memory), VK_SUCCESS);
        vkBindImageMemory(device.device, handle, memory, 0);
        aspect = depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
        VkImageViewCreateInfo viewInfo{};
        viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        viewInfo.image = handle;
        viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
        viewInfo.format = format;
        viewInfo.subresourceRange = {aspect, 0, 1, 0, 1};
        EXPECT_EQ(vkCreateImageView(device.device, &viewInfo, nullptr, &view), VK_SUCCESS);
    }
    ~Attachment()
    {
        vkDestroyImageView(device.device, view, nullptr);
        vkDestroyImage(device.device, handle, nullptr);
        vkFreeMemory(device.device, memory, nullptr);
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    ZeDevice& device;
    VkImage handle = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkImageAspectFlags aspect = 0;
    VkFormat format = VK_FORMAT_UNDEFINED;
};

// Begins and ends the pass once on a framebuffer of targets in the formats it was made for (the
// depth reference on a depth image, every other attachment on a colour image), each target first
// put into the layout the pass starts from. The validation layer reports any mismatch.
void BeginOnTargetsOfItsFormats(ZeDevice& device, const ZeRenderPass& pass, uint32_t passId)
{
    const RenderPassDescription description = DescribeRenderPass(passId, pass.colorFormat, pass.depthFormat);
    const VkExtent2D extent{16, 16};
    std::vector<std::unique_ptr<Attachment>> targets;
    std::vector<VkImageView> views;
    for (uint32_t i = 0; i < description.attachments.size(); ++i)
    {
        const bool depth = description.depthReference && description.depthReference->attachment == i;
        targets.push_back(
            std::make_unique<Attachment>(device, depth ? pass.depthFormat : pass.colorFormat, depth, extent));
        views.push_back(targets.back()->view);
    }
    const VkFramebuffer framebuffer = CreateFramebuffer(device, pass.renderPass, views, extent);

    VkCommandBuffer commands = device.BeginSingleTimeCommands();
    for (uint32_t i = 0; i < targets.size(); ++i)
    {
        const VkImageLayout start = description.attachments[i].initialLayout;
        if (start == VK_IMAGE_LAYOUT_UNDEFINED)
            continue;
        VkImageMemoryBarrier barrier{};
        barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = targets[i]->handle;
        // A combined depth-stencil image changes layout in both aspects at once.
        const bool stencil = targets[i]->format == VK_FORMAT_D32_SFLOAT_S8_UINT ||
                             targets[i]->format == VK_FORMAT_D24_UNORM_S8_UINT;
        barrier.subresourceRange = {
            targets[i]->aspect |
                (stencil ? VkImageAspectFlags{VK_IMAGE_ASPECT_STENCIL_BIT} : VkImageAspectFlags{0}),
            0, 1, 0, 1};
        barrier.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        barrier.newLayout = start;
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                             0, 0, nullptr, 0, nullptr, 1, &barrier);
    }
    const std::vector<VkClearValue> clears(views.size(), VkClearValue{});
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = pass.renderPass;
    begin.framebuffer = framebuffer;
    begin.renderArea = {{0, 0}, extent};
    begin.clearValueCount = static_cast<uint32_t>(clears.size());
    begin.pClearValues = clears.data();
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    vkCmdEndRenderPass(commands);
    device.EndSingleTimeCommands(commands, GraphicsQueueKind);
    vkDestroyFramebuffer(device.device, framebuffer, nullptr);
}
} // namespace

class RenderPasses : public ZetorvinTest::GpuTest
{
};

// The thirteen drawing passes, with lavapipe's colour format and both the frame's depth format
// and its fall-backs, are accepted by the driver and run on targets of the formats they were made
// for.
TEST_F(RenderPasses, EveryDrawingPassRunsOnTargetsOfItsFormats)
{
    for (VkFormat depth : {VK_FORMAT_D32_SFLOAT, VK_FORMAT_D32_SFLOAT_S8_UINT})
        for (uint32_t passId : RenderPassIds)
        {
            SCOPED_TRACE("pass " + std::to_string(passId) + " depth format " + std::to_string(depth));
            const PassFormats formats = GetPassFormats(passId, VK_FORMAT_B8G8R8A8_SRGB, depth);
            const ZeRenderPass pass(Device(), formats.color, formats.depth, passId);
            BeginOnTargetsOfItsFormats(Device(), pass, passId);
        }
}

// A pass number outside the table still yields a usable render pass on one colour target.
TEST_F(RenderPasses, UnknownPassGetsAColourPass)
{
    const ZeRenderPass pass(Device(), VK_FORMAT_R8G8B8A8_SRGB, VK_FORMAT_UNDEFINED, 16);
    const RenderPassDescription description = DescribeRenderPass(16, pass.colorFormat, pass.depthFormat);
    ASSERT_EQ(description.attachments.size(), 1u);
    EXPECT_FALSE(description.depthReference.has_value());
    BeginOnTargetsOfItsFormats(Device(), pass, 16);
}
