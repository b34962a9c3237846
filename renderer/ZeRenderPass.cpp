/*
 * Creates one single-subpass Vulkan render pass, in a variant chosen from a pass id. The
 * constructor maps the id to a variant and obtains a matching description of attachments,
 * references and dependencies, which Create translates into the Vulkan structures. The resulting
 * handle belongs to the object and is destroyed with it.
 */
#include "ZeRenderPass.hpp"

#include "RenderPassRules.hpp"
#include "ZeDevice.hpp"

#include <stdexcept>

namespace Zetorvin
{

ZeRenderPass::ZeRenderPass(ZeDevice& device, VkFormat colorFormat, VkFormat depthFormat, uint32_t passId)
    : device(device), colorFormat(colorFormat), depthFormat(depthFormat)
{
    switch (ChooseRenderPassVariant(passId))
    {
    case RenderPassVariant::Main:
        CreateMainPass();
        break;
    case RenderPassVariant::Load:
        CreateLoadPass();
        break;
    case RenderPassVariant::Color:
        // The id is used a second time here: colour passes share one description but differ in the
        // layout their image is left in.
        CreateColorPass(ColorPassFinalLayout(passId));
        break;
    case RenderPassVariant::Present:
        CreatePresentPass();
        break;
    case RenderPassVariant::Shadow:
        // A shadow pass is described by its depth format alone; colorFormat plays no part.
        Create(DescribeShadowPass(depthFormat));
        break;
    }
}

ZeRenderPass::~ZeRenderPass()
{
    vkDestroyRenderPass(device.device, renderPass, nullptr);
}

void ZeRenderPass::CreateMainPass()
{
    Create(DescribeMainPass(colorFormat, depthFormat));
}

void ZeRenderPass::CreateLoadPass()
{
    Create(DescribeLoadPass(colorFormat, depthFormat));
}

void ZeRenderPass::CreateColorPass(VkImageLayout finalLayout)
{
    Create(DescribeColorPass(colorFormat, finalLayout));
}

void ZeRenderPass::CreatePresentPass()
{
    Create(DescribePresentPass(colorFormat));
}

void ZeRenderPass::Create(const RenderPassDescription& description)
{
    VkSubpassDescription subpass{};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = static_cast<uint32_t>(description.colorReferences.size());
    subpass.pColorAttachments = description.colorReferences.data();
    // A null pointer tells Vulkan that the subpass has no depth attachment. Otherwise the address
    // points into description, which outlives the create call below.
    subpass.pDepthStencilAttachment = description.depthReference ? &*description.depthReference : nullptr;

    VkRenderPassCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = static_cast<uint32_t>(description.attachments.size());
    info.pAttachments = description.attachments.data();
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    info.dependencyCount = static_cast<uint32_t>(description.dependencies.size());
    info.pDependencies = description.dependencies.data();
    // Throwing needs no cleanup, as the render pass is the one Vulkan object this class makes.
    if (vkCreateRenderPass(device.device, &info, nullptr, &renderPass) != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR::Failed to create Render Pass!");
}

} // namespace Zetorvin
