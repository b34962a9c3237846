#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <vulkan/vulkan.h>

struct GLFWwindow;

namespace Zetorvin
{

// Key codes of the windowing library run from 0 to GLFW_KEY_LAST (348).
inline constexpr size_t kKeyCodeCount = 349;

// The window state shared by the scene, the device context, the renderer and the main loop.
// Its address is the window's user pointer; it owns the window and the windowing library's
// lifetime, so it is neither copied nor moved.
struct WindowSettings
{
    int32_t width = 1600;
    int32_t height = 900;
    VkExtent2D renderExtent{1920, 1080};
    bool framebufferResized = false;
    std::string title = "Zetorvin Engine Demo Scene";
    GLFWwindow* window = nullptr;
    // Keys pressed since the scene last read them, by key code: the scene's key callback sets
    // them, so that a key pressed and released between two polls is still seen once.
    std::array<bool, kKeyCodeCount> keysPressedSincePoll{};

    WindowSettings() = default;
    WindowSettings(const WindowSettings&) = delete;
    WindowSettings& operator=(const WindowSettings&) = delete;
    ~WindowSettings();

    // Initialises the windowing library and opens the resizable window without a client API,
    // with this record as its user pointer and the framebuffer-size callback installed.
    // Raises, naming what failed, when the library cannot start or the window cannot be made.
    void OpenWindow();
};

// Records a new framebuffer size in the window's settings and raises the resized flag.
void FramebufferResizeCallback(GLFWwindow* window, int width, int height);

} // namespace Zetorvin
