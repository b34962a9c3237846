#version 450

// Depth only: the model's position through the shadow light's view and projection.
#define SHADOW_UNIFORMS_BINDING 0
#define OBJECT_PUSH_CONSTANTS
#include "SceneBlocks.glsl"

layout(location = 0) in vec3 inPosition;

void main()
{
    gl_Position = shadow.lightProjection * shadow.lightView * object.modelMatrix * vec4(inPosition, 1.0);
}
