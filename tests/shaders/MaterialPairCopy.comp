#version 450

// Reads the first buffer of a storage pair and writes the second: out = in + add.
layout(local_size_x = 64) in;

layout(set = 0, binding = 0) readonly buffer Source
{
    float values[];
}
source;

layout(set = 0, binding = 1) writeonly buffer Target
{
    float values[];
}
target;

layout(push_constant) uniform Push
{
    float add;
}
push;

void main()
{
    uint i = gl_GlobalInvocationID.x;
    if (i < source.values.length())
        target.values[i] = source.values[i] + push.add;
}
