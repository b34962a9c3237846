// Keys and the mouse as a user gives them: xdotool sends them to a real GLFW window under the
// test's Xvfb, and the actions and the camera follow. No Vulkan device is needed.
#include "ValidationLog.hpp"
#include "XWindow.hpp"

#include "CameraController.hpp"
#include "WindowSettings.hpp"
#include "ZeEntity.hpp"
#include "ZeInputState.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace
{
using namespace Zetorvin;

// Key events as GLFW delivered them, counted by the test's own callback.
std::map<int, int> releases;
std::map<int, int> presses;

void CountKey(GLFWwindow*, int key, int, int action, int)
{
    if (action == GLFW_RELEASE)
        ++releases[key];
    else if (action == GLFW_PRESS)
        ++presses[key];
}

class InputE2e : public ZetorvinTest::ValidatedTest
{
protected:
    void SetUp() override
    {
        ValidatedTest::SetUp();
        releases.clear();
        presses.clear();
        settings.OpenWindow();
        glfwSetKeyCallback(settings.window, CountKey);
        windowId = ZetorvinTest::XWindowId(settings.title);
        ASSERT_FALSE(windowId.empty());
        std::system(("timeout 5 xdotool windowfocus --sync " + windowId + " >/dev/null 2>&1").c_str());
        Pump([] { return false; }, 0.2);
        PollActionKeys(kDefaultActionKeys, settings, input); // nothing down yet; keys now latch
    }

    // Processes window events until the condition holds; the limit only keeps a lost event from
    // hanging the test.
    bool Pump(const std::function<bool()>& done, double limitSeconds = 10.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            glfwWaitEventsTimeout(0.02);
        }
        return true;
    }

    // Presses and releases a key; returns once the window has seen the release, so that the key
    // is up again when the program next polls.
    void Tap(const std::string& xKey, int glfwKey)
    {
        const int before = releases[glfwKey];
        ASSERT_EQ(std::system(("xdotool key " + xKey).c_str()), 0);
        ASSERT_TRUE(Pump([&] { return releases[glfwKey] > before; })) << xKey;
    }

    void Frame(float deltaTime)
    {
        glfwPollEvents();
        PollActionKeys(kDefaultActionKeys, settings, input);
        controller.MouseLook(settings, input, deltaTime, camera);
    }

    WindowSettings settings;
    std::string windowId;
    ZeInputState input;
    CameraController controller;
    ZeEntity camera{ZeEntity::NextId(), "N/A"};
};
} // namespace

TEST_F(InputE2e, ActionKeyTapsReleasedBeforeThePollAreSeen)
{
    // Each tap is over before the poll; every poll after a tap reads the key once.
    const struct
    {
        const char* xKey;
        int glfwKey;
        bool frozen, look;
    } taps[] = {{"p", GLFW_KEY_P, true, false},
                {"space", GLFW_KEY_SPACE, false, false},
                {"z", GLFW_KEY_Z, false, true},
                {"x", GLFW_KEY_X, false, false}};
    for (const auto& tap : taps)
    {
        Tap(tap.xKey, tap.glfwKey);
        for (int poll = 0; poll < 2; ++poll) // the second poll sees the key up: the flags stay
        {
            PollActionKeys(kDefaultActionKeys, settings, input);
            EXPECT_EQ(input.IsHeld(kTimeFrozenAction), tap.frozen) << tap.xKey;
            EXPECT_EQ(input.IsHeld(kMouseLookAction), tap.look) << tap.xKey;
        }
    }

    Tap("Escape", GLFW_KEY_ESCAPE);
    PollActionKeys(kDefaultActionKeys, settings, input);
    EXPECT_TRUE(input.ConsumeAction(kQuitAction));
    PollActionKeys(kDefaultActionKeys, settings, input);
    EXPECT_FALSE(input.ConsumeAction(kQuitAction));
}

TEST_F(InputE2e, TheCameraFliesAndTurnsUnderKeysAndMouse)
{
    camera.transform.translation = {3.0f, 7.0f, 23.0f};
    camera.transform.rotation = {0.0f, 3.1415927f, 0.0f}; // looking down -Z

    // A tap of W moves one frame's step, once.
    Tap("w", GLFW_KEY_W);
    Frame(0.5f);
    EXPECT_NEAR(camera.transform.translation.z, 23.0f - 1.98f, 1e-4f);
    Frame(0.5f);
    EXPECT_NEAR(camera.transform.translation.z, 23.0f - 1.98f, 1e-4f);

    // Held with Left Shift: twice as fast.
    const int wPresses = presses[GLFW_KEY_W];
    ASSERT_EQ(std::system("xdotool keydown Shift_L keydown w"), 0);
    ASSERT_TRUE(Pump([&] { return presses[GLFW_KEY_W] > wPresses; }));
    const float z = camera.transform.translation.z;
    Frame(0.5f);
    EXPECT_NEAR(camera.transform.translation.z, z - 3.96f, 1e-4f);
    const int wReleases = releases[GLFW_KEY_W];
    ASSERT_EQ(std::system("xdotool keyup w keyup Shift_L"), 0);
    ASSERT_TRUE(Pump([&] { return releases[GLFW_KEY_W] > wReleases; }));
    Frame(0.0f); // reads the latched W once more, with no time to move in

    // Mouse look: the first frame centres the cursor, a cursor to the right then turns right.
    Tap("z", GLFW_KEY_Z);
    Frame(0.25f);
    ASSERT_TRUE(input.IsHeld(kMouseLookAction));
    EXPECT_EQ(glfwGetInputMode(settings.window, GLFW_CURSOR), GLFW_CURSOR_HIDDEN);
    EXPECT_FLOAT_EQ(camera.transform.rotation.y, 3.1415927f);

    const int centreX = settings.width / 2;
    const int centreY = settings.height / 2;
    ASSERT_EQ(std::system(("xdotool mousemove --window " + windowId + " " + std::to_string(centreX + 100) +
                           " " + std::to_string(centreY))
                              .c_str()),
              0);
    double x = 0.0;
    double y = 0.0;
    ASSERT_TRUE(Pump(
        [&]
        {
            glfwGetCursorPos(settings.window, &x, &y);
            return x > centreX + 50;
        }));
    Frame(0.25f);
    EXPECT_FLOAT_EQ(camera.transform.rotation.y, 3.1415927f + 0.5f);
    EXPECT_FLOAT_EQ(camera.transform.rotation.x, 0.0f);
    glfwGetCursorPos(settings.window, &x, &y);
    EXPECT_NEAR(x, centreX, 1.0);
    EXPECT_NEAR(y, centreY, 1.0);

    Tap("x", GLFW_KEY_X);
    Frame(0.25f);
    EXPECT_FALSE(input.IsHeld(kMouseLookAction));
    EXPECT_EQ(glfwGetInputMode(settings.window, GLFW_CURSOR), GLFW_CURSOR_NORMAL);
    EXPECT_TRUE(controller.firstFrame);
}
