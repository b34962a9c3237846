#version 450

// Draws the model's triangles in their vertex colour; each instance moves one unit to the right.
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec4 uv0;
layout(location = 4) in vec4 uv1;

layout(location = 0) out vec4 outColor;

void main()
{
    outColor = color + vec4(normal, 0.0) * 0.0 + (uv0 + uv1) * 0.0;
    gl_Position = vec4(position.xy + vec2(gl_InstanceIndex, 0.0), 0.5, 1.0);
}
