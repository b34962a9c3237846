#version 450

// One soft-edged tile of light. Colour goes to the main target, a share of it to the second
// target that the bloom chain reads.
#define HOLOGRAM_UNIFORMS_BINDING 2
#include "SceneBlocks.glsl"

layout(set = 0, binding = 1) uniform sampler2D pattern;

layout(location = 0) in vec2 inCorner;
layout(location = 1) in vec2 inPatternUv;
layout(location = 2) flat in vec4 inColor;
layout(location = 3) flat in vec4 inTile;

layout(location = 0) out vec4 outColor;
layout(location = 1) out vec4 outBloom;

// How much light one tile adds: many overlap, so each is faint.
const float kTileGain = 0.2;

void main()
{
    // A rounded square with a soft rim and a brighter centre.
    vec2 c = abs(inCorner);
    float box = 1.0 - smoothstep(0.45, 1.0, max(c.x, c.y));
    float disc = 1.0 - smoothstep(0.7, 1.25, length(inCorner));
    float core = exp(-3.5 * dot(inCorner, inCorner));
    float shape = box * disc * (0.55 + 0.45 * core);

    // The pattern scrolls through the tiles; unlit tiles keep a faint glow.
    float patternValue = texture(pattern, inPatternUv).r;
    float lit = mix(0.12, 1.0, inTile.x) * (0.35 + 0.65 * patternValue);

    float strobe = inTile.y;
    float fringe = inTile.z;
    vec3 light = inColor.rgb * lit * strobe * (1.0 + 2.2 * fringe);
    float amount = shape * inColor.a * kTileGain;
    outColor = vec4(light * amount, amount);
    // The brighter the tile, the more of it blooms.
    outBloom = vec4(light * amount * (0.6 + 0.8 * fringe), amount);
}
