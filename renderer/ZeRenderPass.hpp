#pragma once

#include <cstdint>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

class ZeDevice;
struct RenderPassDescription;

// The render pass of one pass of the fixed frame, made from DescribeRenderPass (the pass number
// chooses the variant, RenderPassRules.hpp); the formats are those of the targets the pass's
// framebuffers bind.
// Held through a shared pointer by the renderer; lives across swap-chain re-creation.
class ZeRenderPass
{
public:
    // Raises "ZETORVIN ERROR::Failed to create Render Pass!" when the driver refuses it.
    ZeRenderPass(ZeDevice& device, VkFormat colorFormat, VkFormat depthFormat, uint32_t passId);
    ~ZeRenderPass();
    ZeRenderPass(const ZeRenderPass&) = delete;
    ZeRenderPass& operator=(const ZeRenderPass&) = delete;

    ZeDevice& device;
    VkFormat colorFormat;
    VkFormat depthFormat;
    VkRenderPass renderPass = VK_NULL_HANDLE;

private:
    // One vkCreateRenderPass from the plain description the pass number selects.
    void Create(const RenderPassDescription& description);
};

} // namespace Zetorvin
