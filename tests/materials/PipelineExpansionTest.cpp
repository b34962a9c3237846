/*
 * Checks on the CPU alone, with no device, how a short settings record grows into the full set of
 * Vulkan pipeline state. ExpandPipelineConfig() fills the config and may also rewrite the settings
 * it was given, so many tests inspect both afterwards. LinkPipelineConfig() then sets the pointers
 * that Vulkan structures hold into the config's own storage, and has to run after that storage is
 * filled. The remaining tests cover shader paths and the vertex layouts, which are compared with
 * the offsets and sizes of the real vertex and particle records.
 */
#include "PipelineExpansion.hpp"
#include "ExpectThrowMessage.hpp"
#include "Particle.hpp"
#include "Vertex.hpp"
#include "ZePipeline.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

using namespace Zetorvin;

namespace
{

// The settings are taken by non-const reference so that a test can see which fields the expansion
// overrode. Linking comes last because it stores addresses of lists that the expansion fills.
PipelineConfigInfo Expand(PipelineSettings& settings)
{
    PipelineConfigInfo config = ExpandPipelineConfig(settings);
    LinkPipelineConfig(config);
    return config;
}

} // namespace

TEST(PipelineExpansion, HologramIsAdditiveOnBothTargetsWithoutDepthWrite)
{
    for (bool depthTest : {true, false})
    {
        // The hologram keeps the cull mode of its create record.
        const VkCullModeFlags cull = depthTest ? VK_CULL_MODE_BACK_BIT : VK_CULL_MODE_NONE;
        // The fields are blend mode, material type, cull mode, depth test, vertex input kind and
        // colour attachment count. The count goes in as 1 and has to come out as 2.
        PipelineSettings settings{BlendAdditive, 0, cull, depthTest, VertexInputModel, 1};
        PipelineConfigInfo config = ExpandPipelineConfig(settings);
        LinkPipelineConfig(config);

        EXPECT_EQ(settings.colorAttachmentCount, 2u);
        ASSERT_EQ(config.colorBlendInfo.attachmentCount, 2u);
        ASSERT_EQ(config.colorBlendAttachments.size(), 2u);
        // The blend state must point at this config's own list; a pointer left from before linking
        // would make Vulkan read the wrong attachments.
        EXPECT_EQ(config.colorBlendInfo.pAttachments, config.colorBlendAttachments.data());
        for (const auto& attachment : config.colorBlendAttachments)
        {
            EXPECT_EQ(attachment.blendEnable, VK_TRUE);
            EXPECT_EQ(attachment.srcColorBlendFactor, VK_BLEND_FACTOR_ONE);
            EXPECT_EQ(attachment.dstColorBlendFactor, VK_BLEND_FACTOR_ONE);
            EXPECT_EQ(attachment.colorBlendOp, VK_BLEND_OP_ADD);
            EXPECT_EQ(attachment.srcAlphaBlendFactor, VK_BLEND_FACTOR_ONE);
            EXPECT_EQ(attachment.dstAlphaBlendFactor, VK_BLEND_FACTOR_ONE);
            EXPECT_EQ(attachment.alphaBlendOp, VK_BLEND_OP_ADD);
            EXPECT_EQ(attachment.colorWriteMask, 0xFu);
        }
        // The depth test follows the flag, while depth writing stays off in both rounds, so
        // additive surfaces never hide what is drawn behind them later.
        EXPECT_EQ(config.depthStencilInfo.depthTestEnable, depthTest ? VK_TRUE : VK_FALSE);
        EXPECT_EQ(config.depthStencilInfo.depthWriteEnable, VK_FALSE);
        EXPECT_EQ(config.depthStencilInfo.stencilTestEnable, VK_FALSE);
        EXPECT_EQ(config.rasterizationInfo.cullMode, cull);
        EXPECT_EQ(config.attributeDescriptions.size(), 5u); // the whole model vertex
    }
}

