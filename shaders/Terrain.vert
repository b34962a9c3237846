#version 450

// The terrain: a flat grid model lifted by the height map. Its virtual-texture coordinate is its
// position across the first shape's bounds, so the grid needs no texture coordinates of its own.
#define SCENE_UNIFORMS_BINDING 0
#define OBJECT_PUSH_CONSTANTS
#include "SceneBlocks.glsl"

layout(set = 0, binding = 1) uniform sampler2D heightmap;

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec4 inColor;
layout(location = 2) in vec3 inNormal;
layout(location = 3) in vec4 inUv0;
layout(location = 4) in vec4 inUv1;

layout(location = 0) out vec2 outVirtualUv;

// Height of the brightest texel, as a share of the grid's larger side.
const float kHeightShare = 0.1;

void main()
{
    vec2 extent = max(object.boundsMax.xz - object.boundsMin.xz, vec2(1e-6));
    vec2 uv = clamp((inPosition.xz - object.boundsMin.xz) / extent, 0.0, 1.0);
    float height = textureLod(heightmap, uv, 0.0).r * kHeightShare * max(extent.x, extent.y);
    vec3 position = inPosition + vec3(0.0, height, 0.0);
    outVirtualUv = uv;
    gl_Position = scene.projection * scene.view * object.modelMatrix * vec4(position, 1.0);
}
