#version 450

// Writes the terrain page atlas with a work group of 1024 x 1024 invocations, more than any
// device allows.
layout(local_size_x = 1024, local_size_y = 1024) in;

layout(set = 0, binding = 0, rgba8) uniform writeonly image2D atlasLevel0;

void main()
{
    imageStore(atlasLevel0, ivec2(gl_GlobalInvocationID.xy), vec4(1.0));
}
