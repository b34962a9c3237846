#version 450

// Writes each model vertex, drawn as a point, to the texel of its vertex index in two
// single-float targets; the push block chooses which two of its eighteen floats.
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec3 normal;
layout(location = 3) in vec4 uv0;
layout(location = 4) in vec4 uv1;

layout(push_constant) uniform Readback
{
    ivec4 shape; // x: texels per row, y: rows, z: the pair of floats, 0 to 8
}
readback;

layout(location = 0) flat out float outFirst;
layout(location = 1) flat out float outSecond;

void main()
{
    int width = readback.shape.x;
    vec2 texel = vec2(gl_VertexIndex % width, gl_VertexIndex / width) + 0.5;
    gl_Position = vec4(texel / vec2(width, readback.shape.y) * 2.0 - 1.0, 0.0, 1.0);
    gl_PointSize = 1.0;
    float floats[18] = float[18](position.x, position.y, position.z, color.r, color.g, color.b, color.a,
                                 normal.x, normal.y, normal.z, uv0.x, uv0.y, uv0.z, uv0.w, uv1.x, uv1.y,
                                 uv1.z, uv1.w);
    int pair = readback.shape.z;
    outFirst = floats[2 * pair];
    outSecond = floats[2 * pair + 1];
}
