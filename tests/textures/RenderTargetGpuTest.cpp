/*
 * Checks on a Vulkan device that render targets come out with the right handles, mip count,
 * staging buffer and starting contents, and that a texture can wrap an image it does not own.
 * Description builds the request, the library creates the target, and ReadBack fetches one mip
 * level as bytes to compare with a known pattern. Colour targets must start as all ones and depth
 * targets as 1.0. Each test makes its own targets, so the tests can run in any order.
 */
#include "GpuFixture.hpp"
#include "TextureReadback.hpp"

#include "ZeTexture.hpp"

#include <algorithm>
#include <bit>

using namespace Zetorvin;
using ZetorvinTest::GpuTest;
using ZetorvinTest::ReadBack;

namespace
{
// Filtering and addressing are fixed here. mipLevels and keepStaging are left as RenderTargetInfo
// defines them, so a test that needs other values sets them on the returned copy.
RenderTargetInfo Description(std::string label, uint32_t kind, uint32_t format, uint32_t width,
                             uint32_t height, uint32_t channels = 4)
{
    RenderTargetInfo description;
    description.width = width;
    description.height = height;
    description.channels = channels;
    description.info = TextureInfo{
        std::move(label), kind, VK_FILTER_NEAREST, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, format, 0};
    return description;
}

bool AllBytes(const std::vector<uint8_t>& bytes, uint8_t value)
{
    return std::all_of(bytes.begin(), bytes.end(), [&](uint8_t b) { return b == value; });
}
} // namespace

class RenderTargets : public GpuTest
{
};

TEST_F(RenderTargets, ColourTargetStartsAsAllOnesWithOneLevelAndNoStaging)
{
    auto target =
        CreateRenderTargetTexture(Device(), Description("Main", 7, VK_FORMAT_R8G8B8A8_SRGB, 96, 54));
    EXPECT_NE(target->handles.image, VK_NULL_HANDLE);
    EXPECT_NE(target->handles.memory, VK_NULL_HANDLE);
    EXPECT_NE(target->handles.view, VK_NULL_HANDLE);
    EXPECT_NE(target->handles.sampler, VK_NULL_HANDLE);
    EXPECT_TRUE(target->handles.mipViews.empty());
    EXPECT_EQ(target->handles.staging, nullptr);
    EXPECT_FALSE(target->imageNotOwned);
    EXPECT_EQ(target->details.mipLevels, 1u);
    EXPECT_EQ(target->details.info.name, "Main");
    EXPECT_TRUE(AllBytes(ReadBack(Device(), *target, 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4), 0xFF));
}

TEST_F(RenderTargets, ReadBackTargetKeepsItsMappedStagingBuffer)
{
    RenderTargetInfo description = Description("Visibility", 7, VK_FORMAT_R8G8B8A8_UNORM, 120, 67);
    description.keepStaging = true;
    auto target = CreateRenderTargetTexture(Device(), description);
    ASSERT_NE(target->handles.staging, nullptr);
    const ZeBuffer& staging = *target->handles.staging;
    EXPECT_NE(staging.mapped, nullptr);
    // Rows are tightly packed: 120 x 67 texels of 4 bytes make 32160 bytes.
    EXPECT_EQ(staging.bufferSize, 120u * 67u * 4u);
    EXPECT_EQ(staging.usageFlags, static_cast<VkBufferUsageFlags>(VK_BUFFER_USAGE_TRANSFER_SRC_BIT |
                                                                  VK_BUFFER_USAGE_TRANSFER_DST_BIT));
    // Index 8039 is the last texel, bytes 32156 to 32159, so the fill must have reached the very
    // end of the buffer.
    EXPECT_EQ(static_cast<const uint32_t*>(staging.mapped)[120 * 67 - 1], 0xFFFFFFFFu);
}

