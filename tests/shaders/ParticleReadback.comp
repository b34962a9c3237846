#version 450

// Copies the two particle buffers of a storage pair into the two host-visible buffers of another.
layout(local_size_x = 64) in;

layout(set = 0, binding = 0) readonly buffer First
{
    float values[];
}
first;

layout(set = 0, binding = 1) readonly buffer Second
{
    float values[];
}
second;

layout(set = 0, binding = 2) writeonly buffer FirstCopy
{
    float values[];
}
firstCopy;

layout(set = 0, binding = 3) writeonly buffer SecondCopy
{
    float values[];
}
secondCopy;

void main()
{
    uint i = gl_GlobalInvocationID.x;
    if (i < first.values.length())
        firstCopy.values[i] = first.values[i];
    if (i < second.values.length())
        secondCopy.values[i] = second.values[i];
}
