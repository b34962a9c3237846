/*
 * Turns the camera entity with the mouse and moves it with the keys. While the look action is
 * held, MouseLook reads the cursor against the window's centre, Look turns the difference into
 * pitch and yaw, and the cursor is put back before Move runs; otherwise only Move runs. Look and
 * Step work on a Transform alone and need no window.
 */
#include "CameraController.hpp"

#include "Transform.hpp"
#include "ZeEntity.hpp"

#include <GLFW/glfw3.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

namespace Zetorvin
{

namespace
{
constexpr float kPitchLimit = 1.4835298f; // 85 degrees
constexpr float kFullTurn = 6.2831855f;
constexpr float kMoveFactor = 0.33f;
constexpr float kSlowFactor = 0.25f;
constexpr float kLeastMove = 1.1920929e-7f;

// -1, 0 or 1: how the cursor lies from the centre along one axis, whole pixels only.
float Direction(int32_t centre, double cursor)
{
    const double clamped = std::clamp(cursor, -1.0e9, 1.0e9); // keeps the truncation defined
    // Both sides are whole pixels: with centre 400, a cursor at 400.7 gives 0, and one at 403.2
    // gives -3, which becomes -1.
    const int64_t offset = static_cast<int64_t>(centre) - static_cast<int64_t>(clamped);
    return static_cast<float>(std::clamp<int64_t>(offset, -1, 1));
}
} // namespace

void CameraController::MouseLook(WindowSettings& settings, ZeInputState& input, float deltaTime,
                                 ZeEntity& camera)
{
    GLFWwindow* window = settings.window;
    if (!window || !input.IsHeld(kMouseLookAction))
    {
        firstFrame = true;
        if (window)
            glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
        Move(settings, deltaTime, camera);
        return;
    }

    const int32_t centreX = settings.width / 2;
    const int32_t centreY = settings.height / 2;
    // Without this first centring, the place where the cursor happened to rest would turn the
    // camera as soon as the action is held.
    if (firstFrame)
    {
        glfwSetCursorPos(window, centreX, centreY);
        firstFrame = false;
    }
    double cursorX = 0.0;
    double cursorY = 0.0;
    glfwGetCursorPos(window, &cursorX, &cursorY);
    glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    Look(centreX, centreY, cursorX, cursorY, deltaTime, camera.transform);
    // A cursor left off-centre would keep turning the camera while the mouse is at rest.
    glfwSetCursorPos(window, centreX, centreY);
    Move(settings, deltaTime, camera);
}

void CameraController::Move(WindowSettings& settings, float deltaTime, ZeEntity& camera)
{
    Step(KeysDown(settings, keys), deltaTime, camera.transform);
}

void CameraController::Look(int32_t centreX, int32_t centreY, double cursorX, double cursorY, float deltaTime,
                            Transform& transform) const
{
    const float dx = Direction(centreX, cursorX);
    const float dy = Direction(centreY, cursorY);
    float& pitch = transform.rotation.x;
    float& yaw = transform.rotation.y;
    pitch = std::clamp(pitch - dy * lookSensitivity * deltaTime, -kPitchLimit, kPitchLimit);
    yaw = yaw - dx * lookSensitivity * deltaTime;
    // floor lifts negative angles too: -0.1 / kFullTurn floors to -1, so one turn is added and yaw
    // becomes about 6.183.
    yaw = yaw - std::floor(yaw / kFullTurn) * kFullTurn;
}

void CameraController::Step(const std::array<bool, 8>& down, float deltaTime, Transform& transform) const
{
    const glm::mat4 m = ZeEntity::TransformMatrix(transform);
    const glm::vec3 forward = glm::normalize(glm::vec3(-m[0][2], -m[1][2], m[2][2]));
    // There is no y part, so moving sideways alone keeps the height.
    const glm::vec3 right(forward.z, 0.0f, -forward.x);
    const glm::vec3 up = glm::cross(forward, right);

    const float speed = down[6] ? fastMoveSpeed : moveSpeed;
    const float factor = down[7] ? kSlowFactor : 1.0f;

    glm::vec3 direction(0.0f);
    if (down[3])
        direction -= forward;
    if (down[2])
        direction += forward;
    if (down[0])
        direction -= right;
    if (down[1])
        direction += right;
    if (down[5])
        direction -= up;
    if (down[4])
        direction += up;

    // Opposite keys cancel to a zero vector, which normalize would turn into NaN. The limit
    // applies to the squared length.
    if (glm::dot(direction, direction) > kLeastMove)
        transform.translation += glm::normalize(direction) * factor * speed * deltaTime * kMoveFactor;
}

} // namespace Zetorvin
