#version 450

// The final combine into the swap-chain image: the main colour plus the bloom result, tone mapped.
layout(set = 0, binding = 0) uniform sampler2D mainColor;
layout(set = 0, binding = 1) uniform sampler2D bloomHalf;
#define BLOOM_UNIFORMS_BINDING 2
#include "PostProcessBlocks.glsl"

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

// The main colour is display-referred already (it comes from 8-bit targets), so the curve leaves
// everything below the shoulder untouched and rolls off only what the bloom pushes above it,
// approaching white smoothly instead of clipping.
const float kShoulder = 0.8;

vec3 ToneMap(vec3 color)
{
    vec3 over = max(color - kShoulder, 0.0);
    vec3 rolled = kShoulder + (1.0 - kShoulder) * (1.0 - exp(-over / (1.0 - kShoulder)));
    return mix(color, rolled, step(kShoulder, color));
}

void main()
{
    vec3 base = texture(mainColor, inUv).rgb;
    vec3 glow = UpsampleTent9(bloomHalf, inUv, SourceStep());
    outColor = vec4(ToneMap(base + glow * bloom.intensity), 1.0);
}
