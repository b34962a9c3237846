// The tuning panel and the timing section as the application builds them: DrawControls driven
// through the UI library's own input (items activated by id, text typed into sliders), with the
// effect uniforms written after it in the same frame; DrawTimings in a UI context without
// backends, read through what it logs and draws.
#include "ValidationLog.hpp"

#include "ClearedFrame.hpp"
#include "FrameRules.hpp"
#include "ImGuiTheme.hpp"
#include "PassIds.hpp"
#include "TimingStat.hpp"
#include "TuningPanel.hpp"
#include "ZeRenderer.hpp"
#include "ZetorvinApp.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace Zetorvin;

constexpr const char* kPanel = "ZeTorvin Controls";

float At(const ZeBuffer& buffer, size_t offset)
{
    float value;
    std::memcpy(&value, static_cast<const char*>(buffer.mapped) + offset, sizeof(value));
    return value;
}

std::vector<float> Block(const ZeBuffer& buffer, size_t bytes)
{
    std::vector<float> values(bytes / sizeof(float));
    std::memcpy(values.data(), buffer.mapped, bytes);
    return values;
}

// The bloom block's pulsed intensity, in single precision.
float Pulsed(float intensity, float boost, float rate, float time)
{
    const float s = (std::sin(time * rate) + 1.0f) * 0.5f;
    return ((boost + 1.0f) * s + (1.0f - s)) * intensity;
}

// The panel with the UI library's backends, as the application starts it; each frame builds the
// panel, writes the effect uniforms of frame index 0 and ends the UI frame without drawing it.
class Panel : public ZetorvinTest::ValidatedTest
{
protected:
    void SetUp() override
    {
        ValidatedTest::SetUp();
        app = std::make_unique<ZetorvinApp>();
        app->uiSettingsFile = UiSettingsFile(); // nothing loaded or saved here
        app->InitImGui(app->windowSettings.window);
        ImGuiIO& io = ImGui::GetIO();
        io.ConfigInputTrickleEventQueue = false; // typed text arrives within one frame
        Frame();
        // Tall enough that no control is clipped.
        ImGui::SetWindowSize(kPanel, ImVec2(420.0f, 1600.0f));
        Frame();
    }
    void TearDown() override
    {
        app->ShutdownImGui();
        app.reset();
        ValidatedTest::TearDown();
    }

    void Frame(float time = 0.0f)
    {
        app->DrawControls(time);
        app->UpdateEffectUniforms(0, time);
        ImGui::Render();
    }

    ImGuiID Id(const char* label) const
    {
        const ImGuiWindow* panel = ImGui::FindWindowByName(kPanel);
        EXPECT_NE(panel, nullptr);
        return ImHashStr(label, 0, panel->ID);
    }

    // Activates an item of the panel for the next frame, as a keyboard or gamepad user does;
    // with `typing`, a slider becomes a text field holding its value, all of it selected.
    static void Activate(ImGuiID id, bool typing = false)
    {
        ImGui::ActivateItemByID(id);
        if (typing)
            GImGui->NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
    }

    void Open(const char* header)
    {
        Activate(Id(header));
        Frame();
        ASSERT_NE(ImGui::FindWindowByName(kPanel)->StateStorage.GetInt(Id(header), 0), 0) << header;
    }

    // Types `text` into a slider. The value is applied in the frame the text arrives, which also
    // writes the effect uniforms; Enter then ends the editing.
    void Type(const char* label, const char* text, float time = 0.0f)
    {
        Activate(Id(label), true);
        Frame(time);
        ASSERT_EQ(GImGui->ActiveId, Id(label)) << label << " is being edited";
        ImGui::GetIO().AddInputCharactersUTF8(text);
        Frame(time);
    }
    void Finish(float time = 0.0f)
    {
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, true);
        Frame(time);
        ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, false);
        Frame(time);
        EXPECT_EQ(GImGui->ActiveId, 0u);
    }

    const ZeBuffer& Bloom() const { return *app->bloomUniformBuffers.at(0); }
    const ZeBuffer& Hologram() const { return *app->hologramUniformBuffers.at(0); }
    std::vector<float> HologramBlock() const { return Block(Hologram(), sizeof(HologramUniforms)); }

    std::unique_ptr<ZetorvinApp> app;
};

