#pragma once

#include "WindowSettings.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

struct GLFWwindow;

namespace Zetorvin
{

// Actions in `pressed` (one-shot, consumed by the main loop).
inline constexpr int32_t kQuitAction = 0;
// Actions in `held` (latched until another key clears them).
inline constexpr int32_t kTimeFrozenAction = 0;
inline constexpr int32_t kMouseLookAction = 1;

// The five action keys in the order they are read: quit (Escape), resume time (Space), freeze
// time (P), mouse look on (Z), mouse look off (X).
using ActionKeys = std::array<int32_t, 5>;
inline constexpr ActionKeys kDefaultActionKeys{256, 32, 80, 90, 88};

// The program's action flags.
class ZeInputState
{
public:
    // Both maps seeded with actions 1 and 0, false.
    ZeInputState();

    // True once for a pending one-shot press, which it clears; false otherwise, also for an
    // action the map does not hold.
    bool ConsumeAction(int32_t action);
    // The latched flag of an action (false when the map does not hold it).
    bool IsHeld(int32_t action) const;

    std::unordered_map<int32_t, bool> pressed;
    std::unordered_map<int32_t, bool> held;
};

// Applies one poll of the action keys, given which of them are down in ActionKeys order. A later
// key overrides an earlier one: P wins over Space, X over Z. Keys that are up change nothing.
void ApplyActionKeys(const std::array<bool, 5>& down, ZeInputState& input);

// Reads the five action keys of the settings' window and applies them.
void PollActionKeys(const ActionKeys& keys, WindowSettings& settings, ZeInputState& input);

// Installs the key callback that remembers presses until they are read, so that a key pressed
// and released between two polls still reads as down once: at a few frames a second a tap is
// otherwise lost. Installed before the UI library's backend, which calls it before its own;
// the window's key state itself stays as it is, so the UI reads modifiers as they really are.
void InstallKeyTaps(WindowSettings& settings);
// The callback: records a press in the settings of the window's user pointer.
void KeyTapCallback(GLFWwindow* window, int key, int scancode, int action, int mods);

// Whether the key is down now or was pressed since it was last read (which this read ends).
bool IsKeyDown(WindowSettings& settings, int32_t key);

template <size_t N> std::array<bool, N> KeysDown(WindowSettings& settings, const std::array<int32_t, N>& keys)
{
    std::array<bool, N> down{};
    if (settings.window)
        for (size_t i = 0; i < N; ++i)
            down[i] = IsKeyDown(settings, keys[i]);
    return down;
}

} // namespace Zetorvin
