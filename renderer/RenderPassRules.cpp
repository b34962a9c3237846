#include "RenderPassRules.hpp"

#include "PassIds.hpp"

namespace Zetorvin
{

namespace
{
VkAttachmentDescription Attachment(VkFormat format, VkAttachmentLoadOp load, VkImageLayout initialLayout,
                                   VkImageLayout finalLayout)
{
    VkAttachmentDescription attachment{};
    attachment.flags = 0;
    attachment.format = format;
    attachment.samples = VK_SAMPLE_COUNT_1_BIT;
    attachment.loadOp = load;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachment.initialLayout = initialLayout;
    attachment.finalLayout = finalLayout;
    return attachment;
}

VkSubpassDependency Dependency(uint32_t src, uint32_t dst, VkPipelineStageFlags srcStage,
                               VkPipelineStageFlags dstStage, VkAccessFlags srcAccess,
                               VkAccessFlags dstAccess, VkDependencyFlags flags)
{
    return VkSubpassDependency{src, dst, srcStage, dstStage, srcAccess, dstAccess, flags};
}

// The main and load variants share their subpass: two colour targets, then depth.
RenderPassDescription TwoTargetsWithDepth(std::vector<VkAttachmentDescription> attachments)
{
    RenderPassDescription pass;
    pass.attachments = std::move(attachments);
    pass.colorReferences = {{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL},
                            {1, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL}};
    pass.depthReference = VkAttachmentReference{2, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    // The depth target is cleared or loaded and written too: its fragment-test stages and
    // accesses belong in the dependency, or the previous frame's depth writes race this one's.
    constexpr VkPipelineStageFlags stages = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                                            VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT |
                                            VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
    pass.dependencies = {Dependency(
        VK_SUBPASS_EXTERNAL, 0, stages, stages,
        VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
        VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT |
            VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
        0)};
    return pass;
}

// The colour and present variants share their subpass: one colour target. They share their
// dependency too, as they must: the UI pass begins on the final post-process's framebuffers,
// which only a compatible render pass may. A colour pass first reads what the pass before wrote
// in its fragment shader (the bloom chain and the final post-process sample the previous
// target), where its submission waits, and its target was last written as a colour target or
// sampled by an earlier pass; the UI pass loads the final image as its colour attachment.
RenderPassDescription OneColorTarget(VkAttachmentDescription attachment)
{
    constexpr VkPipelineStageFlags stages =
        VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    RenderPassDescription pass;
    pass.attachments = {attachment};
    pass.colorReferences = {{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL}};
    pass.dependencies = {Dependency(VK_SUBPASS_EXTERNAL, 0, stages, stages,
                                    VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                                    VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_READ_BIT |
                                        VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                                    0)};
    return pass;
}

} // namespace

RenderPassDescription DescribeMainPass(VkFormat colorFormat, VkFormat depthFormat)
{
    // Everything ends ready to be copied: the copy pass reads all three right after.
    const VkImageLayout out = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    return TwoTargetsWithDepth({
        Attachment(colorFormat, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_IMAGE_LAYOUT_UNDEFINED, out),
        Attachment(colorFormat, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_IMAGE_LAYOUT_UNDEFINED, out),
        Attachment(depthFormat, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_IMAGE_LAYOUT_UNDEFINED, out),
    });
}

RenderPassDescription DescribeLoadPass(VkFormat colorFormat, VkFormat depthFormat)
{
    // The copy pass hands the targets back in attachment layouts; colour ends up sampled.
    const VkImageLayout color = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    const VkImageLayout depth = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    const VkImageLayout sampled = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    return TwoTargetsWithDepth({
        Attachment(colorFormat, VK_ATTACHMENT_LOAD_OP_LOAD, color, sampled),
        Attachment(colorFormat, VK_ATTACHMENT_LOAD_OP_LOAD, color, sampled),
        Attachment(depthFormat, VK_ATTACHMENT_LOAD_OP_LOAD, depth, depth),
    });
}

RenderPassDescription DescribePresentPass(VkFormat colorFormat)
{
    // Draws over what the final post-process left and gives it to presentation.
    return OneColorTarget(Attachment(colorFormat, VK_ATTACHMENT_LOAD_OP_LOAD, SwapChainHandOverLayout,
                                     VK_IMAGE_LAYOUT_PRESENT_SRC_KHR));
}

RenderPassDescription DescribeShadowPass(VkFormat depthFormat)
{
    // Ends in the read-only depth layout in which later passes sample the map.
    RenderPassDescription pass;
    pass.attachments = {Attachment(depthFormat, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_IMAGE_LAYOUT_UNDEFINED,
                                   VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL)};
    pass.depthReference = VkAttachmentReference{0, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    pass.dependencies = {
        Dependency(VK_SUBPASS_EXTERNAL, 0, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                   VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT, VK_ACCESS_SHADER_READ_BIT,
                   VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT, VK_DEPENDENCY_BY_REGION_BIT),
        Dependency(0, VK_SUBPASS_EXTERNAL, VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                   VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                   VK_ACCESS_SHADER_READ_BIT, VK_DEPENDENCY_BY_REGION_BIT),
    };
    return pass;
}

RenderPassDescription DescribeColorPass(VkFormat colorFormat, VkImageLayout finalLayout)
{
    return OneColorTarget(
        Attachment(colorFormat, VK_ATTACHMENT_LOAD_OP_CLEAR, VK_IMAGE_LAYOUT_UNDEFINED, finalLayout));
}

RenderPassVariant ChooseRenderPassVariant(uint32_t passId)
{
    switch (passId)
    {
    case MainPass:
        return RenderPassVariant::Main;
    case SortedPass:
        return RenderPassVariant::Load;
    case ShadowPass:
        return RenderPassVariant::Shadow;
    case UIPass:
        return RenderPassVariant::Present;
    default:
        return RenderPassVariant::Color;
    }
}

VkImageLayout ColorPassFinalLayout(uint32_t passId)
{
    switch (passId)
    {
    case VisibilityPass:
        return VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    case PostProcessPass:
        return SwapChainHandOverLayout;
    default:
        return VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    }
}

} // namespace Zetorvin