TEST_F(Panel, BloomSlidersReachTheBloomBlockAndThePostProcessPushesInTheSameFrame)
{
    const float t = 0.25f;
    Open("Bloom Settings");

    Type("Downsample Spread", "2.7", t);
    EXPECT_EQ(At(Bloom(), 0), 2.7f);
    Finish(t);

    // The upsample spread reaches the shaders through the pushes of passes 11, 10, 9 and 3 only.
    const std::vector<float> before = Block(Bloom(), sizeof(BloomUniforms));
    Type("Upsample Spread", "2.3", t);
    EXPECT_EQ(Block(Bloom(), sizeof(BloomUniforms)), before);
    const VkExtent2D render = app->windowSettings.renderExtent;
    EXPECT_FLOAT_EQ(MakePostPushConstants(app->tuning, PostProcessPass, render).texelStepX,
                    2.0f * 2.3f * 0.5f / static_cast<float>(render.width));
    EXPECT_FLOAT_EQ(MakePostPushConstants(app->tuning, BloomUpEighthPass, render).texelStepY,
                    16.0f * 2.3f * 0.5f / static_cast<float>(render.height));
    EXPECT_FLOAT_EQ(MakePostPushConstants(app->tuning, BloomDownHalfPass, render).texelStepX,
                    2.7f * 0.5f / static_cast<float>(render.width));
    Finish(t);

    Type("Intensity", "6.25", t);
    EXPECT_FLOAT_EQ(At(Bloom(), 8), Pulsed(6.25f, 0.5f, 2.0f, t));
    Finish(t);
    Type("Pulse Boost", "1.5", t);
    EXPECT_FLOAT_EQ(At(Bloom(), 8), Pulsed(6.25f, 1.5f, 2.0f, t));
    Finish(t);
    Type("Pulse Rate", "3.5", t);
    EXPECT_FLOAT_EQ(At(Bloom(), 8), Pulsed(6.25f, 1.5f, 3.5f, t));
    Finish(t);
    EXPECT_EQ(At(Bloom(), 0), 2.7f);
}

TEST_F(Panel, EveryHologramSliderMovesItsOwnFieldOfTheHologramBlock)
{
    struct Case
    {
        const char* label;
        const char* text;
        size_t offset;
        float scale = 1.0f;
    };
    const Case cases[] = {
        {"Pattern Repeat", "1.37", 0},      {"Pattern Rate", "4.2", 4, 0.1f},
        {"Pattern Density", "0.42", 108},   {"View Cull Threshold", "-0.6", 16},
        {"Strobe Gradient", "1.7", 96},     {"Strobe Slice", "5.2", 100},
        {"Tile Scale Min", "0.33", 36},     {"Tile Scale Max", "3.1", 20},
        {"Cam Dist Influence", "64", 24},   {"Cam Dist Expo", "3.3", 28},
        {"Emissive Intensity", "0.91", 48}, {"Undulate XZ Extents", "6.5", 52},
        {"Undulate Y Extents", "5.5", 60},  {"Fringe Expo", "12.5", 76},
        {"Undulate Rate", "4.4", 80},       {"Undulate Offset Scale", "70", 84},
        {"Anim Extents", "0.77", 104},      {"Slider", "0.4321", 64}, // the "Tornado" progress
    };
    Open("Volumetric Hologram Params");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<float> expected = HologramBlock();
        expected[c.offset / 4] = std::stof(c.text) * c.scale;
        Type(c.label, c.text);
        EXPECT_EQ(HologramBlock(), expected) << "only the slider's own field changes";
        Finish();
        EXPECT_EQ(HologramBlock(), expected);
    }
}