TEST(PipelineExpansion, ShadowReadsOnlyThePositionWithDepthBias)
{
    // These are kinds other than position-only, including the undefined 9, to show that the shadow
    // type overrides whatever was requested.
    for (uint32_t kind : {0u, 2u, 3u, 4u, 9u})
    {
        PipelineSettings settings{BlendOpaque, MaterialTypeShadow, VK_CULL_MODE_BACK_BIT, true, kind, 1};
        PipelineConfigInfo config = Expand(settings);
        EXPECT_EQ(settings.vertexInputKind, VertexInputPosition);
        ASSERT_EQ(config.bindingDescriptions.size(), 1u);
        // The stride stays that of the whole model vertex although one attribute is read, because
        // the same vertex buffer is used: the last member starts at 56 and takes 16 bytes, which
        // gives 72.
        EXPECT_EQ(config.bindingDescriptions[0].stride, 72u);
        ASSERT_EQ(config.attributeDescriptions.size(), 1u);
        EXPECT_EQ(config.attributeDescriptions[0].format, VK_FORMAT_R32G32B32_SFLOAT);
        EXPECT_EQ(config.attributeDescriptions[0].offset, 0u);
        // The bias shifts the stored depth slightly, with a share that grows with the slope of the
        // surface, so that lit surfaces do not shadow themselves.
        EXPECT_EQ(config.rasterizationInfo.depthBiasEnable, VK_TRUE);
        EXPECT_FLOAT_EQ(config.rasterizationInfo.depthBiasConstantFactor, 1.0f);
        EXPECT_FLOAT_EQ(config.rasterizationInfo.depthBiasSlopeFactor, 2.5f);
        EXPECT_FLOAT_EQ(config.rasterizationInfo.depthBiasClamp, 0.0f);
        EXPECT_EQ(config.rasterizationInfo.cullMode, static_cast<VkCullModeFlags>(VK_CULL_MODE_BACK_BIT));
        EXPECT_EQ(config.depthStencilInfo.depthWriteEnable, VK_TRUE);
    }
}

TEST(PipelineExpansion, FullScreenAndScreenSpaceHaveNoVertexInputAndNoCulling)
{
    // The 12 combinations of two types, three kinds and two cull modes must all end alike. Culling
    // both faces, if it were kept, would discard every triangle and leave the screen empty.
    for (uint32_t type : {MaterialTypeFullScreen, MaterialTypeScreenSpace})
        for (uint32_t kind : {0u, 1u, 3u})
            for (uint32_t cull : {VK_CULL_MODE_BACK_BIT, VK_CULL_MODE_FRONT_AND_BACK})
            {
                PipelineSettings settings{BlendOpaque, type, cull, true, kind, 1};
                PipelineConfigInfo config = Expand(settings);
                EXPECT_EQ(settings.vertexInputKind, VertexInputNone);
                EXPECT_TRUE(config.bindingDescriptions.empty());
                EXPECT_TRUE(config.attributeDescriptions.empty());
                EXPECT_EQ(config.rasterizationInfo.cullMode, static_cast<VkCullModeFlags>(VK_CULL_MODE_NONE));
                EXPECT_EQ(settings.colorAttachmentCount, 1u);
            }
}

TEST(PipelineExpansion, SingleTargetResetsKindAndAttachmentCount)
{
    // Both requests are wrong for this type on purpose: kind 3 is the particle layout and 2 is one
    // attachment too many. The expansion has to replace them in the settings too, not just in the
    // config.
    PipelineSettings settings{BlendOpaque, MaterialTypeSingleTarget, VK_CULL_MODE_NONE, true, 3, 2};
    PipelineConfigInfo config = Expand(settings);
    EXPECT_EQ(settings.vertexInputKind, VertexInputModel);
    EXPECT_EQ(settings.colorAttachmentCount, 1u);
    EXPECT_EQ(config.colorBlendInfo.attachmentCount, 1u);
    ASSERT_EQ(config.attributeDescriptions.size(), 5u);
    // Each offset is the sum of the sizes before it: 12 bytes for three floats and 16 for four, so
    // 0, 12, 12 + 16 = 28, 28 + 12 = 40 and 40 + 16 = 56.
    const uint32_t offsets[] = {0, 12, 28, 40, 56};
    const VkFormat formats[] = {VK_FORMAT_R32G32B32_SFLOAT, VK_FORMAT_R32G32B32A32_SFLOAT,
                                VK_FORMAT_R32G32B32_SFLOAT, VK_FORMAT_R32G32B32A32_SFLOAT,
                                VK_FORMAT_R32G32B32A32_SFLOAT};
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(config.attributeDescriptions[i].location, i);
        EXPECT_EQ(config.attributeDescriptions[i].binding, 0u);
        EXPECT_EQ(config.attributeDescriptions[i].offset, offsets[i]);
        EXPECT_EQ(config.attributeDescriptions[i].format, formats[i]);
    }
}

