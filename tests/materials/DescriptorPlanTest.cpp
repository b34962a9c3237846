/*
 * Checks how PlanDescriptors turns an ordered list of BindingInfo into plain data: layout
 * bindings, pool sizes, the writes of each frame's set and the list of dynamic bindings. The
 * position in the list becomes the binding number, and the frame number picks which info a write
 * uses. The tests build their input with MakeBinding and compare indices, so they create no Vulkan
 * device. Lists that cannot be planned must throw, and the messages are checked through
 * ExpectRefusal.
 */
#include "DescriptorPlan.hpp"
#include "ExpectThrowMessage.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Zetorvin;

namespace
{

// Distinct fake handles, so that a test can tell which info a write points at.
std::shared_ptr<BindingInfo> MakeBinding(uint32_t type, uint32_t stages, uint32_t count, bool dynamic = false)
{
    auto binding = std::make_shared<BindingInfo>();
    binding->descriptorType = type;
    binding->stageFlags = stages;
    binding->dynamic = dynamic;
    // The expectations depend on how many infos there are, since the frame index wraps at that
    // number. A count of 0 gives the empty description that the refusal test needs.
    binding->infos.resize(count);
    return binding;
}

void ExpectRefusal(const std::vector<std::shared_ptr<BindingInfo>>& bindings, const char* message)
{
    // The call sits in a lambda so that the exception is raised inside the helper, which can then
    // look at its message.
    ZetorvinTest::ExpectThrowMessage([&] { PlanDescriptors(bindings); }, message);
}

} // namespace

TEST(DescriptorPlan, UniformTextureUniformBindsPerFrameBuffersAndTheOneTexture)
{
    auto scene = MakeBinding(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_ALL, 2);
    auto texture = MakeBinding(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT, 1);
    auto hologram = MakeBinding(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 17, 2);
    const DescriptorPlan plan = PlanDescriptors({scene, texture, hologram});

    ASSERT_EQ(plan.layoutBindings.size(), 3u);
    const VkDescriptorType types[] = {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER,
                                      VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER,
                                      VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER};
    const uint32_t stages[] = {VK_SHADER_STAGE_ALL, VK_SHADER_STAGE_FRAGMENT_BIT, 17};
    for (uint32_t b = 0; b < 3; ++b)
    {
        EXPECT_EQ(plan.layoutBindings[b].binding, b);
        EXPECT_EQ(plan.layoutBindings[b].descriptorType, types[b]);
        EXPECT_EQ(plan.layoutBindings[b].descriptorCount, 1u);
        EXPECT_EQ(plan.layoutBindings[b].stageFlags, stages[b]);
        // Pool sizes stay per binding and are not merged by type, so the two uniform bindings keep
        // entries 0 and 2. Each count is one descriptor times two frames, even for the texture
        // with its single info, because each frame's set holds its own descriptor.
        EXPECT_EQ(plan.poolSizes[b].type, types[b]);
        EXPECT_EQ(plan.poolSizes[b].descriptorCount, 2u);
    }
    // No frame count was passed, and the plan then covers two frames.
    ASSERT_EQ(plan.frameWrites.size(), 2u);
    for (uint32_t f = 0; f < 2; ++f)
    {
        const auto& writes = plan.frameWrites[f];
        ASSERT_EQ(writes.size(), 3u);
        EXPECT_EQ(writes[0].infoIndex, f);
        EXPECT_EQ(writes[1].infoIndex, 0u);
        EXPECT_TRUE(writes[1].image);
        EXPECT_FALSE(writes[0].image);
        EXPECT_EQ(writes[2].infoIndex, f);
        for (uint32_t b = 0; b < 3; ++b)
            EXPECT_EQ(writes[b].binding, b);
    }
    EXPECT_TRUE(plan.dynamicBindings.empty());
}

