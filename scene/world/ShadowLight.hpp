#pragma once

#include <glm/glm.hpp>

#include <array>
#include <memory>

namespace Zetorvin
{

// Makes an entity of the sorted list a shadow-casting light.
struct ShadowLight
{
    // 0: the light's projection, 1: its view, 2: the inverse of its view.
    std::unique_ptr<std::array<glm::mat4, 3>> matrices = std::make_unique<std::array<glm::mat4, 3>>();
    float intensity = 0.0f;
    bool directional = false;
};

} // namespace Zetorvin
