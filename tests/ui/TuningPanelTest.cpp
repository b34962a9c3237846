// The tuning panel's plain data: parameter defaults, the controls that edit them, auto-play and
// the timing section's rows and sampling.
#include "TuningPanel.hpp"
#include "ImGuiSetup.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Zetorvin;
using P = TuningParameters;

// Every tuning parameter with its default.
const std::pair<float P::*, float> kFloatDefaults[] = {
    {&P::downsampleSpread, 1.5f},     {&P::upsampleSpread, 1.1f},    {&P::intensity, 1.0f},
    {&P::pulseBoost, 0.5f},           {&P::pulseRate, 2.0f},         {&P::patternRepeat, 0.75f},
    {&P::patternRate, 3.0f},          {&P::patternDensity, 0.85f},   {&P::viewCullThreshold, 0.25f},
    {&P::tileScaleMin, 0.0f},         {&P::tileScaleMax, 0.85f},     {&P::camDistInfluence, 15.0f},
    {&P::camDistExpo, 2.5f},          {&P::emissiveIntensity, 0.6f}, {&P::undulateXZExtents, 2.0f},
    {&P::undulateYExtents, 2.0f},     {&P::fringeExpo, 2.5f},        {&P::undulateRate, 3.5f},
    {&P::undulateOffsetScale, 30.0f}, {&P::strobeGradient, 1.0f},    {&P::strobeSlice, 4.0f},
    {&P::animExtents, 0.5f},          {&P::tornadoProgress, 0.0f},   {&P::explosionProgress, 0.0f},
    {&P::burstProgress, 0.0f},        {&P::gridifyProgress, 0.0f}};
const std::pair<bool P::*, bool> kFlagDefaults[] = {
    {&P::enableStrobing, true},     {&P::enableViewCulling, true}, {&P::enableCamDistScaling, true},
    {&P::enableBillboarding, true}, {&P::billboardPerQuad, true},  {&P::enableAnimPattern, true},
    {&P::enableLighting, true}};

TEST(TuningParameters, StartAtTheirDefaults)
{
    const TuningParameters tuning;
    for (const auto& [member, value] : kFloatDefaults)
        EXPECT_EQ(tuning.*member, value);
    for (const auto& [member, value] : kFlagDefaults)
        EXPECT_EQ(tuning.*member, value);
}

struct ExpectedSlider
{
    std::string label;
    float P::*value;
    float min;
    float max;
    std::string format;
};

void ExpectSliders(std::span<const SliderControl> actual, const std::vector<ExpectedSlider>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(actual[i].label, expected[i].label);
        EXPECT_EQ(actual[i].value, expected[i].value);
        EXPECT_EQ(actual[i].min, expected[i].min);
        EXPECT_EQ(actual[i].max, expected[i].max);
        EXPECT_EQ(actual[i].format, expected[i].format);
    }
}

TEST(TuningPanel, EverySliderHasItsLabelRangeAndFormatInPanelOrder)
{
    ExpectSliders(kBloomSliders, {{"Downsample Spread", &P::downsampleSpread, 0, 4, "%.1f"},
                                  {"Upsample Spread", &P::upsampleSpread, 0, 4, "%.1f"},
                                  {"Intensity", &P::intensity, 0, 12, "%.2f"},
                                  {"Pulse Boost", &P::pulseBoost, 0, 3, "%.1f"},
                                  {"Pulse Rate", &P::pulseRate, 0, 8, "%.1f"}});
    ExpectSliders(kHologramSliders, {{"Pattern Repeat", &P::patternRepeat, 0.01f, 2, "%.2f"},
                                     {"Pattern Rate", &P::patternRate, 0, 5, "%.1f"},
                                     {"Pattern Density", &P::patternDensity, 0, 1, "%.2f"},
                                     {"View Cull Threshold", &P::viewCullThreshold, -1, 1, "%.1f"},
                                     {"Strobe Gradient", &P::strobeGradient, 0.2f, 2, "%.1f"},
                                     {"Strobe Slice", &P::strobeSlice, 1.1f, 6, "%.1f"},
                                     {"Tile Scale Min", &P::tileScaleMin, 0, 0.5f, "%.2f"},
                                     {"Tile Scale Max", &P::tileScaleMax, 0.05f, 4, "%.2f"},
                                     {"Cam Dist Influence", &P::camDistInfluence, 1, 100, "%.0f"},
                                     {"Cam Dist Expo", &P::camDistExpo, 0.1f, 4, "%.2f"},
                                     {"Emissive Intensity", &P::emissiveIntensity, 0, 1, "%.2f"}});
    ExpectSliders(kUndulationSliders, {{"Undulate XZ Extents", &P::undulateXZExtents, 0, 8, "%.2f"},
                                       {"Undulate Y Extents", &P::undulateYExtents, 0, 8, "%.2f"},
                                       {"Fringe Expo", &P::fringeExpo, 0.01f, 16, "%.2f"},
                                       {"Undulate Rate", &P::undulateRate, 0.1f, 5, "%.2f"},
                                       {"Undulate Offset Scale", &P::undulateOffsetScale, 1, 80, "%.1f"}});
    ExpectSliders(std::span(&kAnimExtentsSlider, 1), {{"Anim Extents", &P::animExtents, 0, 1, "%.2f"}});
    EXPECT_EQ(kProgressMin, 0.0f);
    EXPECT_EQ(kProgressMax, 1.0f);
    EXPECT_STREQ(kProgressFormat, "%.4f");
    EXPECT_EQ(kAnimRateMin, 0.0f);
    EXPECT_EQ(kAnimRateMax, 2.5f);
    EXPECT_EQ(kDefaultAnimRate, 0.5f);
}