// Held to one side with the keyboard (Shift: a tenth of the range per press), each slider stops
// at the end of its range, which its field then carries.
TEST_F(Panel, EverySliderStopsAtTheEndsOfItsRange)
{
    struct Case
    {
        const char* label;
        size_t offset; // in the hologram block; kBloomSpread and kPush name the others
        float min, max;
    };
    constexpr size_t kBloomSpread = 1000, kPush = 1001;
    const Case cases[] = {
        {"Downsample Spread", kBloomSpread, 0.0f, 4.0f},
        {"Upsample Spread", kPush, 0.0f, 4.0f},
        {"Pattern Repeat", 0, 0.01f, 2.0f},
        {"Pattern Rate", 4, 0.0f, 5.0f},
        {"Pattern Density", 108, 0.0f, 1.0f},
        {"View Cull Threshold", 16, -1.0f, 1.0f},
        {"Strobe Gradient", 96, 0.2f, 2.0f},
        {"Strobe Slice", 100, 1.1f, 6.0f},
        {"Tile Scale Min", 36, 0.0f, 0.5f},
        {"Tile Scale Max", 20, 0.05f, 4.0f},
        {"Cam Dist Influence", 24, 1.0f, 100.0f},
        {"Cam Dist Expo", 28, 0.1f, 4.0f},
        {"Emissive Intensity", 48, 0.0f, 1.0f},
        {"Undulate XZ Extents", 52, 0.0f, 8.0f},
        {"Undulate Y Extents", 60, 0.0f, 8.0f},
        {"Fringe Expo", 76, 0.01f, 16.0f},
        {"Undulate Rate", 80, 0.1f, 5.0f},
        {"Undulate Offset Scale", 84, 1.0f, 80.0f},
        {"Anim Extents", 104, 0.0f, 1.0f},
        {"Slider", 64, 0.0f, 1.0f},
    };
    Open("Bloom Settings");
    Open("Volumetric Hologram Params");
    ImGuiIO& io = ImGui::GetIO();
    const VkExtent2D render = app->windowSettings.renderExtent;
    const auto value = [&](const Case& c)
    {
        if (c.offset == kBloomSpread)
            return At(Bloom(), 0);
        if (c.offset == kPush) // pass 3 pushes 2 x the spread x 0.5 / width
            return MakePostPushConstants(app->tuning, PostProcessPass, render).texelStepX *
                   static_cast<float>(render.width);
        return At(Hologram(), c.offset) / (c.offset == 4 ? 0.1f : 1.0f);
    };
    const auto hold = [&](ImGuiKey key)
    {
        for (int press = 0; press < 12; ++press)
        {
            io.AddKeyEvent(key, true);
            Frame();
            io.AddKeyEvent(key, false);
            Frame();
        }
    };
    io.AddKeyEvent(ImGuiMod_Shift, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Activate(Id(c.label));
        Frame();
        ASSERT_EQ(GImGui->ActiveId, Id(c.label));
        hold(ImGuiKey_RightArrow);
        EXPECT_FLOAT_EQ(value(c), c.max);
        hold(ImGuiKey_LeftArrow);
        EXPECT_FLOAT_EQ(value(c), c.min);
    }
    io.AddKeyEvent(ImGuiMod_Shift, false);
    Frame();
}

TEST_F(Panel, EveryCheckboxClearsItsOwnFlagOfTheHologramBlock)
{
    const std::pair<const char*, size_t> flags[] = {
        {"Enable Strobing", 8},      {"Enable View Culling", 12}, {"Enable Cam Dist Scaling", 32},
        {"Enable Billboarding", 40}, {"Billboard Per Quad", 44},  {"Enable Anim Pattern", 56},
        {"Enable Lighting", 72},
    };
    Open("Volumetric Hologram Params");
    for (const auto& [label, offset] : flags)
    {
        SCOPED_TRACE(label);
        std::vector<float> expected = HologramBlock();
        ASSERT_EQ(expected[offset / 4], 1.0f);
        expected[offset / 4] = 0.0f;
        Activate(Id(label));
        Frame();
        EXPECT_EQ(HologramBlock(), expected);
    }
    // Checked again, a flag is back at 1.
    Activate(Id("Enable Lighting"));
    Frame();
    EXPECT_EQ(At(Hologram(), 72), 1.0f);
}

