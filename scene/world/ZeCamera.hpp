#pragma once

#include <glm/glm.hpp>

namespace Zetorvin
{

// The camera's matrices. The main loop writes `projection` every frame; SetView writes the
// view and its inverse from the camera entity's pose.
class ZeCamera
{
public:
    // Looks from `position` along (cos pitch sin yaw, -sin pitch, cos pitch cos yaw), +Y up;
    // rotation is (pitch, yaw, roll) in radians and roll is not read.
    void SetView(const glm::vec3& position, const glm::vec3& rotation);

    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 inverseView{1.0f};
};

} // namespace Zetorvin
