#version 450

// Shows the pipeline's specialization constant 0: red when it is 1 (stencil-writing materials),
// green when it is 0. No descriptors, no push constants.
layout(constant_id = 0) const uint stencilWrite = 0;

layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main()
{
    float on = float(stencilWrite);
    outColor = vec4(on, 1.0 - on, 0.0, 1.0);
}
