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
#include <imgui.h>
#include <imgui_impl_glfw.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace Zetorvin;

// Key events as GLFW delivered them, counted by the test's own callback, which then calls the
// one installed before it (the program's), as the UI library's backend does.
std::map<int, int> releases;
std::map<int, int> presses;
GLFWkeyfun programKeyCallback = nullptr;

void CountKey(GLFWwindow* window, int key, int scancode, int action, int mods)
{
    if (programKeyCallback)
        programKeyCallback(window, key, scancode, action, mods);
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
        InstallKeyTaps(settings); // as the scene does when it opens its window
        programKeyCallback = glfwSetKeyCallback(settings.window, CountKey);
        windowId = ZetorvinTest::XWindowId(settings.title);
        ASSERT_FALSE(windowId.empty());
        std::system(("timeout 5 xdotool windowfocus --sync " + windowId + " >/dev/null 2>&1").c_str());
        Pump([] { return false; }, 0.2);
        PollActionKeys(kDefaultActionKeys, settings, input); // nothing down yet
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

TEST_F(InputE2e, KeysAreAsTheyReallyAreForEveryoneElse)
{
    // A tap between two polls is seen once by the program, but the window's own key state, which
    // the UI library reads for its modifiers, says the key is up as soon as it is released.
    Tap("w", GLFW_KEY_W);
    EXPECT_EQ(glfwGetKey(settings.window, GLFW_KEY_W), GLFW_RELEASE);
    EXPECT_EQ(glfwGetKey(settings.window, GLFW_KEY_W), GLFW_RELEASE);
    EXPECT_EQ(glfwGetInputMode(settings.window, GLFW_STICKY_KEYS), GLFW_FALSE);
    EXPECT_TRUE(IsKeyDown(settings, GLFW_KEY_W));
    EXPECT_FALSE(IsKeyDown(settings, GLFW_KEY_W)) << "seen once";
}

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
    Frame(0.0f); // no time to move in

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

// The UI library on the same window, its backend installed after the program's key callback as
// in the demo. A Shift tap, then a drag of a slider: the UI never sees Shift held once it has
// been released, and the slider follows the mouse.
TEST_F(InputE2e, AfterAShiftTapTheUiSeesShiftUpAndASliderDrags)
{
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures; // nothing draws; textures are not made
    ASSERT_TRUE(ImGui_ImplGlfw_InitForVulkan(settings.window, true));

    float value = 10.0f;
    ImVec2 sliderMin, sliderMax;
    std::vector<bool> shiftSeen; // what the UI saw, frame by frame
    // One frame of the demo's order: events, the program's key reads, then the UI.
    auto frame = [&]
    {
        glfwWaitEventsTimeout(0.01);
        PollActionKeys(kDefaultActionKeys, settings, input);
        controller.MouseLook(settings, input, 0.0f, camera);
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(20.0f, 20.0f));
        ImGui::SetNextWindowSize(ImVec2(400.0f, 120.0f));
        ImGui::Begin("Panel", nullptr, ImGuiWindowFlags_NoMove);
        const float barWidth = ImGui::CalcItemWidth(); // the label follows the bar
        ImGui::SliderFloat("Value", &value, 0.0f, 100.0f);
        sliderMin = ImGui::GetItemRectMin();
        sliderMax = ImVec2(sliderMin.x + barWidth, ImGui::GetItemRectMax().y);
        ImGui::End();
        shiftSeen.push_back(io.KeyShift);
        ImGui::Render();
    };
    auto frames = [&](int count)
    {
        for (int i = 0; i < count; ++i)
            frame();
    };
    frames(5);

    const int before = releases[GLFW_KEY_LEFT_SHIFT];
    ASSERT_EQ(std::system("xdotool key Shift_L"), 0);
    for (int i = 0; i < 500 && releases[GLFW_KEY_LEFT_SHIFT] == before; ++i)
        frame();
    ASSERT_GT(releases[GLFW_KEY_LEFT_SHIFT], before) << "the tap never arrived";
    shiftSeen.clear();
    frames(10);

    // Drags the slider's grab from a quarter of its width to three quarters, a frame per step.
    const int y = int((sliderMin.y + sliderMax.y) / 2);
    const int from = int(sliderMin.x + (sliderMax.x - sliderMin.x) * 0.25f);
    const int to = int(sliderMin.x + (sliderMax.x - sliderMin.x) * 0.75f);
    auto xdotool = [&](const std::string& arguments)
    {
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
        frames(5);
    };
    xdotool("mousemove --window " + windowId + " " + std::to_string(from) + " " + std::to_string(y));
    xdotool("mousedown 1");
    for (int step = 1; step <= 4; ++step)
        xdotool("mousemove --window " + windowId + " " + std::to_string(from + (to - from) * step / 4) + " " +
                std::to_string(y));
    xdotool("mouseup 1");

    for (size_t i = 0; i < shiftSeen.size(); ++i)
        EXPECT_FALSE(shiftSeen[i]) << "frame " << i << " after the tap";
    EXPECT_NEAR(value, 75.0f, 5.0f) << "the slider follows the mouse";
    EXPECT_FALSE(io.KeyShift);

    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
}
