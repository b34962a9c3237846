#version 450

// The logo's fragment shader reading a 64 KB uniform block at the scene block's binding, which
// holds 712 bytes.
layout(set = 0, binding = 0) uniform Wide
{
    vec4 values[4096];
}
wide;

layout(set = 0, binding = 1) uniform sampler2D logo;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main()
{
    outColor = texture(logo, inUv) * wide.values[int(inUv.x * 4095.0)];
}
