#version 450

layout(location = 0) flat in float inFirst;
layout(location = 1) flat in float inSecond;
layout(location = 0) out float outFirst;
layout(location = 1) out float outSecond;

void main()
{
    outFirst = inFirst;
    outSecond = inSecond;
}
