#version 450

// One step down the bloom chain: the source is twice the size of the target.
layout(set = 0, binding = 0) uniform sampler2D sourceImage;
#define BLOOM_UNIFORMS_BINDING 1
#include "PostProcessBlocks.glsl"

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main()
{
    outColor = vec4(Downsample13(sourceImage, inUv, SourceStep()), 1.0);
}
