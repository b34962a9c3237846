#version 450

// Virtual-texture feedback: each pixel names the page, and the level, that the terrain needs
// there. R and G carry the page's column and row as a share of the level's side (x / side x 255,
// rounded), B the level (level x 51) and A a fixed 128 that marks a request; the cleared
// background has A = 255 and requests nothing.
//
// The geometry is the virtual texture's fixed one. It is compiled in rather than read from the
// page-table block because that block reaches the GPU only after the first feedback has been
// analysed, and the first feedback must already be valid.
layout(location = 0) in vec2 inVirtualUv;
layout(location = 0) out vec4 outFeedback;

const int kPagesPerSide = 32;       // at level 0
const int kMaxLevel = 5;            // one page at the top
const float kPageTexels = 1024.0;   // texels of one page side
const float kFeedbackReduction = 4.0; // log2: the visibility pass renders at 1/16 of the frame

void main()
{
    vec2 uv = clamp(inVirtualUv, 0.0, 1.0);
    vec2 texel = uv * float(kPagesPerSide) * kPageTexels;
    vec2 dx = dFdx(texel);
    vec2 dy = dFdy(texel);
    float footprint = max(dot(dx, dx), dot(dy, dy));
    // The derivatives are those of the reduced feedback image; the full-size frame samples
    // finer by the reduction.
    float lod = 0.5 * log2(max(footprint, 1e-12)) - kFeedbackReduction;
    int level = clamp(int(floor(lod)), 0, kMaxLevel);

    int side = kPagesPerSide >> level;
    ivec2 page = clamp(ivec2(floor(uv * float(side))), ivec2(0), ivec2(side - 1));
    vec2 rg = round(vec2(page) * 255.0 / float(side));
    outFeedback = vec4(rg / 255.0, float(level * 51) / 255.0, 128.0 / 255.0);
}
