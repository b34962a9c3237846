#version 450

// One flat colour: a stand-in for the UI pass's logo material in tests of the scene's UI.
layout(location = 0) in vec2 inUv;
layout(location = 0) out vec4 outColor;

void main()
{
    outColor = vec4(inUv, 1.0, 1.0);
}