TEST(DescriptorPlan, StoragePairsAlternateByFrame)
{
    auto uniforms = MakeBinding(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_COMPUTE_BIT, 2);
    auto first = MakeBinding(VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, VK_SHADER_STAGE_COMPUTE_BIT, 2);
    auto partner = MakeBinding(VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, VK_SHADER_STAGE_VERTEX_BIT, 2);
    const DescriptorPlan plan = PlanDescriptors({uniforms, first, partner});

    ASSERT_EQ(plan.layoutBindings.size(), 3u);
    // The partner keeps its own stage flags in the layout, although its infos come from the first
    // binding of the pair.
    EXPECT_EQ(plan.layoutBindings[2].stageFlags, static_cast<VkShaderStageFlags>(VK_SHADER_STAGE_VERTEX_BIT));
    EXPECT_EQ(plan.poolSizes[2].type, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
    for (uint32_t f = 0; f < 2; ++f)
    {
        const auto& writes = plan.frameWrites[f];
        ASSERT_EQ(writes.size(), 3u);
        // Both bindings of the pair read the first BindingInfo's infos, swapped on odd frames.
        EXPECT_EQ(writes[1].binding, 1u);
        EXPECT_EQ(writes[1].source, 1u);
        EXPECT_EQ(writes[1].infoIndex, f);
        EXPECT_EQ(writes[2].binding, 2u);
        // The source is a position in the input list: binding 2 points back at entry 1. Frame 0
        // writes infos 0 and 1, frame 1 writes infos 1 and 0, so the two buffers trade places.
        EXPECT_EQ(writes[2].source, 1u);
        EXPECT_EQ(writes[2].infoIndex, 1 - f);
    }

    // With one info both bindings of the pair see the same buffer.
    auto single = MakeBinding(VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, VK_SHADER_STAGE_COMPUTE_BIT, 1);
    const DescriptorPlan lone = PlanDescriptors({single, partner});
    // Frame 1 is the telling one: with two infos binding 0 would take index 1 here, which is past
    // the end of a one-element list.
    EXPECT_EQ(lone.frameWrites[1][0].infoIndex, 0u);
    EXPECT_EQ(lone.frameWrites[1][1].infoIndex, 0u);
}

TEST(DescriptorPlan, AttachmentCopiesStartAtFrameModCountAndAreRecordedOnce)
{
    auto attachment = MakeBinding(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT, 3,
                                  /*dynamic=*/true);
    auto bloom = MakeBinding(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_FRAGMENT_BIT, 2);
    auto again = attachment; // the same description at two binding numbers
    // Four frames exceed both info counts, so the wrap shows: the attachment takes 0, 1, 2, 0 and
    // the uniform 0, 1, 0, 1.
    const DescriptorPlan plan = PlanDescriptors({attachment, bloom, again}, 4);

    // Binding numbers are recorded, not descriptions, so the shared attachment appears as both 0
    // and 2.
    EXPECT_EQ(plan.dynamicBindings, (std::vector<uint32_t>{0, 2}));
    ASSERT_EQ(plan.frameWrites.size(), 4u);
    for (uint32_t f = 0; f < 4; ++f)
    {
        EXPECT_EQ(plan.frameWrites[f][0].infoIndex, f % 3);
        EXPECT_EQ(plan.frameWrites[f][1].infoIndex, f % 2);
        EXPECT_EQ(plan.frameWrites[f][2].infoIndex, f % 3);
    }
    // The pool follows the four frames, not the three infos.
    EXPECT_EQ(plan.poolSizes[0].descriptorCount, 4u);
}

TEST(DescriptorPlan, RefusesListsItCannotBind)
{
    auto uniform = MakeBinding(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_ALL, 2);
    auto storage = MakeBinding(VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, VK_SHADER_STAGE_COMPUTE_BIT, 2);
    auto image = MakeBinding(VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, VK_SHADER_STAGE_COMPUTE_BIT, 1);
    auto empty = MakeBinding(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT, 0);
    auto dynamicBuffer = MakeBinding(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_ALL, 2, true);

    for (uint32_t type : {0u, 2u, 4u, 5u, 8u, 9u, 10u})
    {
        // The expected message carries no type, so the trace tells which one failed.
        SCOPED_TRACE(type);
        ExpectRefusal({uniform, MakeBinding(type, VK_SHADER_STAGE_ALL, 1)},
                      "ZETORVIN ERROR::Invalid DescriptorInfo");
    }

    ExpectRefusal({uniform, empty}, "ZETORVIN ERROR::BindingInfo has no descriptor infos (binding 1)");
    // Here the list ends right after the storage buffer; in the next case its neighbour is an
    // image. Neither can serve as the partner.
    ExpectRefusal({uniform, storage},
                  "ZETORVIN ERROR::Storage buffer binding has no storage partner (binding 1)");
    ExpectRefusal({storage, image},
                  "ZETORVIN ERROR::Storage buffer binding has no storage partner (binding 0)");
    // A pair consumes its partner, so a third storage binding needs a partner of its own.
    ExpectRefusal({storage, storage, storage},
                  "ZETORVIN ERROR::Storage buffer binding has no storage partner (binding 2)");
    ExpectRefusal({dynamicBuffer}, "ZETORVIN ERROR::Only image bindings can be dynamic (binding 0)");
    ExpectRefusal({uniform, nullptr}, "ZETORVIN ERROR::Missing BindingInfo (binding 1)");

    EXPECT_NO_THROW(PlanDescriptors({}));
    // The same description may be its own partner, and the storage image after the pair needs
    // none.
    EXPECT_NO_THROW(PlanDescriptors({storage, storage, image}));
}
