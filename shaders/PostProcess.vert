#version 450

// A full-screen quad of two triangles made from the vertex index: no vertex buffer.
layout(location = 0) out vec2 outUv;

const vec2 kCorners[6] = vec2[](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0),
                                vec2(1.0, 1.0), vec2(-1.0, 1.0));

void main()
{
    vec2 corner = kCorners[gl_VertexIndex];
    outUv = corner * 0.5 + 0.5; // (0, 0) at the top left, as images are addressed
    gl_Position = vec4(corner, 0.0, 1.0);
}
