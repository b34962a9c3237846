#include "ZeInputState.hpp"

#include <GLFW/glfw3.h>

namespace Zetorvin
{

ZeInputState::ZeInputState()
    : pressed{{kMouseLookAction, false}, {kQuitAction, false}}, held{{kMouseLookAction, false},
                                                                     {kTimeFrozenAction, false}}
{
}

bool ZeInputState::ConsumeAction(int32_t action)
{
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

bool IsKeyDown(GLFWwindow* window, int32_t key)
{
    return glfwGetKey(window, key) == GLFW_PRESS;
}

void PollActionKeys(const ActionKeys& keys, WindowSettings& settings, ZeInputState& input)
{
    if (!settings.window)
        return;
    // Unchanged after the first call; taps that end before the poll stay visible from then on.
    glfwSetInputMode(settings.window, GLFW_STICKY_KEYS, GLFW_TRUE);
    ApplyActionKeys(KeysDown(settings.window, keys), input);
}

} // namespace Zetorvin
