/*
 * Opens the GLFW window and ties it to its settings record through the user pointer, so that a
 * resize callback, which receives only the window handle, can find the record to update.
 */
#include "WindowSettings.hpp"

#include <GLFW/glfw3.h>

#include <stdexcept>

namespace Zetorvin
{

static_assert(kKeyCodeCount == GLFW_KEY_LAST + 1);

namespace
{
// GLFW keeps the description of its last error; a failure message that quotes it says why.
std::string LastGlfwError()
{
    const char* description = nullptr;
    // Reading the error also clears it, so a second call would return an empty string.
    glfwGetError(&description);
    return description ? std::string(" (") + description + ")" : std::string();
}
} // namespace

WindowSettings::~WindowSettings()
{
    if (window)
        glfwDestroyWindow(window);
    window = nullptr;
    // This also runs after OpenWindow has thrown; GLFW allows the call even when glfwInit failed.
    glfwTerminate();
}

void WindowSettings::OpenWindow()
{
    if (glfwInit() != GLFW_TRUE)
        throw std::runtime_error("ZETORVIN ERROR::Failed to initialise GLFW!" + LastGlfwError());

    // Without this GLFW would create an OpenGL context, and a Vulkan surface could not be made for
    // the window.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    window = glfwCreateWindow(width, height, title.c_str(), nullptr, nullptr);
    if (!window)
        throw std::runtime_error("ZETORVIN ERROR::Failed to create GLFW Window!" + LastGlfwError());

    glfwSetWindowUserPointer(window, this);
    glfwSetFramebufferSizeCallback(window, FramebufferResizeCallback);
}

void FramebufferResizeCallback(GLFWwindow* window, int width, int height)
{
    auto* settings = static_cast<WindowSettings*>(glfwGetWindowUserPointer(window));
    // From here on the size is in framebuffer pixels, which can be 0 by 0 while minimised.
    settings->width = width;
    settings->height = height;
    settings->framebufferResized = true;
}

} // namespace Zetorvin
