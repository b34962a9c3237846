#pragma once

// Small raw Vulkan objects for material tests: solid-colour images to sample, a one-target
// render pass to draw into, and reading a target back. They stand in for nothing of the engine;
// they only give a material something to bind and somewhere to draw.

#include "ZeDevice.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include <vulkan/vulkan.h>

namespace ZetorvinTest
{

// An image with memory, view and sampler. Sampled images are filled with one colour and left in
// SHADER_READ_ONLY_OPTIMAL; targets are colour attachments that can be copied from.
struct TestImage
{
    TestImage(Zetorvin::ZeDevice& device, VkFormat format, VkExtent2D extent, VkImageUsageFlags usage);
    ~TestImage();
    TestImage(const TestImage&) = delete;
    TestImage& operator=(const TestImage&) = delete;

    // Clears the whole image to `color` and leaves it readable by fragment shaders.
    void FillForSampling(const std::array<float, 4>& color);
    VkDescriptorImageInfo Descriptor() const
    {
        return {sampler, view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    }
    // Tightly packed texels of an image in TRANSFER_SRC_OPTIMAL (4 bytes per texel).
    std::vector<uint8_t> ReadBack() const;

    Zetorvin::ZeDevice& device;
    VkFormat format;
    VkExtent2D extent;
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
};

// A render pass with one cleared colour attachment that ends in TRANSFER_SRC_OPTIMAL, and one
// framebuffer on a target image.
struct TestPass
{
    TestPass(Zetorvin::ZeDevice& device, TestImage& target);
    ~TestPass();
    TestPass(const TestPass&) = delete;
    TestPass& operator=(const TestPass&) = delete;

    // Begins the pass (cleared to black) with viewport and scissor over the whole target.
    void Begin(VkCommandBuffer commandBuffer) const;

    Zetorvin::ZeDevice& device;
    TestImage& target;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
};

// Sets viewport and scissor over a whole extent.
void SetViewportAndScissor(VkCommandBuffer commandBuffer, VkExtent2D extent);

} // namespace ZetorvinTest
