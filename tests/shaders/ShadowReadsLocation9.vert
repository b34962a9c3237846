#version 450

// The shadow map's vertex shader, but it also reads an attribute at location 9, which no
// vertex-input kind provides.
layout(set = 0, binding = 0) uniform ShadowUniforms
{
    mat4 lightProjection;
    mat4 lightView;
}
shadow;

layout(location = 0) in vec3 inPosition;
layout(location = 9) in vec4 inExtra;

void main()
{
    gl_Position = shadow.lightProjection * shadow.lightView * vec4(inPosition + inExtra.xyz, 1.0);
}
