/*
 * Drives a real Vulkan device through its queue, memory type, one-time command, layout transition
 * and mip generation helpers, and checks the results. The DeviceContext tests take their device
 * from the GpuTest fixture through Device(). TestImage lends them a device-local image and
 * HostBuffer a mapped buffer to fill it from or read it back into; both release their objects at
 * the end of the scope and must not outlive the device. Buffer contents are compared only after
 * EndSingleTimeCommands has returned. The ValidationSetUp tests make contexts of their own and are
 * skipped unless the environment asks for the validation layer.
 */
#include "ExpectThrowMessage.hpp"
#include "GpuFixture.hpp"

#include "ZeBuffer.hpp"

#include <cstring>
#include <stdexcept>

using namespace Zetorvin;
using ZetorvinTest::ExpectThrowMessage;
using ZetorvinTest::GpuTest;

namespace
{
// A colour image with its own memory, for checking transitions and mip generation.
struct TestImage
{
    // Size, alignment and permitted memory types are known only once the image exists, so the
    // order is create, query, allocate, bind. The checks are EXPECT because the ASSERT macros
    // return from the function, which does not compile in a constructor.
    TestImage(ZeDevice& device, uint32_t width, uint32_t height, uint32_t levels) : device(device)
    {
        VkImageCreateInfo info{};
        info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
        info.imageType = VK_IMAGE_TYPE_2D;
        info.format = VK_FORMAT_R8G8B8A8_UNORM;
        info.extent = {width, height, 1};
        info.mipLevels = levels;
        info.arrayLayers = 1;
        info.samples = VK_SAMPLE_COUNT_1_BIT;
        info.tiling = VK_IMAGE_TILING_OPTIMAL;
        // The transfer bits cover the upload, the blits between levels and the readback. The
        // sampled bit is needed because the tests move the image to the shader-read layout, which
        // Vulkan permits only for images with a fitting usage.
        info.usage =
            VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
        info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
        EXPECT_EQ(vkCreateImage(device.device, &info, nullptr, &image), VK_SUCCESS);
        VkMemoryRequirements requirements{};
        vkGetImageMemoryRequirements(device.device, image, &requirements);
        VkMemoryAllocateInfo alloc{};
        alloc.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
        // The driver may ask for more than width x height x 4 bytes, so its own figure is used.
        alloc.allocationSize = requirements.size;
        alloc.memoryTypeIndex =
            device.FindMemoryType(requirements.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
        EXPECT_EQ(vkAllocateMemory(device.device, &alloc, nullptr, &memory), VK_SUCCESS);
        vkBindImageMemory(device.device, image, memory, 0);
    }
    // The commands that use the image must have finished by now. Both calls accept a null handle,
    // so an object that was never made needs no check.
    ~TestImage()
    {
        vkDestroyImage(device.device, image, nullptr);
        vkFreeMemory(device.device, memory, nullptr);
    }
    ZeDevice& device;
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
};

// Returns the buffer already mapped, so callers go straight to its mapped pointer. Coherent memory
// needs no explicit flush or invalidate around those accesses.
std::unique_ptr<ZeBuffer> HostBuffer(ZeDevice& device, VkDeviceSize size)
{
    auto buffer = std::make_unique<ZeBuffer>(
        device, size, 1, VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT,
        VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    buffer->Map();
    return buffer;
}
} // namespace

class DeviceContext : public GpuTest
{
};

TEST_F(DeviceContext, PicksLavapipeWithOneSharedQueue)
{
    // Lavapipe reports itself under the name of its rasterizer, llvmpipe.
    EXPECT_NE(std::string(Device().properties.deviceName).find("llvmpipe"), std::string::npos);
    // Vulkan guarantees only 128 bytes of push constants, so a larger block depends on the device
    // and has to be checked.
    EXPECT_GE(Device().properties.limits.maxPushConstantsSize, 176u);
    const QueueFamilyIndices indices = Device().FindQueueFamilies(Device().physicalDevice);
    ASSERT_TRUE(indices.IsComplete());
    EXPECT_EQ(indices.graphicsFamily, indices.presentFamily);
    EXPECT_EQ(Device().presentQueue, Device().graphicsQueue);
    EXPECT_EQ(Device().computeQueue, Device().graphicsQueue);
    EXPECT_EQ(Device().thirdQueue, VK_NULL_HANDLE);
    EXPECT_FALSE(Device().enableValidation);
    EXPECT_EQ(Device().debugMessenger, VK_NULL_HANDLE);

    const SwapChainSupportDetails support = Device().QuerySwapChainSupport(Device().physicalDevice);
    EXPECT_FALSE(support.formats.empty());
    EXPECT_FALSE(support.presentModes.empty());
}

TEST_F(DeviceContext, FindsMemoryTypesAndRefusesImpossibleOnes)
{
    // A filter of all ones admits every memory type, which leaves the choice to the property flags
    // alone.
    const uint32_t hostType = Device().FindMemoryType(~0u, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                                                               VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    VkPhysicalDeviceMemoryProperties memory{};
    vkGetPhysicalDeviceMemoryProperties(Device().physicalDevice, &memory);
    ASSERT_LT(hostType, memory.memoryTypeCount);
    EXPECT_TRUE(memory.memoryTypes[hostType].propertyFlags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT);
    // No property is wanted, so any type would match; the empty filter alone causes the refusal.
    ExpectThrowMessage([&] { Device().FindMemoryType(0, 0); },
                       "ZETORVIN ERROR::Failed to find suitable Memory Type!");
}

TEST_F(DeviceContext, OneTimeCommandsRunToCompletionOnBothQueueKinds)
{
    auto buffer = HostBuffer(Device(), 256);
    for (uint32_t kind : {1u, 2u})
    {
        // The kind is part of the pattern, 0xA5A50001 and then 0xA5A50002, so the second round
        // cannot pass on what the first one left in the buffer.
        const uint32_t pattern = 0xA5A50000u + kind;
        VkCommandBuffer commands = Device().BeginSingleTimeCommands();
        vkCmdFillBuffer(commands, buffer->buffer, 0, 256, pattern);
        Device().EndSingleTimeCommands(commands, kind);
        // The 256 bytes are 64 words, so words 0 and 63 show that the fill reached both ends.
        // Reading here relies on EndSingleTimeCommands returning only after the GPU is done.
        const auto* words = static_cast<const uint32_t*>(buffer->mapped);
        EXPECT_EQ(words[0], pattern);
        EXPECT_EQ(words[63], pattern);
    }
}

TEST_F(DeviceContext, RefusesQueueKindsOtherThanGraphicsAndCompute)
{
    // Kinds 1 and 2 are the accepted ones, so 0 and 3 are their nearest neighbours on either side.
    for (uint32_t kind : {0u, 3u, 4u})
    {
        VkCommandBuffer commands = Device().BeginSingleTimeCommands();
        ExpectThrowMessage([&] { Device().EndSingleTimeCommands(commands, kind); },
                           "ZETORVIN ERROR::Invalid Queue!");
    }
}

TEST_F(DeviceContext, RefusesUnsupportedLayoutTransitionWithInvalidArgument)
{
    TestImage image(Device(), 4, 4, 1);
    // A supported transition first puts the image really into the shader-read layout. The calls
    // below then name its true old layout, and only the pair of layouts can be the reason for the
    // refusal.
    Device().TransitionImageLayout(image.image, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_LAYOUT_UNDEFINED,
                                   VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, 1);
    EXPECT_THROW(Device().TransitionImageLayout(image.image, VK_FORMAT_R8G8B8A8_UNORM,
                                                VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                                VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1),
                 std::invalid_argument);
    // The same call again, this time for the message; the check above covers the exception type.
    ExpectThrowMessage(
        [&]
        {
            Device().TransitionImageLayout(image.image, VK_FORMAT_R8G8B8A8_UNORM,
                                           VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1);
        },
        "ZETORVIN ERROR::Unsupported Layout Transition!");
}

// A 1 x 8 column of grey levels: each generated level averages pairs of the level above.
TEST_F(DeviceContext, GeneratesTheMipChainOfATallImage)
{
    // A side of 8 halves as 8, 4, 2, 1, which makes four levels.
    constexpr uint32_t levels = 4;
    TestImage image(Device(), 1, 8, levels);
    auto staging = HostBuffer(Device(), 8 * 4);
    const uint8_t greys[8] = {0, 16, 32, 48, 64, 80, 96, 112};
    auto* texels = static_cast<uint8_t*>(staging->mapped);
    // All four channels of a texel get the same grey, so the checks below need only its first
    // byte.
    for (int row = 0; row < 8; ++row)
        std::memset(texels + row * 4, greys[row], 4);

    Device().TransitionImageLayout(image.image, VK_FORMAT_R8G8B8A8_UNORM, VK_IMAGE_LAYOUT_UNDEFINED,
                                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1);
    VkCommandBuffer commands = Device().BeginSingleTimeCommands();
    VkBufferImageCopy region{};
    // Only level 0 is uploaded; the other levels must get their contents from GenerateMipmaps.
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {1, 8, 1};
    vkCmdCopyBufferToImage(commands, staging->buffer, image.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                           &region);
    Device().EndSingleTimeCommands(commands, 1);

    Device().GenerateMipmaps(image.image, VK_FORMAT_R8G8B8A8_UNORM, 1, 8, levels);

    // Read every level back: levels 1..3 are 1x4, 1x2, 1x1.
    auto readback = HostBuffer(Device(), 64);
    commands = Device().BeginSingleTimeCommands();
    // GenerateMipmaps leaves all levels in the shader-read layout, which the old layout here must
    // match for the contents to be kept. One barrier moves the four levels together, before the
    // first copy reads them.
    VkImageMemoryBarrier toSource{};
    toSource.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    toSource.srcAccessMask = VK_ACCESS_SHADER_READ_BIT;
    toSource.dstAccessMask = VK_ACCESS_TRANSFER_READ_BIT;
    toSource.oldLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    toSource.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    toSource.srcQueueFamilyIndex = toSource.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    toSource.image = image.image;
    toSource.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, levels, 0, 1};
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0,
                         0, nullptr, 0, nullptr, 1, &toSource);
    const uint32_t heights[levels] = {8, 4, 2, 1};
    // Levels are packed one after another at 4 bytes a texel: 8 texels end at 32, 4 more at 48, 2
    // more at 56 and the last at 60, within the 64 bytes of the buffer.
    const VkDeviceSize offsets[levels] = {0, 32, 48, 56};
    for (uint32_t level = 0; level < levels; ++level)
    {
        VkBufferImageCopy copy{};
        copy.bufferOffset = offsets[level];
        copy.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, level, 0, 1};
        copy.imageExtent = {1, heights[level], 1};
        vkCmdCopyImageToBuffer(commands, image.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, readback->buffer,
                               1, &copy);
    }
    Device().EndSingleTimeCommands(commands, 1);

