// The tuning panel's plain parts: the animation choice, auto-play, the UI set-up record and the
// backend's result check. The panel's controls and the timing section as built (the frame budget
// among them): PanelGpuTest.cpp; the defaults' effect on the picture: the reference picture
// (DemoRunE2eTest).
#include "TuningPanel.hpp"
#include "ExpectThrowMessage.hpp"
#include "ImGuiSetup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Zetorvin;

TEST(TuningPanel, ChoosingAnAnimationClearsTheOtherThreeProgressValues)
{
    TuningParameters tuning;
    for (const AnimationChoice& choice : kAnimations)
        tuning.*choice.progress = 0.7f;
    float& current = SelectAnimation(tuning, 2);
    EXPECT_EQ(&current, &tuning.burstProgress);
    EXPECT_EQ(tuning.burstProgress, 0.7f);
    EXPECT_EQ(tuning.tornadoProgress, 0.0f);
    EXPECT_EQ(tuning.explosionProgress, 0.0f);
    EXPECT_EQ(tuning.gridifyProgress, 0.0f);

    // Switching to another one the next frame clears the previous choice's progress.
    SelectAnimation(tuning, 3) = 0.25f;
    EXPECT_EQ(tuning.burstProgress, 0.0f);
    EXPECT_EQ(tuning.gridifyProgress, 0.25f);

    // An index outside the combo never reaches past the table: it means the first item.
    EXPECT_EQ(&SelectAnimation(tuning, 4), &tuning.tornadoProgress);
    EXPECT_EQ(&SelectAnimation(tuning, -1), &tuning.tornadoProgress);
    EXPECT_EQ(ChosenAnimation(7).period, 1.0f);
}

TEST(TuningPanel, AutoPlayWrapsAcrossThePeriodAndRestsAtOneBeyondIt)
{
    struct Case
    {
        float rate, time, period, progress;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 1.0f, 0.0f},                             // time frozen: progress 0
        {0.5f, 1.0f, 1.0f, 0.5f},                             // half way through the first period
        {0.5f, 2.5f, 1.0f, 0.25f},                            // x = 1.25 wraps to 0.25
        {1.0f, 1.2f, 1.5f, 1.0f},                             // past 1 inside a 1.5 period: rests at 1
        {1.0f, 1.5f, 1.5f, 0.0f},                             // the end of the period wraps to 0
        {1.0f, 1.75f, 1.5f, 0.25f}, {2.5f, 1.0f, 1.2f, 0.1f}, // x = 2.5: two periods of 1.2 and 0.1 over
        {0.0f, 100.0f, 1.5f, 0.0f},                           // rate 0 stops the animation
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AutoPlayProgress(c.rate, c.time, c.period), c.progress, 1e-5f)
            << "rate " << c.rate << " time " << c.time << " period " << c.period;
    // Across many periods the value stays in 0 ... 1.
    for (float time = 0.0f; time < 50.0f; time += 0.37f)
    {
        const float progress = AutoPlayProgress(0.5f, time, 1.5f);
        EXPECT_GE(progress, 0.0f);
        EXPECT_LE(progress, 1.0f);
    }
}

TEST(ImGuiSetup, InitRecordNamesTheTargetAndLeavesEveryOtherFieldZero)
{
    const ImGuiTarget target{
        reinterpret_cast<VkInstance>(uintptr_t{0x11}), reinterpret_cast<VkPhysicalDevice>(uintptr_t{0x22}),
        reinterpret_cast<VkDevice>(uintptr_t{0x33}),   7,
        reinterpret_cast<VkQueue>(uintptr_t{0x44}),    reinterpret_cast<VkRenderPass>(uintptr_t{0x55})};
    const ImGui_ImplVulkan_InitInfo info = MakeImGuiInitInfo(target);
    EXPECT_EQ(info.ApiVersion, VK_API_VERSION_1_2);
    EXPECT_EQ(info.Instance, target.instance);
    EXPECT_EQ(info.PhysicalDevice, target.physicalDevice);
    EXPECT_EQ(info.Device, target.device);
    EXPECT_EQ(info.QueueFamily, 7u);
    EXPECT_EQ(info.Queue, target.graphicsQueue);
    EXPECT_EQ(info.DescriptorPool, VkDescriptorPool(VK_NULL_HANDLE));
    EXPECT_EQ(info.DescriptorPoolSize, 1000u);
    EXPECT_EQ(info.RenderPass, target.renderPass);
    EXPECT_EQ(info.MinImageCount, 2u);
    EXPECT_EQ(info.ImageCount, 2u);
    EXPECT_EQ(info.MSAASamples, VK_SAMPLE_COUNT_1_BIT);
    EXPECT_EQ(info.Subpass, 0u);
    EXPECT_FALSE(info.UseDynamicRendering);
    EXPECT_EQ(info.PipelineCache, VkPipelineCache(VK_NULL_HANDLE));
    EXPECT_EQ(info.Allocator, nullptr);
    EXPECT_EQ(info.CheckVkResultFn, &CheckUiBackendResult) << "the library's own Vulkan failures are raised";
    EXPECT_EQ(info.MinAllocationSize, 0u);
#ifdef IMGUI_IMPL_VULKAN_HAS_DYNAMIC_RENDERING
    const VkPipelineRenderingCreateInfoKHR zero{};
    EXPECT_EQ(std::memcmp(&info.PipelineRenderingCreateInfo, &zero, sizeof(zero)), 0);
#endif
    EXPECT_STREQ(kUiFontFile, "NeusharpBold.otf");
    EXPECT_EQ(kUiFontSize, 16.0f);
}

// The backend's results: an error raises with its name, other results pass, and nothing is
// raised while the UI is taken down.
TEST(ImGuiSetup, BackendErrorsRaiseExceptWhileTheUiIsTakenDown)
{
    EXPECT_NO_THROW(CheckUiBackendResult(VK_SUCCESS));
    EXPECT_NO_THROW(CheckUiBackendResult(VK_SUBOPTIMAL_KHR));
    ZetorvinTest::ExpectThrowMessage([] { CheckUiBackendResult(VK_ERROR_DEVICE_LOST); },
                                     "ZETORVIN ERROR::The UI library's Vulkan backend failed: device lost "
                                     "(VK_ERROR_DEVICE_LOST)");
    SetUiBackendResultsRaise(false);
    EXPECT_NO_THROW(CheckUiBackendResult(VK_ERROR_DEVICE_LOST));
    SetUiBackendResultsRaise(true);
}

} // namespace
