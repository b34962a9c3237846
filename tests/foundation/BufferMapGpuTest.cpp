// A map that the driver refuses: the buffer raises instead of leaving its owner a null pointer
// to write through. The refusal comes from the test's stand-in for the loader's vkMapMemory, so
// the device itself is never used wrongly.
#include "ExpectThrowMessage.hpp"
#include "GpuFixture.hpp"
#include "VulkanSpy.hpp"

#include "ZeBuffer.hpp"

#include <cstring>

using namespace Zetorvin;
using ZetorvinTest::ExpectThrowMessage;
namespace VulkanSpy = ZetorvinTest::VulkanSpy;

class BufferMap : public ZetorvinTest::GpuTest
{
protected:
    void TearDown() override
    {
        VulkanSpy::FailMaps(VK_SUCCESS);
        GpuTest::TearDown();
    }
};

TEST_F(BufferMap, AFailedMapRaisesAndLeavesTheBufferUnmapped)
{
    ZeBuffer buffer(Device(), 256, 1, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    for (const VkResult refusal : {VK_ERROR_MEMORY_MAP_FAILED, VK_ERROR_OUT_OF_HOST_MEMORY})
    {
        VulkanSpy::FailMaps(refusal);
        ExpectThrowMessage([&] { buffer.Map(); }, "ZETORVIN ERROR::Failed to map buffer memory!");
        EXPECT_EQ(buffer.mapped, nullptr);
    }

    // Once the driver maps again, so does the buffer.
    VulkanSpy::FailMaps(VK_SUCCESS);
    buffer.Map();
    ASSERT_NE(buffer.mapped, nullptr);
    std::memset(buffer.mapped, 0xAB, 256);

    // A uniform set is mapped as it is made: a refused map leaves no set.
    UniformSet set;
    VulkanSpy::FailMaps(VK_ERROR_MEMORY_MAP_FAILED);
    ExpectThrowMessage([&] { CreateUniformBuffers(set, Device(), 64); },
                       "ZETORVIN ERROR::Failed to map buffer memory!");
    VulkanSpy::FailMaps(VK_SUCCESS);
    for (const std::shared_ptr<ZeBuffer>& entry : set)
        EXPECT_TRUE(entry == nullptr || entry->mapped != nullptr);
}