TEST_F(Panel, AnotherAnimationClearsTheOthersAndAutoPlayWritesTheChosenProgress)
{
    Open("Volumetric Hologram Params");
    Type("Slider", "0.4321");
    Finish();
    ASSERT_EQ(At(Hologram(), 64), 0.4321f);

    // The combo's items live in its pop-up, one id per item index.
    const auto choose = [&](int item, const char* name, float time = 0.0f)
    {
        Activate(Id("Animation"));
        Frame(time);
        const ImGuiWindow* popup = ImGui::FindWindowByName("##Combo_00");
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->Active) << "the combo is open";
        Activate(ImHashStr(name, 0, ImHashData(&item, sizeof(item), popup->ID)));
        Frame(time);
    };
    choose(2, "Burst");
    EXPECT_EQ(At(Hologram(), 64), 0.0f) << "the Tornado progress is cleared in the same frame";
    EXPECT_EQ(At(Hologram(), 88), 0.0f);
    Type("Slider", "0.25");
    Finish();
    EXPECT_EQ(At(Hologram(), 88), 0.25f) << "the slider now moves the Burst progress";
    EXPECT_EQ(At(Hologram(), 64), 0.0f);

    // Auto-play: rate 0.5 x time 2.8 = 1.4, one period of 1.2 off: 0.2.
    // The checkbox comes last in the section: play starts with the next frame.
    Activate(Id("Auto-Play Animation"));
    Frame(2.8f);
    EXPECT_EQ(At(Hologram(), 88), 0.25f);
    Frame(2.8f);
    EXPECT_NEAR(At(Hologram(), 88), 0.2f, 1e-5f);
    // Time frozen: progress 0. Past 1 inside a period it rests at 1 (x = 1.1).
    Frame(0.0f);
    EXPECT_EQ(At(Hologram(), 88), 0.0f);
    Frame(2.2f);
    EXPECT_EQ(At(Hologram(), 88), 1.0f);
    // The "Anim Rate" slider shows while auto-play is on: rate 2 x time 1.3 = 2.6, 0.2 past two periods.
    Type("Anim Rate", "2", 1.3f);
    EXPECT_NEAR(At(Hologram(), 88), 0.2f, 1e-5f);
    Finish(1.3f);
    for (size_t offset : {64u, 68u, 92u})
        EXPECT_EQ(At(Hologram(), offset), 0.0f) << offset;

    // Another choice while playing: its own period (Explosion, 1.5): 2 x 1.3 = 2.6 - 1.5 = 1.1 -> 1.
    choose(1, "Explosion", 1.3f);
    EXPECT_EQ(At(Hologram(), 68), 1.0f);
    EXPECT_EQ(At(Hologram(), 88), 0.0f);
    Frame(0.6f); // 1.2
    EXPECT_EQ(At(Hologram(), 68), 1.0f);
    Frame(0.5f); // 1.0
    EXPECT_EQ(At(Hologram(), 68), 1.0f);
    Frame(0.4f); // 0.8
    EXPECT_NEAR(At(Hologram(), 68), 0.8f, 1e-5f);
    choose(0, "Tornado", 0.4f); // period 1: 0.8
    EXPECT_NEAR(At(Hologram(), 64), 0.8f, 1e-5f);
    EXPECT_EQ(At(Hologram(), 68), 0.0f);
}

