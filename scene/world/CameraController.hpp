#pragma once

#include "WindowSettings.hpp"
#include "ZeInputState.hpp"

#include <array>
#include <cstdint>

namespace Zetorvin
{

class ZeEntity;
struct Transform;

// The fly camera: turns the camera entity with the mouse while mouse look is on and moves it
// with eight keys. The entity's rotation holds pitch (x, positive looks down) and yaw (y).
class CameraController
{
public:
    // Turns the camera while mouse look is on (hiding and re-centring the cursor), then moves it.
    // With mouse look off the cursor is shown and the next look starts from the centre.
    void MouseLook(WindowSettings& settings, ZeInputState& input, float deltaTime, ZeEntity& camera);
    // Moves the camera by the keys that are down.
    void Move(WindowSettings& settings, float deltaTime, ZeEntity& camera);

    // The turn for a cursor at (cursorX, cursorY) with the centre at (centreX, centreY): only the
    // direction of each axis counts; pitch is clamped to +-85 degrees, yaw wrapped into [0, 2 pi).
    void Look(int32_t centreX, int32_t centreY, double cursorX, double cursorY, float deltaTime,
              Transform& transform) const;
    // The move for the keys that are down, in `keys` order: along the camera's forward, right
    // and up directions, normalised, at moveSpeed (fastMoveSpeed with the fast key, a quarter
    // with the slow key) times 0.33.
    void Step(const std::array<bool, 8>& down, float deltaTime, Transform& transform) const;

    // Left, right, forward, backward, up, down, fast, slow.
    std::array<int32_t, 8> keys{65, 68, 87, 83, 69, 81, 340, 32};
    float moveSpeed = 12.0f;
    float fastMoveSpeed = 24.0f;
    float lookSensitivity = 2.0f;
    bool firstFrame = true;
};

} // namespace Zetorvin
