#version 450

// Reads only the position of the model vertex (vertex-input kind 1, the shadow map's).
layout(location = 0) in vec3 position;

void main()
{
    gl_Position = vec4(position, 1.0);
}