// What one build of the timing section showed.
struct Shown
{
    std::string text;                // everything it logged
    std::vector<ImU32> colors;       // the colours of the vertices it drew, in order
    bool styleStackBalanced = false; // it popped every colour it pushed
    float framerate = 0.0f;          // the UI library's estimate in that frame
};

// DrawTimings in a UI context of its own without any backend: a display size, a time step and a
// built font atlas are all the library needs.
class TimingSection : public ZetorvinTest::ValidatedTest
{
protected:
    void SetUp() override
    {
        ValidatedTest::SetUp();
        app = std::make_unique<ZetorvinApp>();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280.0f, 720.0f);
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        timingSampleCounter = 0;
        timingHistoryIndex = 0;
    }
    void TearDown() override
    {
        ImGui::DestroyContext();
        app.reset();
        ValidatedTest::TearDown();
    }

    Shown UiFrame(float deltaTime = 1.0f / 60.0f)
    {
        ImGui::GetIO().DeltaTime = deltaTime;
        ImGui::NewFrame();
        ImGui::SetNextWindowSize(ImVec2(400.0f, 400.0f));
        ImGui::Begin(kPanel);
        ImDrawList* drawList = ImGui::GetWindowDrawList();
        const int firstVertex = drawList->VtxBuffer.Size;
        const int colorStack = GImGui->ColorStack.Size;
        ImGui::LogToBuffer();
        app->DrawTimings();
        Shown shown;
        shown.text = GImGui->LogBuffer.c_str();
        shown.styleStackBalanced = GImGui->ColorStack.Size == colorStack;
        shown.framerate = ImGui::GetIO().Framerate;
        for (int v = firstVertex; v < drawList->VtxBuffer.Size; ++v)
            shown.colors.push_back(drawList->VtxBuffer[v].col);
        ImGui::LogFinish();
        ImGui::End();
        ImGui::Render();
        return shown;
    }

    // One frame of the renderer with nothing drawn, so that the pass timestamps are written.
    void RendererFrame()
    {
        ZeRenderer& renderer = app->renderer;
        ASSERT_TRUE(renderer.BeginFrame());
        RecordClearedFrame(renderer);
        renderer.EndFrame();
    }

    float PassMs(uint32_t pass) const
    {
        return app->renderer.GetQueryTimeMs(app->renderer.queries.at(pass)->start, kWholePair);
    }
    float SpanMs(uint32_t from, uint32_t to) const
    {
        return app->renderer.GetQueryTimeMs(app->renderer.queries.at(from)->start,
                                            app->renderer.queries.at(to)->end);
    }

    std::unique_ptr<ZetorvinApp> app;
};

std::string Fps(float framerate)
{
    char text[32];
    std::snprintf(text, sizeof(text), "FPS:: %.1f", framerate);
    return text;
}