TEST(PipelineExpansion, OnlyStencilWriteHasSpecializationValueOne)
{
    // The loop runs over the named blend modes and on to 5, so the fallback for higher values is
    // covered as well. The depth flag is true throughout, which means any depth test found off was
    // switched off by the mode.
    for (uint32_t mode = 0; mode < 6; ++mode)
    {
        PipelineSettings settings{mode, 8, VK_CULL_MODE_NONE, true, VertexInputNone, 1};
        PipelineConfigInfo config = Expand(settings);
        // The constant is added after Expand() has already linked the config, so linking runs a
        // second time to make the specialization info point at the entry and value held in this
        // very object.
        AddSpecializationConstant(config);
        LinkPipelineConfig(config);
        EXPECT_EQ(config.specializationValue, mode == BlendStencilWrite ? 1u : 0u) << "mode " << mode;
        ASSERT_EQ(config.specializationInfo.mapEntryCount, 1u);
        EXPECT_EQ(config.specializationInfo.pMapEntries[0].constantID, 0u);
        EXPECT_EQ(config.specializationInfo.pMapEntries[0].offset, 0u);
        EXPECT_EQ(config.specializationInfo.pMapEntries[0].size, 4u);
        EXPECT_EQ(config.specializationInfo.dataSize, 4u);
        EXPECT_EQ(config.specializationInfo.pData, &config.specializationValue);

        const auto& depth = config.depthStencilInfo;
        EXPECT_EQ(depth.stencilTestEnable, mode == BlendStencilWrite ? VK_TRUE : VK_FALSE);
        // Modes 4 and above switch the depth test off whatever the flag says.
        EXPECT_EQ(depth.depthTestEnable, mode <= BlendStencilWrite ? VK_TRUE : VK_FALSE);
        // Depth is written by the opaque and stencil-write modes only; the blended modes in
        // between test against depth but leave it unchanged.
        EXPECT_EQ(depth.depthWriteEnable,
                  mode == BlendOpaque || mode == BlendStencilWrite ? VK_TRUE : VK_FALSE);
        if (mode == BlendStencilWrite)
            for (const VkStencilOpState& face : {depth.front, depth.back})
            {
                EXPECT_EQ(face.failOp, VK_STENCIL_OP_KEEP);
                // The reference value 1 is stored where a fragment passes. A fragment that fails
                // the depth test keeps the old stencil value, so hidden parts of the object leave
                // no mark.
                EXPECT_EQ(face.passOp, VK_STENCIL_OP_REPLACE);
                EXPECT_EQ(face.depthFailOp, VK_STENCIL_OP_KEEP);
                EXPECT_EQ(face.compareOp, VK_COMPARE_OP_ALWAYS);
                EXPECT_EQ(face.compareMask, 255u);
                EXPECT_EQ(face.writeMask, 255u);
                EXPECT_EQ(face.reference, 1u);
            }
    }
}

