#pragma once

#include <cstdint>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

class ZeDevice;
struct RenderPassDescription;

// The render pass of one pass of the fixed frame. The pass number chooses the variant
// (RenderPassRules.hpp), whose member below makes the pass from the variant's description; the
// formats are those of the targets the pass's framebuffers bind.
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
    // The four variants with colour targets; the depth-only shadow pass is made by the
    // constructor itself.
    void CreateMainPass();
    void CreateLoadPass();
    void CreateColorPass(VkImageLayout finalLayout);
    void CreatePresentPass();
    // One vkCreateRenderPass from a plain description.
    void Create(const RenderPassDescription& description);
};

} // namespace Zetorvin
