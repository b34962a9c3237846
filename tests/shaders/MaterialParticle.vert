#version 450

// Reads the 48-byte particle record (vertex-input kind 3) and draws it as a point.
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 velocity;
layout(location = 2) in vec4 color;

layout(location = 0) out vec2 outUv;

void main()
{
    outUv = color.xy + velocity.xy * 0.0;
    gl_PointSize = 1.0;
    gl_Position = vec4(position.xyz, 1.0);
}
