#pragma once

// What each pass's render pass looks like, as plain data: the variant a pass number selects and
// the attachments, subpass references and dependencies of each variant. ZeRenderPass chooses the
// variant and turns its description into one vkCreateRenderPass call.

#include <cstdint>
#include <optional>
#include <vector>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

enum class RenderPassVariant : uint32_t
{
    Main,    // two colour targets and depth, all cleared, all left for the copy pass
    Load,    // continues drawing over the main pass's result
    Color,   // one cleared colour target (bloom chain, visibility, final post-process)
    Present, // draws over the final image and hands it to presentation
    Shadow,  // depth only
};

// Pass numbers outside the frame's table select the colour variant.
RenderPassVariant ChooseRenderPassVariant(uint32_t passId);

// The layout in which the final post-process leaves the swap-chain image for the UI pass. The
// swap-chain images are colour attachments and transfer destinations only, never sampled, so
// they may not pass through SHADER_READ_ONLY_OPTIMAL.
inline constexpr VkImageLayout SwapChainHandOverLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;

// The final layout of a colour-variant pass: the visibility target is read back by a transfer,
// the final post-process hands the swap-chain image to the UI pass, every other target is
// sampled by a later pass.
VkImageLayout ColorPassFinalLayout(uint32_t passId);

// One subpass with the graphics bind point; no input, resolve or preserve attachments.
struct RenderPassDescription
{
    std::vector<VkAttachmentDescription> attachments;
    std::vector<VkAttachmentReference> colorReferences;
    std::optional<VkAttachmentReference> depthReference;
    std::vector<VkSubpassDependency> dependencies;
};

// The description of each variant, from which ZeRenderPass makes the pass; a variant ignores
// the format it has no attachment for.
RenderPassDescription DescribeMainPass(VkFormat colorFormat, VkFormat depthFormat);
RenderPassDescription DescribeLoadPass(VkFormat colorFormat, VkFormat depthFormat);
// Ending in the given layout (ColorPassFinalLayout chooses it for each colour-variant pass).
RenderPassDescription DescribeColorPass(VkFormat colorFormat, VkImageLayout finalLayout);
RenderPassDescription DescribePresentPass(VkFormat colorFormat);
RenderPassDescription DescribeShadowPass(VkFormat depthFormat);

} // namespace Zetorvin
