#version 450

// A screen-space quad of six vertices without a vertex buffer. The push block's model matrix
// places it in normalised device coordinates with +y up: translation (0.92, 0.85) and scale
// (0.0625, 0.125) put a square-looking logo in the top right corner of a 16:9 frame.
#define SCENE_UNIFORMS_BINDING 0
#define OBJECT_PUSH_CONSTANTS
#include "SceneBlocks.glsl"

layout(location = 0) out vec2 outUv;

const vec2 kCorners[6] = vec2[](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0),
                                vec2(1.0, 1.0), vec2(-1.0, 1.0));

void main()
{
    vec2 corner = kCorners[gl_VertexIndex];
    vec4 placed = object.modelMatrix * vec4(corner, 0.0, 1.0);
    // Textures are loaded bottom row first, so v grows upwards like the corner.
    outUv = corner * 0.5 + 0.5;
    gl_Position = vec4(placed.x, -placed.y, 0.0, 1.0);
}
