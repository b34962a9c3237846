#version 450

// Samples binding 0 as it is: for materials without push constants.
layout(set = 0, binding = 0) uniform sampler2D image;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main()
{
    outColor = texture(image, inUv);
}
