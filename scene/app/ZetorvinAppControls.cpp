// The tuning panel: one UI window with the timing section on top and the tuning sections below.
#include "ZetorvinApp.hpp"

#include "TuningPanel.hpp"

#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_vulkan.h>

#include <array>
#include <cstdio>
#include <span>

namespace Zetorvin
{

namespace
{
void Sliders(std::span<const SliderControl> sliders, TuningParameters& tuning)
{
    for (const SliderControl& slider : sliders)
        ImGui::SliderFloat(slider.label, &(tuning.*slider.value), slider.min, slider.max, slider.format);
}

void Checkboxes(std::span<const CheckboxControl> checkboxes, TuningParameters& tuning)
{
    for (const CheckboxControl& checkbox : checkboxes)
        ImGui::Checkbox(checkbox.label, &(tuning.*checkbox.value));
}
} // namespace

void ZetorvinApp::DrawControls(float time)
{
    // UI choices that live for the whole process, not for the application object.
    static int32_t animationIndex = 0;
    static bool autoPlay = false;
    static float animRate = kDefaultAnimRate;

    BeginUiFrame();

    // The close button clears `controlsOpen`; the window is still built every frame.
    // On a first start the window would fit itself to the first frames' content, before the
    // timing section exists, and open too small to show it.
    ImGui::SetNextWindowSize(ImVec2(340.0f, 300.0f), ImGuiCond_FirstUseEver);
    ImGui::Begin("ZeTorvin Controls", &controlsOpen, 0);
    DrawTimings();

    if (ImGui::CollapsingHeader("Bloom Settings"))
        Sliders(kBloomSliders, tuning);

    if (ImGui::CollapsingHeader("Volumetric Hologram Params"))
    {
        ImGui::BulletText("Optimize Feature Flags");
        Checkboxes(kFeatureFlagCheckboxes, tuning);
        ImGui::BulletText("Parameters");
        Sliders(kHologramSliders, tuning);
        ImGui::BulletText("Ambient Undulation");
        Sliders(kUndulationSliders, tuning);

        ImGui::BulletText("Animation Sliders");
        ImGui::Combo("Animation", &animationIndex, kAnimationNames.data(),
                     static_cast<int>(kAnimationNames.size()));
        float& progress = SelectAnimation(tuning, animationIndex);
        if (autoPlay)
        {
            ImGui::SliderFloat("Anim Rate", &animRate, kAnimRateMin, kAnimRateMax, kProgressFormat);
            progress = AutoPlayProgress(animRate, time, ChosenAnimation(animationIndex).period);
        }
        ImGui::SliderFloat("Slider", &progress, kProgressMin, kProgressMax, kProgressFormat);
        Sliders(std::span(&kAnimExtentsSlider, 1), tuning);
        ImGui::Checkbox("Auto-Play Animation", &autoPlay);
    }
    ImGui::End();
}

void ZetorvinApp::BeginUiFrame()
{
    ImGui_ImplVulkan_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
}

void ZetorvinApp::DrawTimings()
{
    const TimingFrame frame = ClassifyTimingFrame(renderer.frameCounter, timingSampleCounter);
    if (frame == TimingFrame::Hidden)
        return;
    std::vector<TimingStat>& rows = TimingRows();

    TimingStat& fps = rows[kFpsRow];
    if (frame == TimingFrame::Sampled)
        fps.lastMs = ImGui::GetIO().Framerate;
    ImGui::Text("FPS:: %.1f", fps.lastMs);

    // On a sampling frame each row reads its timestamps (two frames old, so complete).
    const std::span<TimingStat> table = TimingTableRows(rows);
    for (TimingStat& row : table)
        renderer.GetPassTime(row);

    const TimingStat& total = rows[kTotalRow];
    const float totalMs = total.averageMs;
    const bool overBudget = OverFrameBudget(totalMs);
    if (overBudget)
    {
        const ImVec4 red(1.0f, 0.0f, 0.0f, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, red);
        ImGui::PushStyleColor(ImGuiCol_PlotLines, red);
        ImGui::PushStyleColor(ImGuiCol_PlotLinesHovered, red);
    }

    if (ImGui::BeginTable("Times", 2, ImGuiTableFlags_Borders, ImVec2(0.0f, 0.0f), 0.0f))
    {
        ImGui::TableSetupColumn("Pass", ImGuiTableColumnFlags_WidthFixed, 150.0f);
        ImGui::TableSetupColumn("Timing", ImGuiTableColumnFlags_WidthFixed, 60.0f);
        for (const TimingStat& row : table)
        {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::Text("%s::", row.name.c_str());
            ImGui::TableSetColumnIndex(1);
            ImGui::Text("%.2f ms", ShownValue(row));
        }
        ImGui::EndTable();
    }

    std::array<char, 32> overlay{};
    std::snprintf(overlay.data(), overlay.size(), "avg %.2f ms", totalMs);
    ImGui::PlotLines("Frame Graph", total.history.data(), static_cast<int>(total.history.size()),
                     timingHistoryIndex, overlay.data(), 0.0f, kFrameGraphMaxMs, ImVec2(0.0f, 80.0f),
                     sizeof(float));

    if (overBudget)
        ImGui::PopStyleColor(3);
    AdvanceTimingCounters();
}

} // namespace Zetorvin
