// The two blocks every post-process and bloom pass reads. Include after defining
// BLOOM_UNIFORMS_BINDING, the binding number of the bloom uniform buffer in the material.

// 16 bytes pushed per pass: the sampling step in texture coordinates of the full render size,
// already scaled by the pass's spread (spread x half a full-size texel).
layout(push_constant) uniform PostPushConstants
{
    vec2 texelStep;
    vec2 unused;
}
post;

// 16 bytes per frame from the tuning panel.
layout(set = 0, binding = BLOOM_UNIFORMS_BINDING) uniform BloomUniforms
{
    float downsampleSpread; // already folded into the push block's step by the application
    float filterScale;      // scales every filter footprint; 1.0 keeps it as pushed
    float intensity;        // pulsed bloom intensity of the final combine
    float unusedBloom;
}
bloom;

// One texel of the source image at spread 1: the pushed step covers half of one.
vec2 SourceStep()
{
    return 2.0 * post.texelStep * bloom.filterScale;
}

// One bilinear tap whatever the sampler's filter: the bloom targets' sampler filters nearest,
// and the filters below are designed around bilinear taps (each tap averages a 2 x 2 texel
// footprint). Reads clamp to the edge so the image border does not darken the glow.
vec3 Tap(sampler2D source, vec2 uv)
{
    ivec2 size = textureSize(source, 0);
    vec2 texel = uv * vec2(size) - 0.5;
    ivec2 base = ivec2(floor(texel));
    vec2 f = texel - vec2(base);
    ivec2 top = size - 1;
    vec3 c00 = texelFetch(source, clamp(base, ivec2(0), top), 0).rgb;
    vec3 c10 = texelFetch(source, clamp(base + ivec2(1, 0), ivec2(0), top), 0).rgb;
    vec3 c01 = texelFetch(source, clamp(base + ivec2(0, 1), ivec2(0), top), 0).rgb;
    vec3 c11 = texelFetch(source, clamp(base + ivec2(1, 1), ivec2(0), top), 0).rgb;
    return mix(mix(c00, c10, f.x), mix(c01, c11, f.x), f.y);
}

// Thirteen bilinear taps in three overlapping boxes (centre box weighted 0.5, the four corner
// boxes 0.125 each). It keeps the average energy of the source, blurs while halving and does not
// shimmer as a plain 2x2 box does when bright details move across texels.
vec3 Downsample13(sampler2D source, vec2 uv, vec2 d)
{
    vec3 a = Tap(source, uv + d * vec2(-2.0, 2.0));
    vec3 b = Tap(source, uv + d * vec2(0.0, 2.0));
    vec3 c = Tap(source, uv + d * vec2(2.0, 2.0));
    vec3 e = Tap(source, uv + d * vec2(-2.0, 0.0));
    vec3 f = Tap(source, uv);
    vec3 g = Tap(source, uv + d * vec2(2.0, 0.0));
    vec3 h = Tap(source, uv + d * vec2(-2.0, -2.0));
    vec3 i = Tap(source, uv + d * vec2(0.0, -2.0));
    vec3 j = Tap(source, uv + d * vec2(2.0, -2.0));
    vec3 k = Tap(source, uv + d * vec2(-1.0, 1.0));
    vec3 l = Tap(source, uv + d * vec2(1.0, 1.0));
    vec3 m = Tap(source, uv + d * vec2(-1.0, -1.0));
    vec3 n = Tap(source, uv + d * vec2(1.0, -1.0));

    return f * 0.125 + (a + c + h + j) * 0.03125 + (b + e + g + i) * 0.0625 + (k + l + m + n) * 0.125;
}

// A 3x3 tent (1 2 1 / 2 4 2 / 1 2 1, over 16) of bilinear taps: a smooth enlargement that hides
// the blockiness of the smaller image.
vec3 UpsampleTent9(sampler2D source, vec2 uv, vec2 d)
{
    vec3 sum = Tap(source, uv) * 4.0;
    sum += (Tap(source, uv + vec2(0.0, d.y)) + Tap(source, uv - vec2(0.0, d.y)) +
            Tap(source, uv + vec2(d.x, 0.0)) + Tap(source, uv - vec2(d.x, 0.0))) *
           2.0;
    sum += Tap(source, uv + d) + Tap(source, uv - d) + Tap(source, uv + vec2(d.x, -d.y)) +
           Tap(source, uv + vec2(-d.x, d.y));
    return sum * (1.0 / 16.0);
}