TEST_F(RenderTargets, GivenMipCountGetsItsChainGeneratedDownToOneTexel)
{
    RenderTargetInfo description = Description("Copy", 7, VK_FORMAT_R8G8B8A8_SRGB, 1920, 1080);
    // floor(log2(1920)) + 1 = 11, so level 10 is the last: 1920 >> 10 and 1080 >> 10 are both 1.
    description.mipLevels = 11;
    auto target = CreateRenderTargetTexture(Device(), description);
    EXPECT_EQ(target->details.mipLevels, 11u);
    EXPECT_TRUE(target->handles.mipViews.empty()) << "single-level views come only with generateMips";
    // Every level was blitted from the all-ones base and left readable.
    for (uint32_t level : {1u, 5u, 10u})
        EXPECT_TRUE(AllBytes(ReadBack(Device(), *target, level, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4), 0xFF))
            << "level " << level;
}

// Every depth format a target may be made in (the shadow map's, and each the swap chain's depth
// choice can return) starts at the far plane, 1.0: never a NaN, never a raw bit pattern.
TEST_F(RenderTargets, DepthTargetsUseTheDepthAspectAndStartAtTheFarPlane)
{
    struct Case
    {
        VkFormat format;
        uint32_t bytesPerTexel; // of the depth aspect as a copy lays it out
    };
    // A buffer copy moves one aspect at a time, so the stencil byte of D32_SFLOAT_S8_UINT is not
    // in the data and its depth takes 4 bytes, not 5.
    for (const Case& c : {Case{VK_FORMAT_D16_UNORM, 2}, Case{VK_FORMAT_D32_SFLOAT, 4},
                          Case{VK_FORMAT_D32_SFLOAT_S8_UINT, 4}, Case{VK_FORMAT_D24_UNORM_S8_UINT, 4}})
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        VkFormatProperties properties{};
        vkGetPhysicalDeviceFormatProperties(Device().physicalDevice, c.format, &properties);
        // Vulkan does not oblige a device to support all of these as attachments, so an
        // unsupported format is passed over without failing the test.
        if (!(properties.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT))
            continue;
        auto depth = CreateRenderTargetTexture(Device(), Description("DepthBuffer", 2, c.format, 64, 32, 1));
        const bool combined =
            c.format == VK_FORMAT_D32_SFLOAT_S8_UINT || c.format == VK_FORMAT_D24_UNORM_S8_UINT;
        EXPECT_EQ(depth->handles.attachmentView != VK_NULL_HANDLE, combined)
            << "a combined format's framebuffers bind both aspects, its samplers depth alone";
        const std::vector<uint8_t> bytes =
            ReadBack(Device(), *depth, 0, 0, VK_IMAGE_ASPECT_DEPTH_BIT, c.bytesPerTexel);
        for (size_t i = 0; i < bytes.size(); i += c.bytesPerTexel)
        {
            // Zeroed for each texel because D16 copies only 2 of the 4 bytes; on a little-endian
            // host they land in the low half, so full depth reads 0x0000FFFF.
            uint32_t raw = 0;
            std::memcpy(&raw, &bytes[i], c.bytesPerTexel);
            switch (c.format)
            {
            case VK_FORMAT_D16_UNORM:
                ASSERT_EQ(raw, 0xFFFFu) << "texel " << i / c.bytesPerTexel;
                break;
            case VK_FORMAT_D24_UNORM_S8_UINT: // 24 bits of depth, the top byte undefined
                ASSERT_EQ(raw & 0xFFFFFFu, 0xFFFFFFu) << "texel " << i / c.bytesPerTexel;
                break;
            default:
                // Both float formats store 1.0 as 0x3F800000. A fill of all ones would be a NaN
                // here, which equals nothing and so fails.
                ASSERT_EQ(std::bit_cast<float>(raw), 1.0f) << "texel " << i / c.bytesPerTexel;
            }
        }
    }
}