TEST(TuningPanel, FeatureFlagCheckboxesInPanelOrder)
{
    const std::pair<const char*, bool P::*> expected[] = {
        {"Enable Strobing", &P::enableStrobing},       {"Enable Cam Dist Scaling", &P::enableCamDistScaling},
        {"Billboard Per Quad", &P::billboardPerQuad},  {"Enable Anim Pattern", &P::enableAnimPattern},
        {"Enable Lighting", &P::enableLighting},       {"Enable Billboarding", &P::enableBillboarding},
        {"Enable View Culling", &P::enableViewCulling}};
    ASSERT_EQ(kFeatureFlagCheckboxes.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_STREQ(kFeatureFlagCheckboxes[i].label, expected[i].first);
        EXPECT_EQ(kFeatureFlagCheckboxes[i].value, expected[i].second);
    }
}

template <typename T> size_t ControlCount(T P::*member, const std::vector<T P::*>& controlled)
{
    return static_cast<size_t>(std::count(controlled.begin(), controlled.end(), member));
}

TEST(TuningPanel, EveryParameterHasExactlyOneControl)
{
    // The sliders and the four progress values (edited by the one "Slider" of their choice).
    std::vector<float P::*> floats;
    for (std::span<const SliderControl> group :
         {std::span<const SliderControl>(kBloomSliders), std::span<const SliderControl>(kHologramSliders),
          std::span<const SliderControl>(kUndulationSliders),
          std::span<const SliderControl>(&kAnimExtentsSlider, 1)})
        for (const SliderControl& slider : group)
            floats.push_back(slider.value);
    for (const AnimationChoice& choice : kAnimations)
        floats.push_back(choice.progress);
    std::vector<bool P::*> flags;
    for (const CheckboxControl& checkbox : kFeatureFlagCheckboxes)
        flags.push_back(checkbox.value);

    EXPECT_EQ(floats.size(), std::size(kFloatDefaults));
    EXPECT_EQ(flags.size(), std::size(kFlagDefaults));
    for (size_t i = 0; i < std::size(kFloatDefaults); ++i)
        EXPECT_EQ(ControlCount(kFloatDefaults[i].first, floats), 1u) << "float parameter " << i;
    for (size_t i = 0; i < std::size(kFlagDefaults); ++i)
        EXPECT_EQ(ControlCount(kFlagDefaults[i].first, flags), 1u) << "flag parameter " << i;
}

TEST(TuningPanel, AnimationChoicesWithTheirPeriods)
{
    const std::tuple<const char*, float, float P::*> expected[] = {{"Tornado", 1.0f, &P::tornadoProgress},
                                                                   {"Explosion", 1.5f, &P::explosionProgress},
                                                                   {"Burst", 1.2f, &P::burstProgress},
                                                                   {"Gridify", 1.5f, &P::gridifyProgress}};
    for (size_t i = 0; i < kAnimations.size(); ++i)
    {
        EXPECT_STREQ(kAnimations[i].name, std::get<0>(expected[i]));
        EXPECT_STREQ(kAnimationNames[i], std::get<0>(expected[i]));
        EXPECT_EQ(kAnimations[i].period, std::get<1>(expected[i]));
        EXPECT_EQ(kAnimations[i].progress, std::get<2>(expected[i]));
    }
}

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

