/*
 * Turns a material's settings into the fixed-function record of one pipeline, layering one step
 * over another so that later steps win. ExpandPipelineConfig starts from a zeroed record, adds
 * defaults unless the material is a compute one, then applies the caller's cull mode, the blend
 * mode, the material type and finally the vertex layout. The material type may rewrite the vertex
 * layout kind and colour target count inside the caller's settings, so both are used only after it
 * has run. AddSpecializationConstant fills in the map entry, and LinkPipelineConfig must run once
 * the record has its final place and contents.
 */
#include "PipelineExpansion.hpp"

#include "ZePipeline.hpp"

namespace Zetorvin
{

namespace
{

// 12 + 16 + 12 + 16 + 16 bytes. The attribute offsets in ApplyVertexInput are the running sums of
// these sizes, so a change to the vertex needs both changed together.
constexpr uint32_t kVertexStride = 72;   // Vertex: position, colour, normal, uv0, uv1
constexpr uint32_t kParticleStride = 48; // Particle: position, velocity, colour

// The write mask counts with blending on or off: a zero mask would let nothing reach the colour
// target.
constexpr VkColorComponentFlags kWriteRgba =
    VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;

// Replaces the list instead of appending, so a record set up twice still has a single binding 0,
// advanced once per vertex.
void SetBinding(PipelineConfigInfo& config, uint32_t stride)
{
    config.bindingDescriptions = {{0, stride, VK_VERTEX_INPUT_RATE_VERTEX}};
}

// Each channel becomes source x source factor + destination x destination factor. Colour and alpha
// take separate factors.
void SetBlending(VkPipelineColorBlendAttachmentState& state, VkBlendFactor srcColor, VkBlendFactor dstColor,
                 VkBlendFactor srcAlpha, VkBlendFactor dstAlpha)
{
    state.blendEnable = VK_TRUE;
    state.srcColorBlendFactor = srcColor;
    state.dstColorBlendFactor = dstColor;
    state.colorBlendOp = VK_BLEND_OP_ADD;
    state.srcAlphaBlendFactor = srcAlpha;
    state.dstAlphaBlendFactor = dstAlpha;
    state.alphaBlendOp = VK_BLEND_OP_ADD;
    state.colorWriteMask = kWriteRgba;
}

} // namespace

// The baseline for graphics pipelines. Cull mode, blending, depth and stencil switches are
// placeholders here, since ExpandPipelineConfig overwrites them afterwards; what survives are
// values such as fill mode, clockwise front faces, one sample per pixel and the less-or-equal
// depth comparison.
void ApplyPipelineDefaults(PipelineConfigInfo& config)
{
    config.viewportInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    // The counts must be stated even though the rectangles are dynamic. The command buffer has to
    // set viewport and scissor before it draws.
    config.viewportInfo.viewportCount = 1;
    config.viewportInfo.pViewports = nullptr; // dynamic
    config.viewportInfo.scissorCount = 1;
    config.viewportInfo.pScissors = nullptr; // dynamic

    config.inputAssemblyInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    config.inputAssemblyInfo.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    config.inputAssemblyInfo.primitiveRestartEnable = VK_FALSE;

    auto& raster = config.rasterizationInfo;
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.depthClampEnable = VK_FALSE;
    raster.rasterizerDiscardEnable = VK_FALSE;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = VK_CULL_MODE_BACK_BIT;
    raster.frontFace = VK_FRONT_FACE_CLOCKWISE;
    raster.depthBiasEnable = VK_FALSE;
    raster.depthBiasConstantFactor = 0.0f;
    raster.depthBiasClamp = 0.0f;
    raster.depthBiasSlopeFactor = 0.0f;
    // Any width other than 1.0 needs the device's wide-lines feature.
    raster.lineWidth = 1.0f;

    auto& multisample = config.multisampleInfo;
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    multisample.sampleShadingEnable = VK_FALSE;
    multisample.minSampleShading = 1.0f;
    multisample.pSampleMask = nullptr;
    multisample.alphaToCoverageEnable = VK_FALSE;
    multisample.alphaToOneEnable = VK_FALSE;

    auto& attachment = config.colorBlendAttachment;
    attachment.blendEnable = VK_FALSE;
    attachment.srcColorBlendFactor = VK_BLEND_FACTOR_ONE;
    attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ZERO;
    attachment.colorBlendOp = VK_BLEND_OP_ADD;
    attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    attachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
    attachment.alphaBlendOp = VK_BLEND_OP_ADD;
    attachment.colorWriteMask = kWriteRgba;

    auto& blend = config.colorBlendInfo;
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.logicOpEnable = VK_FALSE;
    blend.logicOp = VK_LOGIC_OP_COPY;
    blend.attachmentCount = 1;
    config.colorBlendAttachments = {attachment};
    for (float& constant : blend.blendConstants)
        constant = 0.0f;

    auto& depth = config.depthStencilInfo;
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depth.depthTestEnable = VK_FALSE;
    depth.depthWriteEnable = VK_FALSE;
    depth.depthCompareOp = VK_COMPARE_OP_LESS_OR_EQUAL;
    depth.depthBoundsTestEnable = VK_FALSE;
    depth.minDepthBounds = 0.0f;
    depth.maxDepthBounds = 1.0f;
    depth.stencilTestEnable = VK_FALSE;
    depth.front = {};
    depth.back = {};

    // Depth bias is not in this list, so the values a material type sets are baked into the
    // pipeline.
    config.dynamicStateEnables = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    config.dynamicStateInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    config.dynamicStateInfo.flags = 0;
    config.dynamicStateInfo.dynamicStateCount = static_cast<uint32_t>(config.dynamicStateEnables.size());

    config.pipelineLayout = VK_NULL_HANDLE;
    config.renderPass = VK_NULL_HANDLE;
    config.subpass = 0;
    config.specializationValue = 0;
}

// Sets blending, depth, stencil and the specialization value together in each case, so nothing
// from an earlier mode stays switched on. The specialization value is 1 only for the
// stencil-writing mode.
void ApplyBlendMode(PipelineConfigInfo& config, uint32_t blendMode, bool depthTest)
{
    auto& attachment = config.colorBlendAttachment;
    auto& depth = config.depthStencilInfo;
    const VkBool32 test = depthTest ? VK_TRUE : VK_FALSE;
    switch (blendMode)
    {
    case BlendOpaque:
        attachment.blendEnable = VK_FALSE;
        depth.depthTestEnable = test;
        // Vulkan writes no depth while the depth test is off, so this takes effect only when
        // `depthTest` is true.
        depth.depthWriteEnable = VK_TRUE;
        depth.stencilTestEnable = VK_FALSE;
        config.specializationValue = 0;
        break;
    case BlendAlpha:
        // Source alpha 0.25 with colour 1.0 over 0.2 gives 0.25 + 0.15 = 0.4. Alpha uses factor
        // one for the source, so coverage accumulates: 0.5 over 0.5 gives 0.5 + 0.25 = 0.75.
        SetBlending(attachment, VK_BLEND_FACTOR_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,
                    VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
        depth.depthTestEnable = test;
        // Blended surfaces are tested against depth but leave it unchanged, so they don't hide
        // what is drawn behind them later.
        depth.depthWriteEnable = VK_FALSE;
        depth.stencilTestEnable = VK_FALSE;
        config.specializationValue = 0;
        break;
    case BlendAdditive:
        // A plain sum, 0.3 over 0.5 giving 0.8. Source alpha doesn't scale the colour, so any
        // fading must already be in the shader's output.
        SetBlending(attachment, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE, VK_BLEND_FACTOR_ONE,
                    VK_BLEND_FACTOR_ONE);
        depth.depthTestEnable = test;
        depth.depthWriteEnable = VK_FALSE;
        depth.stencilTestEnable = VK_FALSE;
        config.specializationValue = 0;
        break;
    case BlendStencilWrite:
    {
        attachment.blendEnable = VK_FALSE;
        depth.depthTestEnable = test;
        depth.depthWriteEnable = VK_TRUE;
        depth.stencilTestEnable = VK_TRUE;
        VkStencilOpState stencil{};
        stencil.failOp = VK_STENCIL_OP_KEEP;
        stencil.passOp = VK_STENCIL_OP_REPLACE;
        // Fragments that fail the depth test keep the old stencil value, so only those that pass
        // it are marked with 1, on front and back faces alike.
        stencil.depthFailOp = VK_STENCIL_OP_KEEP;
        stencil.compareOp = VK_COMPARE_OP_ALWAYS;
        stencil.compareMask = 255;
        stencil.writeMask = 255;
        stencil.reference = 1;
        depth.front = stencil;
        depth.back = stencil;
        config.specializationValue = 1;
        break;
    }
    default:
        // An unknown mode draws opaque with no depth or stencil use, and ignores `depthTest`.
        attachment.blendEnable = VK_FALSE;
        depth.depthTestEnable = VK_FALSE;
        depth.depthWriteEnable = VK_FALSE;
        depth.stencilTestEnable = VK_FALSE;
        config.specializationValue = 0;
        break;
    }
}

// Overrides whatever the type dictates and leaves the rest as the caller set it; an unknown type
// changes nothing. Both reference parameters are outputs as well as inputs.
void ApplyMaterialType(PipelineConfigInfo& config, uint32_t materialType, uint32_t& vertexInputKind,
                       uint32_t& colorAttachmentCount)
{
    switch (materialType)
    {
    case MaterialTypeTwoTargets:
        colorAttachmentCount = 2;
        break;
    case MaterialTypeShadow:
        // Pushes depth away by 2.5 times the polygon's depth slope plus one smallest resolvable
        // depth step: a slope of 0.01 adds 0.025 and that step. A clamp of 0 means no limit.
        config.rasterizationInfo.depthBiasEnable = VK_TRUE;
        config.rasterizationInfo.depthBiasConstantFactor = 1.0f;
        config.rasterizationInfo.depthBiasSlopeFactor = 2.5f;
        config.rasterizationInfo.depthBiasClamp = 0.0f;
        vertexInputKind = VertexInputPosition;
        break;
    case MaterialTypePoints:
        config.inputAssemblyInfo.pNext = nullptr;
        config.inputAssemblyInfo.flags = 0;
        config.inputAssemblyInfo.topology = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
        colorAttachmentCount = 2;
        break;
    case MaterialTypeFrontCulled:
        config.rasterizationInfo.cullMode = VK_CULL_MODE_FRONT_BIT;
        colorAttachmentCount = 2;
        break;
    case MaterialTypeCompute:
        config.colorBlendAttachment.blendEnable = VK_FALSE;
        break;
    case MaterialTypeFullScreen:
    case MaterialTypeScreenSpace:
        // With no vertex attributes, the vertex shader has to produce its own positions, and
        // culling is off so their winding doesn't matter.
        config.rasterizationInfo.cullMode = VK_CULL_MODE_NONE;
        vertexInputKind = VertexInputNone;
        break;
    case MaterialTypeSingleTarget:
        colorAttachmentCount = 1;
        vertexInputKind = VertexInputModel;
        break;
    default:
        break;
    }
}

void ApplyVertexInput(PipelineConfigInfo& config, uint32_t vertexInputKind)
{
    switch (vertexInputKind)
    {
    case VertexInputModel:
        SetBinding(config, kVertexStride);
        config.attributeDescriptions = {
            {0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},     // position
            {1, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 12}, // colour
            {2, 0, VK_FORMAT_R32G32B32_SFLOAT, 28},    // normal
            {3, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 40}, // first texture coordinate set
            {4, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 56}, // second texture coordinate set
        };
        break;
    case VertexInputPosition:
        // The stride stays that of the full vertex although only the position is read, so the same
        // vertex buffers fit: vertex 2 starts at byte 144.
        SetBinding(config, kVertexStride);
        config.attributeDescriptions = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0}};
        break;
    case VertexInputPositionUv0:
        SetBinding(config, kVertexStride);
        // The texture coordinates sit at location 1 here, not 3 as in the full layout, so shaders
        // for the two layouts are not interchangeable.
        config.attributeDescriptions = {{0, 0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                                        {1, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 40}};
        break;
    case VertexInputParticle:
        SetBinding(config, kParticleStride);
        config.attributeDescriptions = {
            {0, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 0},  // position
            {1, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 16}, // velocity
            {2, 0, VK_FORMAT_R32G32B32A32_SFLOAT, 32}, // colour
        };
        break;
    default:
        // Kinds not listed above, including the one for no input, end up with empty lists.
        config.bindingDescriptions.clear();
        config.attributeDescriptions.clear();
        break;
    }
}

// `settings` is changed: on return it holds the layout kind and target count actually used, which
// may differ from what the caller passed.
PipelineConfigInfo ExpandPipelineConfig(PipelineSettings& settings)
{
    PipelineConfigInfo config{};
    if (settings.materialType != MaterialTypeCompute)
        ApplyPipelineDefaults(config);
    // Must come after the defaults, which would reset it to back-face culling, and before the
    // material type, which may override it.
    config.rasterizationInfo.cullMode = settings.cullMode;
    ApplyBlendMode(config, settings.blendMode, settings.depthTest);
    ApplyMaterialType(config, settings.materialType, settings.vertexInputKind, settings.colorAttachmentCount);
    // The model and particle layouts through the pipeline's own setters, the others directly.
    switch (settings.vertexInputKind)
    {
    case VertexInputModel:
        ZePipeline::SetModelVertexInput(config);
        break;
    case VertexInputParticle:
        ZePipeline::SetParticleVertexInput(config);
        break;
    default:
        ApplyVertexInput(config, settings.vertexInputKind);
        break;
    }
    // Copied only now, when blend mode and material type have finished with the template; changing
    // `colorBlendAttachment` later wouldn't reach the copies. Without the independent-blend
    // feature, Vulkan requires all entries to be identical.
    config.colorBlendAttachments.assign(settings.colorAttachmentCount, config.colorBlendAttachment);
    config.colorBlendInfo.attachmentCount = settings.colorAttachmentCount;
    config.subpass = 0;
    return config;
}

// Maps constant id 0 to the four bytes at offset 0 of the specialization data. Without this call
// the map stays empty and shaders keep their own default for that constant.
void AddSpecializationConstant(PipelineConfigInfo& config)
{
    // Exactly one entry, even for a record that is used twice: Vulkan refuses repeated ids.
    config.specializationEntries = {{0, 0, sizeof(uint32_t)}};
    config.specializationInfo.dataSize = sizeof(uint32_t);
}

// Counts are taken from the lists themselves, so they replace any set earlier. Resizing a list
// afterwards can leave its pointer dangling, and a copied or moved record must be linked again,
// because `pData` points inside the record.
void LinkPipelineConfig(PipelineConfigInfo& config)
{
    config.colorBlendInfo.attachmentCount = static_cast<uint32_t>(config.colorBlendAttachments.size());
    config.colorBlendInfo.pAttachments = config.colorBlendAttachments.data();
    config.dynamicStateInfo.dynamicStateCount = static_cast<uint32_t>(config.dynamicStateEnables.size());
    config.dynamicStateInfo.pDynamicStates = config.dynamicStateEnables.data();
    config.specializationInfo.mapEntryCount = static_cast<uint32_t>(config.specializationEntries.size());
    config.specializationInfo.pMapEntries = config.specializationEntries.data();
    config.specializationInfo.dataSize = sizeof(config.specializationValue);
    config.specializationInfo.pData = &config.specializationValue;
}

} // namespace Zetorvin