TEST_F(RenderTargets, TwoFromOneDescriptionAreIndependent)
{
    auto targets =
        CreateRenderTargetTextures(Device(), Description("Copy", 7, VK_FORMAT_R8G8B8A8_SRGB, 32, 32), 2);
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_NE(targets[0]->handles.image, targets[1]->handles.image);
    EXPECT_NE(targets[0]->handles.memory, targets[1]->handles.memory);
    EXPECT_NE(targets[0]->handles.view, targets[1]->handles.view);
    EXPECT_NE(targets[0]->handles.sampler, targets[1]->handles.sampler);

    // Clear the first; the second keeps its all-ones content.
    VkCommandBuffer commands = Device().BeginSingleTimeCommands();
    const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    const VkImage first = targets[0]->handles.image;
    // A clear needs the image in a layout fit for transfers, and the target rests in the
    // shader-read layout after creation.
    ZetorvinTest::Barrier(commands, first, range, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                          VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    const VkClearColorValue black{};
    vkCmdClearColorImage(commands, first, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &black, 1, &range);
    // Puts the image back in the layout it had before the clear, naming the transfer stage because
    // the clear ran there. ReadBack is given no layout, so it must find both targets in the same
    // one.
    ZetorvinTest::Barrier(commands, first, range, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                          VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_PIPELINE_STAGE_TRANSFER_BIT);
    Device().EndSingleTimeCommands(commands, GraphicsQueueKind);

    EXPECT_TRUE(AllBytes(ReadBack(Device(), *targets[0], 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4), 0x00));
    EXPECT_TRUE(AllBytes(ReadBack(Device(), *targets[1], 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4), 0xFF));

    // A count of zero or below gives an empty list; -3 must not turn into a huge unsigned count.
    EXPECT_TRUE(CreateRenderTargetTextures(Device(), Description("Copy", 7, 43, 8, 8), 0).empty());
    EXPECT_TRUE(CreateRenderTargetTextures(Device(), Description("Copy", 7, 43, 8, 8), -3).empty());
}

TEST_F(RenderTargets, WrappedImageGetsItsOwnViewAndSamplerAndOutlivesItsTexture)
{
    // A stand-in for a swap-chain image: made and destroyed here, never by the texture.
    VkImageCreateInfo imageInfo{};
    imageInfo.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
    imageInfo.imageType = VK_IMAGE_TYPE_2D;
    imageInfo.format = VK_FORMAT_B8G8R8A8_SRGB;
    imageInfo.extent = {64, 48, 1};
    imageInfo.mipLevels = 1;
    imageInfo.arrayLayers = 1;
    imageInfo.samples = VK_SAMPLE_COUNT_1_BIT;
    imageInfo.tiling = VK_IMAGE_TILING_OPTIMAL;
    imageInfo.usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    VkImage foreign = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateImage(Device().device, &imageInfo, nullptr, &foreign), VK_SUCCESS);
    VkMemoryRequirements requirements{};
    vkGetImageMemoryRequirements(Device().device, foreign, &requirements);
    VkMemoryAllocateInfo alloc{};
    alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
    alloc.allocationSize = requirements.size;
    alloc.memoryTypeIndex =
        Device().FindMemoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    VkDeviceMemory memory = VK_NULL_HANDLE;
    ASSERT_EQ(vkAllocateMemory(Device().device, &alloc, nullptr, &memory), VK_SUCCESS);
    // Vulkan requires memory to be bound to the image before a view of it is created, and each
    // wrapper below gets such a view.
    vkBindImageMemory(Device().device, foreign, memory, 0);

    // The second round wraps the same image after the first wrapper's destructor has run, so a
    // wrapper that destroyed the image would leave the second with a dead handle.
    for (int round = 0; round < 2; ++round)
    {
        ZeTexture::Builder builder(Device(), Description("PostProcess", 8, VK_FORMAT_B8G8R8A8_SRGB, 64, 48));
        // The image, the ownership flag and the usage must be set before ZeTexture is constructed,
        // since it gets them through the builder.
        builder.handles.image = foreign;
        builder.imageNotOwned = true;
        builder.SetUsageByType();
        ZeTexture wrapped(Device(), builder);
        EXPECT_TRUE(wrapped.imageNotOwned);
        EXPECT_EQ(wrapped.handles.image, foreign);
        EXPECT_EQ(wrapped.handles.memory, VK_NULL_HANDLE);
        EXPECT_NE(wrapped.handles.view, VK_NULL_HANDLE);
        EXPECT_NE(wrapped.handles.sampler, VK_NULL_HANDLE);
        EXPECT_EQ(builder.handles.view, VK_NULL_HANDLE) << "the builder keeps nothing the texture owns";
    }
    // Both wrappers are gone; the image is still ours to destroy (the layer would report a
    // destroyed handle here).
    vkDestroyImage(Device().device, foreign, nullptr);
    vkFreeMemory(Device().device, memory, nullptr);
}