TEST(TimingSection, SixRowsInTheirOrderWithTheirPasses)
{
    const std::vector<TimingStat> rows = MakeTimingRows();
    const std::tuple<const char*, bool, uint32_t, uint32_t> expected[] = {
        {"FPS", false, 0, 0},          {"Shadow Pass", false, 4, 0},       {"Main Pass", false, 1, 0},
        {"Sorted Pass", false, 12, 0}, {"Post Process Pass", false, 5, 3}, {"TOTAL", true, 2, 14}};
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(rows[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(rows[i].keepHistory, std::get<1>(expected[i]));
        EXPECT_FALSE(rows[i].includeWait);
        EXPECT_EQ(rows[i].startPass, std::get<2>(expected[i]));
        EXPECT_EQ(rows[i].endPass, std::get<3>(expected[i]));
        EXPECT_EQ(rows[i].lastMs, 0.0f);
        EXPECT_EQ(rows[i].averageMs, 0.0f);
        EXPECT_EQ(rows[i].history.size(), rows[i].keepHistory ? 60u : 0u);
    }
    EXPECT_EQ(rows[kFpsRow].name, "FPS");
    EXPECT_EQ(rows[kTotalRow].name, "TOTAL");
    std::vector<TimingStat> copy = rows;
    const std::span<TimingStat> table = TimingTableRows(copy);
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table.front().name, "Shadow Pass");
    EXPECT_EQ(table.back().name, "TOTAL");
    // The process-wide rows are made once and kept.
    EXPECT_EQ(&TimingRows(), &TimingRows());
}

TEST(TimingSection, RedAboveOneSixtyHertzFrame)
{
    EXPECT_FALSE(OverFrameBudget(16.666666f));
    EXPECT_TRUE(OverFrameBudget(16.67f));
    EXPECT_FALSE(OverFrameBudget(0.0f));
    EXPECT_EQ(kFrameGraphMaxMs, 20.833332f);
}

TEST(TimingSection, HiddenForTwoFramesThenSamplesEveryTwentiethUiFrame)
{
    timingSampleCounter = 0;
    timingHistoryIndex = 0;
    std::vector<uint64_t> sampled;
    // One UI frame per ended frame; the section advances the counters only when shown.
    for (uint64_t frameCounter = 0; frameCounter < 1300; ++frameCounter)
    {
        const TimingFrame frame = ClassifyTimingFrame(frameCounter, timingSampleCounter);
        if (frameCounter < 2)
        {
            EXPECT_EQ(frame, TimingFrame::Hidden);
            EXPECT_EQ(timingSampleCounter, 0) << "counters stay while hidden";
            continue;
        }
        if (frame == TimingFrame::Sampled)
            sampled.push_back(frameCounter);
        AdvanceTimingCounters();
    }
    ASSERT_GE(sampled.size(), 3u);
    EXPECT_EQ(sampled[0], 2u) << "the first shown frame takes a sample";
    for (size_t i = 1; i < sampled.size(); ++i)
        EXPECT_EQ(sampled[i] - sampled[i - 1], 20u);
    // 1298 shown frames: 65 samples; the history index wrapped after 60 of them.
    EXPECT_EQ(sampled.size(), 65u);
    EXPECT_EQ(timingHistoryIndex, 5);
    EXPECT_EQ(timingSampleCounter, 1298 % 20);
    timingSampleCounter = 0;
    timingHistoryIndex = 0;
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
    EXPECT_EQ(info.CheckVkResultFn, nullptr) << "the library's own Vulkan failures are not reported";
    EXPECT_EQ(info.MinAllocationSize, 0u);
#ifdef IMGUI_IMPL_VULKAN_HAS_DYNAMIC_RENDERING
    const VkPipelineRenderingCreateInfoKHR zero{};
    EXPECT_EQ(std::memcmp(&info.PipelineRenderingCreateInfo, &zero, sizeof(zero)), 0);
#endif
    EXPECT_STREQ(kUiFontFile, "NeusharpBold.otf");
    EXPECT_EQ(kUiFontSize, 16.0f);
}

} // namespace
