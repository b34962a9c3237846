#pragma once

#include <glm/glm.hpp>

namespace Zetorvin
{

// An entity's placement. With `useMatrix` set, `matrix` is the placement and the three
// components are ignored; `matrix` starts all zero, not as the identity.
struct Transform
{
    glm::vec3 translation{0.0f};
    glm::vec3 rotation{0.0f}; // Euler angles in radians about X, Y and Z
    glm::vec3 scale{1.0f};
    bool useMatrix = false;
    glm::mat4 matrix{0.0f};
};

} // namespace Zetorvin