    const auto* out = static_cast<const uint8_t*>(readback->mapped);
    // Level 0 was only copied, never filtered, so it must return exactly.
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(out[row * 4], greys[row]);
    // Pairs of level 0 averaged: (0 + 16) / 2 = 8, (32 + 48) / 2 = 40, and so on. The tolerance of
    // 1 allows for rounding in the blit's filter.
    const int level1[4] = {8, 40, 72, 104};
    for (int row = 0; row < 4; ++row)
        EXPECT_NEAR(out[32 + row * 4], level1[row], 1) << "level 1 row " << row;
    // Level 2 averages level 1: (8 + 40) / 2 = 24 and (72 + 104) / 2 = 88. Level 3 then gives (24
    // + 88) / 2 = 56.
    EXPECT_NEAR(out[48], 24, 1);
    EXPECT_NEAR(out[52], 88, 1);
    EXPECT_NEAR(out[56], 56, 1);
}

TEST_F(DeviceContext, RefusesAMipChainWithoutLevels)
{
    // The image is an ordinary one with a single level; only the count of 0 passed below is at
    // fault.
    TestImage image(Device(), 4, 4, 1);
    EXPECT_THROW(Device().GenerateMipmaps(image.image, VK_FORMAT_R8G8B8A8_UNORM, 4, 4, 0),
                 std::invalid_argument);
}

