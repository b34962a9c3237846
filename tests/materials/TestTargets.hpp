#pragma once

// What material tests draw with besides the material: colour render targets of the engine's own
// texture kind, filled with one colour to be sampled, and a one-target render pass to draw into.

#include "ZeDevice.hpp"
#include "ZeTexture.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>

#include <vulkan/vulkan.h>

namespace ZetorvinTest
{

// A colour render target (sampled, copyable, drawable), left in SHADER_READ_ONLY_OPTIMAL.
std::unique_ptr<Zetorvin::ZeTexture> MakeColorTarget(Zetorvin::ZeDevice& device, VkFormat format,
                                                     VkExtent2D extent);

// Clears the whole texture to `color`; it stays in SHADER_READ_ONLY_OPTIMAL.
void FillTexture(Zetorvin::ZeDevice& device, const Zetorvin::ZeTexture& texture,
                 const std::array<float, 4>& color);

// The sampling descriptor of a texture, as an attachment binding holds it.
inline Zetorvin::DescriptorInfo SampledDescriptor(const Zetorvin::ZeTexture& texture)
{
    return Zetorvin::DescriptorInfo{
        .image = {texture.handles.sampler, texture.handles.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL}};
}

// A render pass with cleared colour attachments that end readable by shaders (and so by
// TextureReadback's ReadBack), with one framebuffer on targets of one extent.
struct TestPass
{
    TestPass(Zetorvin::ZeDevice& device, const Zetorvin::ZeTexture& target);
    TestPass(Zetorvin::ZeDevice& device, std::initializer_list<const Zetorvin::ZeTexture*> targets);
    ~TestPass();
    TestPass(const TestPass&) = delete;
    TestPass& operator=(const TestPass&) = delete;

    // Begins the pass (cleared to black) with viewport and scissor over the whole target.
    void Begin(VkCommandBuffer commandBuffer) const;

    Zetorvin::ZeDevice& device;
    VkExtent2D extent;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    uint32_t attachmentCount = 0;
};

// Sets viewport and scissor over a whole extent.
void SetViewportAndScissor(VkCommandBuffer commandBuffer, VkExtent2D extent);

} // namespace ZetorvinTest
