#version 450

// Reads the whole 72-byte model vertex (vertex-input kind 0).
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec4 uv0;
layout(location = 4) in vec4 uv1;

layout(location = 0) out vec2 outUv;

void main()
{
    outUv = uv0.xy + uv1.zw * color.a;
    gl_Position = vec4(position + normal * 0.0, 1.0);
}
