// The render passes the renderer makes, run on targets of their formats: what each one does
// with its targets (how many, cleared or loaded, the layouts it takes them in and leaves them in)
// is seen from outside the built pass, through the validation layer (which tracks every image's
// layout and checks a framebuffer against its pass) and the pixels it leaves.
#include "GpuFixture.hpp"

#include "LayoutNames.hpp"
#include "PassIds.hpp"
#include "ZeBuffer.hpp"
#include "ZeDevice.hpp"
#include "ZeRenderPass.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"

#include <memory>
#include <string>
#include <vector>

using namespace Zetorvin;

namespace
{
using namespace ZetorvinTest::Layouts;

VkImageAspectFlags AspectsOf(VkFormat format, bool depth)
{
    if (!depth)
        return VK_IMAGE_ASPECT_COLOR_BIT;
    const bool stencil = format == VK_FORMAT_D32_SFLOAT_S8_UINT || format == VK_FORMAT_D24_UNORM_S8_UINT;
    return VK_IMAGE_ASPECT_DEPTH_BIT | (stencil ? VK_IMAGE_ASPECT_STENCIL_BIT : 0);
}

// One 16 × 16 image with its memory and view, owned by the test.
struct Target
{
    Target(ZeDevice& device, VkFormat format, bool depth) : device(device), aspects(AspectsOf(format, depth))
    {
        VkImageCreateInfo image{};
        image.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        image.imageType = VK_IMAGE_TYPE_2D;
        image.format = format;
        image.extent = {16, 16, 1};
        image.mipLevels = 1;
        image.arrayLayers = 1;
        image.samples = VK_SAMPLE_COUNT_1_BIT;
        image.tiling = VK_IMAGE_TILING_OPTIMAL;
        image.usage =
            (depth ? VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT : VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT) |
            VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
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
        VkImageViewCreateInfo viewInfo{};
        viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
        viewInfo.image = handle;
        viewInfo.viewType = VK_IMAGE_VIEW_TYPE_2D;
        viewInfo.format = format;
        viewInfo.subresourceRange = {depth ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0,
                                     1};
        EXPECT_EQ(vkCreateImageView(device.device, &viewInfo, nullptr, &view), VK_SUCCESS);
    }
    ~Target()
    {
        vkDestroyImageView(device.device, view, nullptr);
        vkDestroyImage(device.device, handle, nullptr);
        vkFreeMemory(device.device, memory, nullptr);
    }
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    void Move(VkCommandBuffer commands, VkImageLayout from, VkImageLayout to) const
    {
        VkImageMemoryBarrier barrier{};
        barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        barrier.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
        barrier.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
        barrier.oldLayout = from;
        barrier.newLayout = to;
        barrier.srcQueueFamilyIndex = barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        barrier.image = handle;
        barrier.subresourceRange = {aspects, 0, 1, 0, 1};
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT,
                             0, 0, nullptr, 0, nullptr, 1, &barrier);
    }

    ZeDevice& device;
    VkImageAspectFlags aspects;
    VkImage handle = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
};

// What a pass does with one of its targets.
struct Use
{
    bool depth;
    VkImageLayout initial; // the layout it expects the target in (UNDEFINED: any)
    VkImageLayout final;   // the layout it leaves the target in
    bool loads;            // keeps what the target held, instead of clearing it
};

