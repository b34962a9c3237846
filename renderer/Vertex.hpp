#pragma once

#include <glm/glm.hpp>

#include <cstddef>

namespace Zetorvin
{

// The model vertex: eighteen floats, no padding. Written by the model builder, read by the
// model pipelines at binding 0, locations 0 to 4.
struct Vertex
{
    glm::vec3 position{0.0f};
    glm::vec4 color{0.0f};
    glm::vec3 normal{0.0f};
    glm::vec4 uv0{0.0f};
    glm::vec4 uv1{0.0f};
};

static_assert(sizeof(Vertex) == 72);
static_assert(offsetof(Vertex, position) == 0);
static_assert(offsetof(Vertex, color) == 12);
static_assert(offsetof(Vertex, normal) == 28);
static_assert(offsetof(Vertex, uv0) == 40);
static_assert(offsetof(Vertex, uv1) == 56);

} // namespace Zetorvin
