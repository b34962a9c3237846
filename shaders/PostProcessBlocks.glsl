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

// Thirteen bilinear taps in three overlapping boxes (centre box weighted 0.5, the four corner
// boxes 0.125 each). It keeps the average energy of the source, blurs while halving and does not
// shimmer as a plain 2x2 box does when bright details move across texels.
vec3 Downsample13(sampler2D source, vec2 uv, vec2 d)
{
    vec3 a = texture(source, uv + d * vec2(-2.0, 2.0)).rgb;
    vec3 b = texture(source, uv + d * vec2(0.0, 2.0)).rgb;
    vec3 c = texture(source, uv + d * vec2(2.0, 2.0)).rgb;
    vec3 e = texture(source, uv + d * vec2(-2.0, 0.0)).rgb;
    vec3 f = texture(source, uv).rgb;
    vec3 g = texture(source, uv + d * vec2(2.0, 0.0)).rgb;
    vec3 h = texture(source, uv + d * vec2(-2.0, -2.0)).rgb;
    vec3 i = texture(source, uv + d * vec2(0.0, -2.0)).rgb;
    vec3 j = texture(source, uv + d * vec2(2.0, -2.0)).rgb;
    vec3 k = texture(source, uv + d * vec2(-1.0, 1.0)).rgb;
    vec3 l = texture(source, uv + d * vec2(1.0, 1.0)).rgb;
    vec3 m = texture(source, uv + d * vec2(-1.0, -1.0)).rgb;
    vec3 n = texture(source, uv + d * vec2(1.0, -1.0)).rgb;

    return f * 0.125 + (a + c + h + j) * 0.03125 + (b + e + g + i) * 0.0625 + (k + l + m + n) * 0.125;
}

// A 3x3 tent (1 2 1 / 2 4 2 / 1 2 1, over 16) of bilinear taps: a smooth enlargement that hides
// the blockiness of the smaller image.
vec3 UpsampleTent9(sampler2D source, vec2 uv, vec2 d)
{
    vec3 sum = texture(source, uv).rgb * 4.0;
    sum += (texture(source, uv + vec2(0.0, d.y)).rgb + texture(source, uv - vec2(0.0, d.y)).rgb +
            texture(source, uv + vec2(d.x, 0.0)).rgb + texture(source, uv - vec2(d.x, 0.0)).rgb) *
           2.0;
    sum += texture(source, uv + d).rgb + texture(source, uv - d).rgb + texture(source, uv + vec2(d.x, -d.y)).rgb +
           texture(source, uv + vec2(-d.x, d.y)).rgb;
    return sum * (1.0 / 16.0);
}
