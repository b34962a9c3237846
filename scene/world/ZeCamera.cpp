/*
 * Turns a position and pitch/yaw into a right-handed view matrix and its inverse; the projection
 * is left alone.
 */
#include "ZeCamera.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Zetorvin
{

void ZeCamera::SetView(const glm::vec3& position, const glm::vec3& rotation)
{
    const float pitch = rotation.x;
    const float yaw = rotation.y;
    const glm::vec3 forward(std::cos(pitch) * std::sin(yaw), -std::sin(pitch),
                            std::cos(pitch) * std::cos(yaw));
    // Needs pitch short of ±pi/2, where forward would run parallel to the up vector.
    view = glm::lookAtRH(position, position + forward, glm::vec3(0.0f, 1.0f, 0.0f));
    inverseView = glm::inverse(view);
}

} // namespace Zetorvin
