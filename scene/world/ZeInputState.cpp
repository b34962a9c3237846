/*
 * Turns key state into one-shot and latched action flags. The key callback records presses in the
 * window's settings, IsKeyDown merges them with the live state, and PollActionKeys feeds the
 * result to ApplyActionKeys. One-shot flags stay set until ConsumeAction clears them. Quit and
 * time-frozen share the number 0 but live in separate maps.
 */
#include "ZeInputState.hpp"

#include <GLFW/glfw3.h>

#include <utility>

namespace Zetorvin
{

ZeInputState::ZeInputState()
    : pressed{{kMouseLookAction, false}, {kQuitAction, false}}, held{{kMouseLookAction, false},
                                                                     {kTimeFrozenAction, false}}
{
}

bool ZeInputState::ConsumeAction(int32_t action)
{
    // Looks up with find, as operator[] would insert the unknown action.
    const auto found = pressed.find(action);
    if (found == pressed.end() || !found->second)
        return false;
    found->second = false;
    return true;
}

bool ZeInputState::IsHeld(int32_t action) const
{
    const auto found = held.find(action);
    return found != held.end() && found->second;
}

void ApplyActionKeys(const std::array<bool, 5>& down, ZeInputState& input)
{
    if (down[0])
        input.pressed[kQuitAction] = true;
    if (down[1])
        input.held[kTimeFrozenAction] = false;
    if (down[2])
        input.held[kTimeFrozenAction] = true;
    if (down[3])
        input.held[kMouseLookAction] = true;
    if (down[4])
        input.held[kMouseLookAction] = false;
}

void KeyTapCallback(GLFWwindow* window, int key, int, int action, int)
{
    auto* settings = static_cast<WindowSettings*>(glfwGetWindowUserPointer(window));
    // Repeats and releases are not recorded, and the range check rejects GLFW's unknown key, -1.
    if (settings && action == GLFW_PRESS && key >= 0 && static_cast<size_t>(key) < kKeyCodeCount)
        settings->keysPressedSincePoll[static_cast<size_t>(key)] = true;
}

void InstallKeyTaps(WindowSettings& settings)
{
    settings.keysPressedSincePoll.fill(false);
    if (settings.window)
        glfwSetKeyCallback(settings.window, KeyTapCallback);
}

bool IsKeyDown(WindowSettings& settings, int32_t key)
{
    bool pressedSinceRead = false;
    // Cleared before the live state is tested, even while the key is held; otherwise the stored
    // press would report the key down once more after its release.
    if (key >= 0 && static_cast<size_t>(key) < kKeyCodeCount)
        pressedSinceRead = std::exchange(settings.keysPressedSincePoll[static_cast<size_t>(key)], false);
    return glfwGetKey(settings.window, key) == GLFW_PRESS || pressedSinceRead;
}

void PollActionKeys(const ActionKeys& keys, WindowSettings& settings, ZeInputState& input)
{
    if (!settings.window)
        return;
    ApplyActionKeys(KeysDown(settings, keys), input);
}

} // namespace Zetorvin