// Fills the pass's targets (colour white, depth 0) in the layouts the pass takes them in, runs
// the pass once with a black clear, moves every target on from the layout it must have left it
// in, and returns the first texel of the first target when it is a colour one. The layer reports a
// framebuffer that does not fit the pass and any target found in another layout than the one a barrier or the
// pass expects.
std::vector<uint8_t> RunOnce(ZeDevice& device, const ZeRenderPass& pass, const std::vector<Use>& uses)
{
    std::vector<std::unique_ptr<Target>> targets;
    std::vector<VkImageView> views;
    for (const Use& use : uses)
    {
        targets.push_back(
            std::make_unique<Target>(device, use.depth ? pass.depthFormat : pass.colorFormat, use.depth));
        views.push_back(targets.back()->view);
    }
    const VkFramebuffer framebuffer = CreateFramebuffer(device, pass.renderPass, views, {16, 16});
    ZeBuffer texel(device, 4, 1, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                   VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    texel.Map();

    VkCommandBuffer commands = device.BeginSingleTimeCommands();
    for (size_t i = 0; i < uses.size(); ++i)
    {
        const Target& target = *targets[i];
        target.Move(commands, Undefined, TransferDst);
        const VkImageSubresourceRange range{target.aspects, 0, 1, 0, 1};
        if (uses[i].depth)
        {
            const VkClearDepthStencilValue value{0.0f, 0};
            vkCmdClearDepthStencilImage(commands, target.handle, TransferDst, &value, 1, &range);
        }
        else
        {
            const VkClearColorValue white{{1.0f, 1.0f, 1.0f, 1.0f}};
            vkCmdClearColorImage(commands, target.handle, TransferDst, &white, 1, &range);
        }
        const VkImageLayout start =
            uses[i].initial != Undefined ? uses[i].initial : (uses[i].depth ? DepthTarget : ColorTarget);
        target.Move(commands, TransferDst, start);
    }
    std::vector<VkClearValue> clears(uses.size());
    for (size_t i = 0; i < uses.size(); ++i)
    {
        if (uses[i].depth)
            clears[i].depthStencil = {1.0f, 0};
        else
            clears[i].color = {{0.0f, 0.0f, 0.0f, 1.0f}};
    }
    VkRenderPassBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = pass.renderPass;
    begin.framebuffer = framebuffer;
    begin.renderArea = {{0, 0}, {16, 16}};
    begin.clearValueCount = static_cast<uint32_t>(clears.size());
    begin.pClearValues = clears.data();
    vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
    vkCmdEndRenderPass(commands);
    for (size_t i = 0; i < uses.size(); ++i)
        targets[i]->Move(commands, uses[i].final, TransferSrc);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {1, 1, 1};
    if (!uses.front().depth)
        vkCmdCopyImageToBuffer(commands, targets[0]->handle, TransferSrc, texel.buffer, 1, &region);
    device.EndSingleTimeCommands(commands, GraphicsQueueKind);
    vkDestroyFramebuffer(device.device, framebuffer, nullptr);

    const auto* bytes = static_cast<const uint8_t*>(texel.mapped);
    return {bytes, bytes + 4};
}

struct Case
{
    uint32_t passId;
    std::vector<Use> uses; // in attachment order; the first is a colour target but for the shadow pass
};

const Use kCleared{false, Undefined, ShaderRead, false};

const std::vector<Case> kCases = {
    {MainPass,
     {{false, Undefined, TransferSrc, false},
      {false, Undefined, TransferSrc, false},
      {true, Undefined, TransferSrc, false}}},
    {SortedPass,
     {{false, ColorTarget, ShaderRead, true},
      {false, ColorTarget, ShaderRead, true},
      {true, DepthTarget, DepthTarget, true}}},
    {ShadowPass, {{true, Undefined, DepthReadOnly, false}}},
    {BloomDownHalfPass, {kCleared}},
    {BloomDownQuarterPass, {kCleared}},
    {BloomDownEighthPass, {kCleared}},
    {BloomDownSixteenthPass, {kCleared}},
    {BloomUpHalfPass, {kCleared}},
    {BloomUpQuarterPass, {kCleared}},
    {BloomUpEighthPass, {kCleared}},
    {PostProcessPass, {{false, Undefined, ColorTarget, false}}},
    {UIPass, {{false, ColorTarget, Present, true}}},
    {VisibilityPass, {{false, Undefined, TransferSrc, false}}},
};
} // namespace

class RenderPasses : public ZetorvinTest::GpuTest
{
};

// Every render pass of the renderer, as the renderer made it for this surface.
TEST_F(RenderPasses, EachPassTakesClearsOrLoadsAndLeavesItsTargetsAsTheFrameNeeds)
{
    ZeRenderer renderer(Settings(), Device(), VkExtent2D{1024, 1024});
    ASSERT_EQ(renderer.renderPasses.size(), kCases.size());
    for (const Case& c : kCases)
    {
        SCOPED_TRACE("pass " + std::to_string(c.passId));
        const ZeRenderPass& pass = *renderer.renderPasses.at(c.passId);
        const std::vector<uint8_t> texel = RunOnce(Device(), pass, c.uses);
        if (c.passId == ShadowPass)
            continue; // no colour to read
        const bool loads = c.uses.front().loads;
        EXPECT_EQ(texel[0], loads ? 255 : 0)
            << (loads ? "cleared what it should keep" : "kept what it should clear");
        EXPECT_EQ(texel[3], 255);
    }
    EXPECT_EQ(ZetorvinTest::TakeNewValidationMessages(), "");
}

// A pass number outside the table still yields a usable render pass: one cleared colour target
// left for sampling.
TEST_F(RenderPasses, PassesOutsideTheTableGetASampledColourPass)
{
    for (uint32_t passId : {0u, uint32_t(ComputePass), uint32_t(CopyPass), uint32_t(ReadBackPass), 17u})
    {
        SCOPED_TRACE("pass " + std::to_string(passId));
        const ZeRenderPass pass(Device(), VK_FORMAT_R8G8B8A8_SRGB, VK_FORMAT_UNDEFINED, passId);
        EXPECT_EQ(RunOnce(Device(), pass, {kCleared})[0], 0);
    }
}