// The layer must really be watching: a deliberately invalid call lands in its log.
namespace
{
// A buffer of size 0, which the layer reports as VUID-VkBufferCreateInfo-size-00912.
void CreateAnEmptyBuffer(const ZeDevice& device)
{
    VkBufferCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
    info.size = 0; // invalid
    info.usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
    VkBuffer buffer = VK_NULL_HANDLE;
    vkCreateBuffer(device.device, &info, nullptr, &buffer);
    // The driver may hand out a buffer in spite of the report. Left alive, it would draw a second
    // report when the device is destroyed.
    if (buffer)
        vkDestroyBuffer(device.device, buffer, nullptr);
}
} // namespace

TEST(ValidationSetUp, LayerReportsADeliberateError)
{
    if (!ZetorvinTest::ValidationLayerRequested())
        GTEST_SKIP() << "validation layer not requested by the environment";
    ZetorvinTest::TestContext context;
    // Takes whatever making the context has logged, so that the next call returns only what the
    // empty buffer caused.
    ZetorvinTest::TakeNewValidationMessages();
    CreateAnEmptyBuffer(*context.device);
    EXPECT_NE(ZetorvinTest::TakeNewValidationMessages().find("VUID-VkBufferCreateInfo-size"),
              std::string::npos);
}

// The layer starts its log afresh at every instance it makes: a report of one device must still
// reach the test after a second device (or a second run of the demo) has been made.
TEST(ValidationSetUp, AReportSurvivesTheNextInstance)
{
    if (!ZetorvinTest::ValidationLayerRequested())
        GTEST_SKIP() << "validation layer not requested by the environment";
    ZetorvinTest::TakeNewValidationMessages();
    {
        // The inner scope destroys the first context before the second is made. Its report is
        // deliberately not taken in between, since the test is about finding it afterwards.
        const ZetorvinTest::TestContext first;
        CreateAnEmptyBuffer(*first.device);
    }
    const ZetorvinTest::TestContext second;
    EXPECT_NE(ZetorvinTest::TakeNewValidationMessages().find("VUID-VkBufferCreateInfo-size"),
              std::string::npos);
}