TEST_F(TimingSection, HiddenForTwoFramesThenShowsTheRowsAndSamplesEveryTwentiethUiFrame)
{
    for (int frame = 0; frame < 2; ++frame)
    {
        const Shown shown = UiFrame();
        EXPECT_EQ(shown.text, "") << "nothing is shown before two frames have ended";
        EXPECT_TRUE(shown.colors.empty());
        EXPECT_EQ(timingSampleCounter, 0);
        EXPECT_EQ(timingHistoryIndex, 0);
        RendererFrame();
    }

    // The first shown frame samples: the frame rate and every row's pass time.
    const Shown first = UiFrame();
    EXPECT_NE(first.text.find(Fps(first.framerate)), std::string::npos) << first.text;
    size_t at = first.text.find("FPS::");
    for (const char* row :
         {"Shadow Pass::", "Main Pass::", "Sorted Pass::", "Post Process Pass::", "TOTAL::"})
    {
        const size_t found = first.text.find(row);
        ASSERT_NE(found, std::string::npos) << row << " in " << first.text;
        EXPECT_GT(found, at) << row << " comes after the row above it";
        at = found;
    }
    EXPECT_NE(first.text.find("avg "), std::string::npos) << "the graph's overlay";
    const std::vector<TimingStat>& rows = TimingRows();
    EXPECT_EQ(rows[1].lastMs, PassMs(ShadowPass));
    EXPECT_EQ(rows[2].lastMs, PassMs(MainPass));
    EXPECT_EQ(rows[3].lastMs, PassMs(SortedPass));
    EXPECT_EQ(rows[4].lastMs, SpanMs(BloomDownHalfPass, PostProcessPass));
    EXPECT_EQ(rows[5].history[0], SpanMs(ComputePass, UIPass));
    char value[32];
    std::snprintf(value, sizeof(value), "%.2f ms", rows[2].lastMs);
    EXPECT_NE(first.text.find(value, first.text.find("Main Pass::")), std::string::npos) << first.text;
    RendererFrame();

    // From here on UI frames only (the pools keep the written timestamps), the frame rate rising
    // every frame: what the section shows changes exactly on the sampling frames.
    std::vector<int> changes;
    std::string previous = first.text;
    float framerate = first.framerate;
    for (int shownFrame = 1; shownFrame < 1298; ++shownFrame)
    {
        const Shown shown = UiFrame(1.0f / (60.0f + 0.5f * static_cast<float>(shownFrame)));
        if (shown.text != previous)
        {
            changes.push_back(shownFrame);
            EXPECT_NE(shown.text.find(Fps(shown.framerate)), std::string::npos) << shown.text;
            EXPECT_NE(shown.framerate, framerate);
            framerate = shown.framerate;
        }
        else
        {
            EXPECT_NE(shown.text.find(Fps(framerate)), std::string::npos) << "the stored rate is shown";
        }
        previous = shown.text;
    }
    ASSERT_EQ(changes.size(), 64u) << "samples on the first shown frame and every twentieth after it";
    for (size_t i = 0; i < changes.size(); ++i)
        EXPECT_EQ(changes[i], 20 * static_cast<int>(i + 1));
    // 65 samples, one history entry each, over a history of 60.
    EXPECT_EQ(timingHistoryIndex, 65 % 60);
    EXPECT_EQ(timingSampleCounter, 1298 % 20);
}

TEST_F(TimingSection, RowsAndGraphTurnRedOnlyAboveOneSixtyHertzFrame)
{
    ApplyImGuiTheme();
    // Two frames have ended and this UI frame shows the stored values: no timestamps are read.
    app->renderer.frameCounter = 2;
    timingSampleCounter = 5;
    const ImU32 red = ImGui::GetColorU32(ImVec4(1.0f, 0.0f, 0.0f, 1.0f));
    const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
    for (float totalMs : {10.0f, 16.666666f, 16.67f, 20.0f})
    {
        SCOPED_TRACE(totalMs);
        TimingRows()[kTotalRow].averageMs = totalMs;
        const Shown shown = UiFrame();
        ASSERT_FALSE(shown.colors.empty());
        EXPECT_TRUE(shown.styleStackBalanced) << "every pushed colour is popped";
        size_t redVertices = 0, textVertices = 0;
        for (ImU32 color : shown.colors)
        {
            redVertices += color == red;
            textVertices += color == text;
        }
        if (totalMs > 16.666666f)
        {
            // The table's five rows of two cells and the graph's line and overlay are red.
            EXPECT_GT(redVertices, 100u);
            // The "FPS" line above the table keeps the text colour.
            EXPECT_EQ(shown.colors.front(), text);
            EXPECT_GT(textVertices, 0u);
        }
        else
        {
            EXPECT_EQ(redVertices, 0u);
            EXPECT_GT(textVertices, 100u);
        }
        char overlay[32];
        std::snprintf(overlay, sizeof(overlay), "avg %.2f ms", totalMs);
        EXPECT_NE(shown.text.find(overlay), std::string::npos) << shown.text;
        EXPECT_EQ(timingSampleCounter, 6) << "stored frames only advance the counter";
        timingSampleCounter = 5;
    }
}

} // namespace