TEST(PipelineExpansion, AlphaBlendingFactors)
{
    PipelineSettings settings{BlendAlpha, MaterialTypeScreenSpace, VK_CULL_MODE_NONE, false, 0, 1};
    PipelineConfigInfo config = Expand(settings);
    const auto& attachment = config.colorBlendAttachments.at(0);
    EXPECT_EQ(attachment.blendEnable, VK_TRUE);
    // Colour is weighted by source alpha: a source of 1.0 at alpha 0.25 over 0.5 gives 0.25 + 0.5
    // * 0.75 = 0.625.
    EXPECT_EQ(attachment.srcColorBlendFactor, VK_BLEND_FACTOR_SRC_ALPHA);
    EXPECT_EQ(attachment.dstColorBlendFactor, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    // Alpha uses the factor one so that it is not multiplied by itself. At 0.25 over an opaque
    // target it gives 0.25 + 0.75 = 1, and the target stays opaque; with source alpha as the
    // factor it would fall to 0.8125.
    EXPECT_EQ(attachment.srcAlphaBlendFactor, VK_BLEND_FACTOR_ONE);
    EXPECT_EQ(attachment.dstAlphaBlendFactor, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(config.depthStencilInfo.depthTestEnable, VK_FALSE);
    EXPECT_EQ(config.depthStencilInfo.depthWriteEnable, VK_FALSE);
}

TEST(PipelineExpansion, DefaultsAndTheirAbsenceForCompute)
{
    PipelineSettings graphics{BlendOpaque, 8, VK_CULL_MODE_FRONT_BIT, true, VertexInputParticle, 1};
    PipelineConfigInfo config = Expand(graphics);
    EXPECT_EQ(config.viewportInfo.viewportCount, 1u);
    EXPECT_EQ(config.viewportInfo.scissorCount, 1u);
    // Viewport and scissor are dynamic state, so they have no values here and must be set while
    // recording. The counts of 1 are still required when the pipeline is created.
    EXPECT_EQ(config.viewportInfo.pViewports, nullptr);
    EXPECT_EQ(config.inputAssemblyInfo.topology, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST);
    EXPECT_EQ(config.rasterizationInfo.frontFace, VK_FRONT_FACE_CLOCKWISE);
    EXPECT_EQ(config.rasterizationInfo.cullMode, static_cast<VkCullModeFlags>(VK_CULL_MODE_FRONT_BIT));
    EXPECT_FLOAT_EQ(config.rasterizationInfo.lineWidth, 1.0f);
    EXPECT_EQ(config.multisampleInfo.rasterizationSamples, VK_SAMPLE_COUNT_1_BIT);
    EXPECT_EQ(config.depthStencilInfo.depthCompareOp, VK_COMPARE_OP_LESS_OR_EQUAL);
    EXPECT_FLOAT_EQ(config.depthStencilInfo.maxDepthBounds, 1.0f);
    ASSERT_EQ(config.dynamicStateInfo.dynamicStateCount, 2u);
    EXPECT_EQ(config.dynamicStateInfo.pDynamicStates[0], VK_DYNAMIC_STATE_VIEWPORT);
    EXPECT_EQ(config.dynamicStateInfo.pDynamicStates[1], VK_DYNAMIC_STATE_SCISSOR);
    ASSERT_EQ(config.bindingDescriptions.size(), 1u);
    // The particle record is 48 bytes with its three attributes 16 bytes apart, at 0, 16 and 32.
    EXPECT_EQ(config.bindingDescriptions[0].stride, 48u);
    ASSERT_EQ(config.attributeDescriptions.size(), 3u);
    EXPECT_EQ(config.attributeDescriptions[2].offset, 32u);

    PipelineSettings compute{BlendOpaque, MaterialTypeCompute, VK_CULL_MODE_NONE, true, VertexInputNone, 1};
    // The compute case calls the expansion directly and is not linked. A structure type of 0 shows
    // that the graphics defaults were never filled in, as either of these two structures would
    // otherwise carry a nonzero type.
    PipelineConfigInfo zero = ExpandPipelineConfig(compute);
    EXPECT_EQ(zero.viewportInfo.sType, 0);
    EXPECT_EQ(zero.rasterizationInfo.sType, 0);
    EXPECT_EQ(zero.colorBlendAttachment.blendEnable, VK_FALSE);
    EXPECT_TRUE(zero.dynamicStateEnables.empty());
}

TEST(PipelineExpansion, PointsAndFrontCulledWriteBothTargets)
{
    // The point type replaces the default triangle list and raises the attachment count from 1 to
    // 2, while the particle layout that was asked for is kept.
    PipelineSettings points{BlendOpaque, MaterialTypePoints,  VK_CULL_MODE_BACK_BIT,
                            true,        VertexInputParticle, 1};
    PipelineConfigInfo config = Expand(points);
    EXPECT_EQ(config.inputAssemblyInfo.topology, VK_PRIMITIVE_TOPOLOGY_POINT_LIST);
    EXPECT_EQ(config.inputAssemblyInfo.primitiveRestartEnable, VK_FALSE);
    EXPECT_EQ(points.colorAttachmentCount, 2u);
    EXPECT_EQ(config.bindingDescriptions.at(0).stride, 48u);

    // Back-face culling goes in and front-face culling comes out: this type ignores the requested
    // cull mode.
    PipelineSettings front{BlendOpaque, MaterialTypeFrontCulled, VK_CULL_MODE_BACK_BIT, true, 0, 1};
    config = Expand(front);
    EXPECT_EQ(config.rasterizationInfo.cullMode, static_cast<VkCullModeFlags>(VK_CULL_MODE_FRONT_BIT));
    EXPECT_EQ(config.colorBlendInfo.attachmentCount, 2u);
}

TEST(PipelineExpansion, ShaderPathsByStage)
{
    EXPECT_EQ(ZePipeline::ShaderPath("PostProcess", VK_SHADER_STAGE_VERTEX_BIT),
              "Resources/Shaders/Compiled/PostProcess.vert.spv");
    EXPECT_EQ(ZePipeline::ShaderPath("DownsampleBlur", VK_SHADER_STAGE_FRAGMENT_BIT),
              "Resources/Shaders/Compiled/DownsampleBlur.frag.spv");
    EXPECT_EQ(ZePipeline::ShaderPath("Particles", VK_SHADER_STAGE_COMPUTE_BIT),
              "Resources/Shaders/Compiled/Particles.comp.spv");
    // The stage must match one supported bit exactly. 17 is the vertex and fragment bits together
    // (1 + 16) and is refused as well, and 0 names no stage at all.
    for (uint32_t stage : {0u, 2u, 8u, 17u, 64u})
        EXPECT_EQ(ZePipeline::ShaderPath("PostProcess", stage), "INVALID");

    // ShaderPath() itself does not throw. The word INVALID travels on as a file name, and the
    // error arises when ReadFile() tries to open it.
    ZetorvinTest::ExpectThrowMessage([] { ZePipeline::ReadFile(ZePipeline::ShaderPath("PostProcess", 2)); },
                                     "ZETORVIN ERROR::Failed to Open File: INVALID");
}

namespace
{
// One attribute as the shader reads it from a member of the vertex record: the member's offset
// and a float format of the member's own width.
struct Attribute
{
    VkFormat format;
    uint32_t offset;
};

// The member pointer serves only to deduce the member's type, whose size gives the number of
// floats: 12 bytes mean three, 16 mean four. The offset is passed separately because it cannot be
// read portably from a member pointer.
template <typename Record, typename Member> Attribute Read(Member Record::*member, size_t offset)
{
    static_assert(sizeof(Member) % sizeof(float) == 0);
    constexpr size_t floats = sizeof(Member) / sizeof(float);
    // Members of other widths stop the build here instead of being given a format that does not
    // fit them.
    static_assert(floats == 3 || floats == 4);
    (void)member;
    return {floats == 3 ? VK_FORMAT_R32G32B32_SFLOAT : VK_FORMAT_R32G32B32A32_SFLOAT,
            static_cast<uint32_t>(offset)};
}
// A macro is needed because a function cannot take a member's name. Using the name once for both
// the type and the offset keeps the two from drifting apart.
#define ZT_READ(Record, member) Read(&Record::member, offsetof(Record, member))
} // namespace

// Every vertex-input kind, attribute by attribute, against the records the buffers hold: a wrong
// offset or format would pass pipeline creation and only show as garbled geometry.
TEST(PipelineExpansion, VertexInputKindsReadTheMembersOfTheVertexAndParticleRecords)
{
    struct Case
    {
        uint32_t kind;
        uint32_t stride; // 0: no vertex input at all
        std::vector<Attribute> attributes;
    };
    // Strides come from the records themselves, so a member added to either one makes this test
    // fail until the pipeline's layout follows.
    constexpr uint32_t kVertex = sizeof(Vertex), kParticle = sizeof(Particle);
    const Case cases[] = {
        {0,
         kVertex,
         {ZT_READ(Vertex, position), ZT_READ(Vertex, color), ZT_READ(Vertex, normal), ZT_READ(Vertex, uv0),
          ZT_READ(Vertex, uv1)}},
        {1, kVertex, {ZT_READ(Vertex, position)}},
        {2, kVertex, {ZT_READ(Vertex, position), ZT_READ(Vertex, uv0)}},
        {3, kParticle, {ZT_READ(Particle, position), ZT_READ(Particle, velocity), ZT_READ(Particle, color)}},
        {4, 0, {}},
        {5, 0, {}},
        {100, 0, {}},
    };
    for (const Case& c : cases)
    {
        // Puts the kind into each failure message, since the checks below are shared by all the
        // cases.
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        // Type 8 leaves the requested kind as it is.
        PipelineSettings settings{BlendOpaque, 8, VK_CULL_MODE_NONE, true, c.kind, 1};
        PipelineConfigInfo config = Expand(settings);
        EXPECT_EQ(settings.vertexInputKind, c.kind);
        // With no vertex input there is no binding to inspect, so the case ends once both lists
        // are seen to be empty.
        if (c.stride == 0)
        {
            EXPECT_TRUE(config.bindingDescriptions.empty());
            EXPECT_TRUE(config.attributeDescriptions.empty());
            continue;
        }
        // The size checks are assertions that end the test, because the lines after them index
        // into the lists.
        ASSERT_EQ(config.bindingDescriptions.size(), 1u);
        EXPECT_EQ(config.bindingDescriptions[0].binding, 0u);
        EXPECT_EQ(config.bindingDescriptions[0].stride, c.stride);
        EXPECT_EQ(config.bindingDescriptions[0].inputRate, VK_VERTEX_INPUT_RATE_VERTEX);
        ASSERT_EQ(config.attributeDescriptions.size(), c.attributes.size());
        for (uint32_t i = 0; i < c.attributes.size(); ++i)
        {
            // Locations count up in list order, whatever the position in the record: for kind 2,
            // uv0 is read at location 1 although it lies at offset 40.
            EXPECT_EQ(config.attributeDescriptions[i].location, i);
            EXPECT_EQ(config.attributeDescriptions[i].binding, 0u);
            EXPECT_EQ(config.attributeDescriptions[i].format, c.attributes[i].format);
            EXPECT_EQ(config.attributeDescriptions[i].offset, c.attributes[i].offset);
        }
    }
}

// The pipeline's two setters replace both lists, whatever the record held before: a record that
// first got the particle layout reads the model vertex afterwards, and the other way round.
TEST(PipelineExpansion, VertexInputSettersReplaceBothLists)
{
    // Collecting the offsets into one list lets a single comparison catch wrong values, wrong
    // order and left-over entries together.
    const auto attributeOffsets = [](const PipelineConfigInfo& config)
    {
        std::vector<uint32_t> offsets;
        for (const auto& attribute : config.attributeDescriptions)
            offsets.push_back(attribute.offset);
        return offsets;
    };
    PipelineSettings particle{BlendOpaque, 8, VK_CULL_MODE_NONE, true, VertexInputParticle, 1};
    PipelineConfigInfo config = Expand(particle);
    // A setter that appended instead of replacing would leave 3 + 5 = 8 attributes and two
    // bindings here.
    ZePipeline::SetModelVertexInput(config);
    ASSERT_EQ(config.bindingDescriptions.size(), 1u);
    EXPECT_EQ(config.bindingDescriptions[0].stride, 72u);
    EXPECT_EQ(attributeOffsets(config), (std::vector<uint32_t>{0, 12, 28, 40, 56}));
    // Going from five attributes back to three shows that the longer list is cleared too, not
    // merely overwritten from the front.
    ZePipeline::SetParticleVertexInput(config);
    ASSERT_EQ(config.bindingDescriptions.size(), 1u);
    EXPECT_EQ(config.bindingDescriptions[0].stride, 48u);
    EXPECT_EQ(attributeOffsets(config), (std::vector<uint32_t>{0, 16, 32}));
}
