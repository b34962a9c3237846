#version 450

// A bright square on black in both colour targets of the main pass: the known input of the bloom
// chain. The square is placed by the object block an entity without a model pushes: its centre
// is the placement's translation (xy) and half its size the placement's scale (xy), both in
// texture coordinates.
layout(push_constant) uniform Object
{
    mat4 model;
}
object;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outMain;
layout(location = 1) out vec4 outSecond;

void main()
{
    vec2 distance = abs(inUv - object.model[3].xy);
    vec2 halfSize = vec2(object.model[0].x, object.model[1].y);
    float inside = float(all(lessThanEqual(distance, halfSize)));
    outMain = vec4(vec3(inside), 1.0);
    outSecond = vec4(vec3(inside), 1.0);
}
