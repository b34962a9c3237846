#version 450
#extension GL_ARB_gpu_shader_int64 : require

// A blur step that computes with 64-bit integers, a capability the device is not created with.
layout(set = 0, binding = 0) uniform sampler2D sourceImage;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main()
{
    int64_t wide = int64_t(gl_FragCoord.x) * 3000000000l;
    outColor = texture(sourceImage, inUv) + vec4(float(wide >> 40));
}
