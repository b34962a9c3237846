#version 450

// A bright square on black in both colour targets of the main pass: the known input of the bloom
// chain. The push block gives the square's centre (xy) and half its size (zw) in texture
// coordinates.
layout(push_constant) uniform Square
{
    vec4 rect;
}
square;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outMain;
layout(location = 1) out vec4 outSecond;

void main()
{
    vec2 distance = abs(inUv - square.rect.xy);
    float inside = float(all(lessThanEqual(distance, square.rect.zw)));
    outMain = vec4(vec3(inside), 1.0);
    outSecond = vec4(vec3(inside), 1.0);
}
