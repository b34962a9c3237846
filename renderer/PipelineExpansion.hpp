#pragma once

#include <cstdint>

#include "PipelineConfigInfo.hpp"

namespace Zetorvin
{

// Blend modes and material types that the expansion tables know by number.
enum BlendMode : uint32_t
{
    BlendOpaque = 0,
    BlendAlpha = 1,
    BlendAdditive = 2,
    BlendStencilWrite = 3,
};

enum MaterialType : uint32_t
{
    MaterialTypeTwoTargets = 0,   // main-pass geometry into both colour targets (the hologram)
    MaterialTypeShadow = 1,       // depth-biased, position-only
    MaterialTypePoints = 2,       // point list into both colour targets
    MaterialTypeFrontCulled = 3,  // front faces culled, both colour targets
    MaterialTypeCompute = 4,      // compute pipeline: no fixed-function state at all
    MaterialTypeFullScreen = 5,   // post-process quad made by the vertex shader
    MaterialTypeScreenSpace = 6,  // screen-space quad made by the vertex shader
    MaterialTypeSingleTarget = 7, // model vertices into one colour target (visibility)
};

enum VertexInputKind : uint32_t
{
    VertexInputModel = 0,       // the whole 72-byte Vertex
    VertexInputPosition = 1,    // position only
    VertexInputPositionUv0 = 2, // position and first texture coordinate set
    VertexInputParticle = 3,    // the 48-byte Particle
    VertexInputNone = 4,        // and above: the vertex shader makes its own vertices
};

// The numbers of a material that choose its fixed-function state. The material type may change
// `vertexInputKind` and `colorAttachmentCount`; the expansion writes the result back here.
struct PipelineSettings
{
    uint32_t blendMode = BlendOpaque;
    uint32_t materialType = 0;
    uint32_t cullMode = VK_CULL_MODE_NONE;
    bool depthTest = true;
    uint32_t vertexInputKind = VertexInputModel;
    uint32_t colorAttachmentCount = 1;
};

// The record's state before a material's numbers are applied (never used for compute).
void ApplyPipelineDefaults(PipelineConfigInfo& config);
// Colour blending, depth test and write, stencil and specialization value of a blend mode.
void ApplyBlendMode(PipelineConfigInfo& config, uint32_t blendMode, bool depthTest);
// The material type's changes to the record and to the material's kind and attachment count.
void ApplyMaterialType(PipelineConfigInfo& config, uint32_t materialType, uint32_t& vertexInputKind,
                       uint32_t& colorAttachmentCount);
// Replaces both vertex-input lists with those of the kind (kinds 4 and above: none).
void ApplyVertexInput(PipelineConfigInfo& config, uint32_t vertexInputKind);

// The whole expansion of a material's numbers, in order: defaults (unless compute), cull mode,
// blend mode, material type, vertex input, then `colorAttachmentCount` copies of the attachment
// state. Render pass and pipeline layout are left for the caller.
PipelineConfigInfo ExpandPipelineConfig(PipelineSettings& settings);

// Adds the one specialization constant (id 0, 4 bytes, `specializationValue`) to the record.
void AddSpecializationConstant(PipelineConfigInfo& config);

// Points the record's create-info structures at its own lists and values. Call it after the
// record reached its final place in memory and before handing it to Vulkan.
void LinkPipelineConfig(PipelineConfigInfo& config);

} // namespace Zetorvin
