/*
 * Checks GPU buffers from creation to their use in descriptor sets. Uniform sets hold one mapped
 * buffer per frame index; MakeUniformBindingInfo turns such a set into one buffer info per frame,
 * and a descriptor writer records a write from an info before Build allocates the set. The writes
 * keep pointers to those infos, so the binding has to outlive the writers' use of them. Refused
 * input is expected to throw std::runtime_error.
 */
#include "GpuFixture.hpp"

#include "BindingInfo.hpp"
#include "ZeBuffer.hpp"
#include "ZeDescriptorPool.hpp"
#include "ZeDescriptorSetLayout.hpp"
#include "ZeDescriptorWriter.hpp"

#include <cstring>

using namespace Zetorvin;
using ZetorvinTest::GpuTest;

class Buffers : public GpuTest
{
};

TEST_F(Buffers, SizeIsTheSixtyFourBitProductAndMemoryIsBound)
{
    ZeBuffer particles(Device(), 48, 4096, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT,
                       VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    // 48 bytes times 4096 elements is 196608.
    EXPECT_EQ(particles.bufferSize, 196608u);
    EXPECT_EQ(particles.alignmentSize, 48u);
    // Device-local memory was asked for without host visibility, so there is no CPU pointer.
    EXPECT_EQ(particles.mapped, nullptr);
    EXPECT_NE(particles.buffer, VK_NULL_HANDLE);
    EXPECT_NE(particles.memory, VK_NULL_HANDLE);

    // The product is computed in 64 bits: 2^20 elements of 2^13 bytes is 8 GiB, beyond 32 bits.
    EXPECT_THROW(ZeBuffer(Device(), 1ull << 33, 1u << 20, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT,
                          VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT),
                 std::runtime_error);
}

TEST_F(Buffers, ZeroByteBuffersAreRefusedBeforeVulkanSeesThem)
{
    // The product is zero either way, once through the element size and once through the count.
    for (auto [size, count] : {std::pair<VkDeviceSize, uint32_t>{0, 4}, {16, 0}})
    {
        try
        {
            ZeBuffer empty(Device(), size, count, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                           VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
            // Reached only when the constructor returns; it records a failure and lets the loop go
            // on to the other case.
            ADD_FAILURE() << "zero-byte buffer was made";
        }
        catch (const std::runtime_error& error)
        {
            // Matches only at the start of the message, so text may follow it.
            EXPECT_EQ(std::string(error.what()).rfind("ZETORVIN ERROR::Failed to create buffer!", 0), 0u);
        }
    }
}

TEST_F(Buffers, UniformSetsAreMappedAndRecreatedWhileSharedOnesLiveOn)
{
    UniformSet set;
    CreateUniformBuffers(set, Device(), 712);
    ASSERT_EQ(set.size(), 2u);
    for (const auto& buffer : set)
    {
        EXPECT_NE(buffer->mapped, nullptr);
        EXPECT_EQ(buffer->bufferSize, 712u);
        EXPECT_EQ(buffer->usageFlags, static_cast<VkBufferUsageFlags>(VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT));
    }
    // The frames must not share a buffer, or writing one frame's values would change those of the
    // other.
    EXPECT_NE(set[0]->buffer, set[1]->buffer);

    std::memset(set[0]->mapped, 0x5A, 712);
    // A second owner, so recreating the set drops only the set's own reference to the old buffer.
    std::shared_ptr<ZeBuffer> kept = set[0];
    CreateUniformBuffers(set, Device(), 712);
    ASSERT_EQ(set.size(), 2u);
    // The old buffer is still alive here, so its address cannot have been reused and the
    // comparison is meaningful.
    EXPECT_NE(set[0].get(), kept.get());
    EXPECT_EQ(kept.use_count(), 1);
    // Byte 711 is the last of the 712 written, so the old mapping is still readable to its end.
    EXPECT_EQ(static_cast<const uint8_t*>(kept->mapped)[711], 0x5A) << "still mapped and alive";
}

TEST_F(Buffers, UniformBindingHasOneWholeRangeInfoPerFrame)
{
    UniformSet set;
    CreateUniformBuffers(set, Device(), 128);
    const auto binding = MakeUniformBindingInfo(set, VK_SHADER_STAGE_VERTEX_BIT);
    EXPECT_EQ(binding->descriptorType, static_cast<uint32_t>(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER));
    EXPECT_EQ(binding->stageFlags, static_cast<uint32_t>(VK_SHADER_STAGE_VERTEX_BIT));
    EXPECT_FALSE(binding->dynamic);
    ASSERT_EQ(binding->infos.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(binding->infos[i].buffer.buffer, set[i]->buffer);
        EXPECT_EQ(binding->infos[i].buffer.offset, 0u);
        // The range is the whole-size constant, not the 128 bytes spelled out.
        EXPECT_EQ(binding->infos[i].buffer.range, VK_WHOLE_SIZE);
    }
}

TEST_F(Buffers, DescriptorWriterBuildsOneSetPerFrameAndKeepsItsWrites)
{
    UniformSet set;
    CreateUniformBuffers(set, Device(), 16);
    const auto binding = MakeUniformBindingInfo(set, VK_SHADER_STAGE_FRAGMENT_BIT);

    VkDescriptorSetLayoutBinding layoutBinding{};
    layoutBinding.binding = 0;
    layoutBinding.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    layoutBinding.descriptorCount = 1;
    layoutBinding.stageFlags = VK_SHADER_STAGE_FRAGMENT_BIT;
    ZeDescriptorSetLayout layout(Device(), {{0u, layoutBinding}});
    // Room for exactly the two sets, with one uniform descriptor each, that the loop allocates.
    ZeDescriptorPool pool(Device(), {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 2}}, 2, 0);

    VkDescriptorSet sets[2] = {};
    std::vector<ZeDescriptorWriter> writers;
    for (int frame = 0; frame < 2; ++frame)
    {
        // The reference is good for this pass only: the next emplace_back may reallocate the
        // vector and move the writers.
        ZeDescriptorWriter& writer = writers.emplace_back(layout, pool);
        writer.WriteBuffer(0, &binding->infos[frame].buffer);
        ASSERT_EQ(writer.writes.size(), 1u);
        EXPECT_EQ(writer.writes[0].descriptorType, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
        // The write stores the address of the info and not a copy, so infos must not be resized
        // while the write is still to be used.
        EXPECT_EQ(writer.writes[0].pBufferInfo, &binding->infos[frame].buffer);
        EXPECT_EQ(writer.writes[0].pImageInfo, nullptr);
        ASSERT_TRUE(writer.Build(sets[frame]));
        EXPECT_NE(sets[frame], VK_NULL_HANDLE);
        // WriteBuffer runs before any set exists; Build has to fill in the new set here, which is
        // what makes the kept write usable again later.
        EXPECT_EQ(writer.writes[0].dstSet, sets[frame]);
    }
    EXPECT_NE(sets[0], sets[1]);
    // Re-applying one kept write is what a material does when it re-points an attachment; the
    // material tests draw with the re-pointed set and see the new image.
}

TEST_F(Buffers, WriterRefusesABindingTheLayoutLacks)
{
    VkDescriptorSetLayoutBinding layoutBinding{};
    layoutBinding.binding = 0;
    layoutBinding.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    layoutBinding.descriptorCount = 1;
    layoutBinding.stageFlags = VK_SHADER_STAGE_VERTEX_BIT;
    // The layout knows binding 0 only, so the write to binding 3 below has no descriptor type to
    // take from it.
    ZeDescriptorSetLayout layout(Device(), {{0u, layoutBinding}});
    ZeDescriptorPool pool(Device(), {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1}}, 1, 0);
    ZeDescriptorWriter writer(layout, pool);
    VkDescriptorBufferInfo info{};
    EXPECT_THROW(writer.WriteBuffer(3, &info), std::runtime_error);
    // The refusal comes before anything is recorded, so no half-made write is left for a later
    // Build.
    EXPECT_TRUE(writer.writes.empty());
}
