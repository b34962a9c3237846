#version 450

#define OBJECT_PUSH_CONSTANTS
#include "SceneBlocks.glsl"

layout(set = 0, binding = 1) uniform sampler2D logo;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main()
{
    outColor = texture(logo, inUv) * object.color;
}
