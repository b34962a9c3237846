#version 450

// Reads the position and the first texture coordinate set (vertex-input kind 2).
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 uv0;

layout(location = 0) out vec2 outUv;

void main()
{
    outUv = uv0.xy;
    gl_Position = vec4(position, 1.0);
}
