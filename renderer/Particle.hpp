#pragma once

#include <glm/glm.hpp>

#include <cstddef>

namespace Zetorvin
{

// The particle record, the same on the host, in the particle buffers and in the particle
// vertex input: twelve floats, no padding.
struct Particle
{
    glm::vec4 position{0.0f};
    glm::vec4 velocity{0.0f};
    glm::vec4 color{0.0f};
};

static_assert(sizeof(Particle) == 48);
static_assert(offsetof(Particle, position) == 0);
static_assert(offsetof(Particle, velocity) == 16);
static_assert(offsetof(Particle, color) == 32);

} // namespace Zetorvin
