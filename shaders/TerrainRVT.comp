#version 450

// Renders one page of the terrain's runtime virtual texture into its atlas square: the base
// colour, shaded by the height map's slope and tinted by its height, with the height in alpha.
// The content is one continuous function of the virtual uv, so every level shows the same
// terrain at its own resolution and the border texels continue the neighbouring pages.
layout(local_size_x = 8, local_size_y = 8) in;

layout(set = 0, binding = 0, rgba8) uniform writeonly image2D atlasLevel0;
layout(set = 0, binding = 1) uniform sampler2D heightMap;
layout(set = 0, binding = 2) uniform sampler2D baseColour;
#include "VirtualTextureBlocks.glsl"

const vec3 kSunDirection = vec3(0.4, 0.8, 0.3) / length(vec3(0.4, 0.8, 0.3));
const int kMaxTapsPerAxis = 4;

// One bilinear tap between texel centres, whatever the sampler's filter and address mode: the
// height map ends at its edge, the base colour repeats.
vec4 Bilinear(sampler2D source, vec2 uv, bool repeat)
{
    ivec2 size = textureSize(source, 0);
    vec2 texel = uv * vec2(size) - 0.5;
    ivec2 base = ivec2(floor(texel));
    vec2 f = texel - vec2(base);
    ivec2 corner[4] = ivec2[4](base, base + ivec2(1, 0), base + ivec2(0, 1), base + ivec2(1, 1));
    vec4 c[4];
    for (int i = 0; i < 4; ++i)
    {
        ivec2 at = repeat ? ((corner[i] % size) + size) % size : clamp(corner[i], ivec2(0), size - 1);
        c[i] = texelFetch(source, at, 0);
    }
    return mix(mix(c[0], c[1], f.x), mix(c[2], c[3], f.x), f.y);
}

float Height(vec2 uv)
{
    return Bilinear(heightMap, uv, false).r;
}

vec4 Shade(vec2 uv)
{
    vec2 d = 1.0 / vec2(textureSize(heightMap, 0));
    float h = Height(uv);
    vec2 rise = vec2(Height(uv + vec2(d.x, 0.0)) - Height(uv - vec2(d.x, 0.0)),
                     Height(uv + vec2(0.0, d.y)) - Height(uv - vec2(0.0, d.y)));
    // World-space slope: the rise in world units over the run of two height texels.
    vec2 slope = rise * terrainPage.heightScale / (2.0 * d * terrainPage.worldSize);
    vec3 normal = normalize(vec3(-slope.x, 1.0, -slope.y));
    float light = 0.35 + 0.65 * max(dot(normal, kSunDirection), 0.0);
    vec3 tint = mix(vec3(0.55, 0.6, 0.7), vec3(1.15, 1.1, 1.0), h);
    vec3 base = Bilinear(baseColour, uv * terrainPage.colourTiling, true).rgb;
    return vec4(clamp(base * tint * light, 0.0, 1.0), h);
}

// Taps per axis: enough that no source texel is skipped when one atlas texel covers several
// (the coarse levels), one where the sources are magnified.
int TapsPerAxis()
{
    vec2 colour = terrainPage.uvStep * vec2(textureSize(baseColour, 0)) * terrainPage.colourTiling;
    vec2 height = terrainPage.uvStep * vec2(textureSize(heightMap, 0));
    float footprint = max(max(colour.x, colour.y), max(height.x, height.y));
    return clamp(int(ceil(footprint)), 1, kMaxTapsPerAxis);
}

void main()
{
    ivec2 texel = ivec2(gl_GlobalInvocationID.xy);
    if (any(greaterThanEqual(texel, terrainPage.squareSize)))
        return;

    vec2 corner = terrainPage.uvOrigin + vec2(texel) * terrainPage.uvStep;
    int taps = TapsPerAxis();
    vec4 sum = vec4(0.0);
    for (int j = 0; j < taps; ++j)
        for (int i = 0; i < taps; ++i)
            sum += Shade(corner + (vec2(i, j) + 0.5) / float(taps) * terrainPage.uvStep);
    imageStore(atlasLevel0, terrainPage.squareOrigin + texel, sum / float(taps * taps));
}
