// The scene's UI theme against the library's defaults.
#include "ImGuiTheme.hpp"

#include <imgui.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
using namespace Zetorvin;

void ExpectColour(const ImVec4& actual, const ImVec4& expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.z, expected.z) << what;
    EXPECT_FLOAT_EQ(actual.w, expected.w) << what;
}

void ExpectVec2(const ImVec2& actual, const ImVec2& expected, const char* what)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
}

// The palette slot by slot: base colour and alpha.
const std::map<ImGuiCol, ImVec4>& ThemeColours()
{
    static const std::map<ImGuiCol, ImVec4> colours = []
    {
        std::map<ImGuiCol, ImVec4> c;
        const auto cyan = [&](ImGuiCol slot, float a) { c[slot] = ImVec4(0.5f, 1.0f, 1.0f, a); };
        const auto teal = [&](ImGuiCol slot, float a) { c[slot] = ImVec4(0.0f, 0.375f, 0.425f, a); };
        const auto green = [&](ImGuiCol slot, float a) { c[slot] = ImVec4(0.0f, 1.0f, 0.0f, a); };
        const auto black = [&](ImGuiCol slot, float a) { c[slot] = ImVec4(0.0f, 0.0f, 0.0f, a); };
        cyan(ImGuiCol_Text, 1.0f);
        cyan(ImGuiCol_ScrollbarGrabActive, 1.0f);
        cyan(ImGuiCol_CheckMark, 0.68f);
        cyan(ImGuiCol_ButtonActive, 0.62f);
        cyan(ImGuiCol_HeaderHovered, 0.42f);
        cyan(ImGuiCol_HeaderActive, 0.54f);
        cyan(ImGuiCol_ResizeGrip, 0.54f);
        cyan(ImGuiCol_ResizeGripHovered, 0.74f);
        cyan(ImGuiCol_ResizeGripActive, 1.0f);
        cyan(ImGuiCol_PlotLines, 1.0f);
        cyan(ImGuiCol_PlotLinesHovered, 1.0f);
        cyan(ImGuiCol_PlotHistogram, 1.0f);
        cyan(ImGuiCol_PlotHistogramHovered, 1.0f);
        cyan(ImGuiCol_TextSelectedBg, 0.22f);
        teal(ImGuiCol_Border, 0.75f);
        teal(ImGuiCol_FrameBg, 0.1f);
        teal(ImGuiCol_FrameBgHovered, 0.4f);
        teal(ImGuiCol_FrameBgActive, 0.7f);
        teal(ImGuiCol_TitleBgActive, 0.75f);
        teal(ImGuiCol_Header, 0.75f);
        green(ImGuiCol_ScrollbarGrab, 0.44f);
        green(ImGuiCol_ScrollbarGrabHovered, 0.74f);
        green(ImGuiCol_SliderGrab, 0.36f);
        green(ImGuiCol_SliderGrabActive, 0.76f);
        black(ImGuiCol_WindowBg, 1.0f);
        black(ImGuiCol_BorderShadow, 1.0f);
        black(ImGuiCol_TitleBgCollapsed, 0.54f);
        black(ImGuiCol_MenuBarBg, 0.2f);
        c[ImGuiCol_TextDisabled] = ImVec4(0.0f, 0.4f, 0.41f, 1.0f);
        c[ImGuiCol_TitleBg] = ImVec4(0.14f, 0.18f, 0.21f, 1.0f);
        c[ImGuiCol_ScrollbarBg] = ImVec4(0.22f, 0.29f, 0.3f, 0.71f);
        c[ImGuiCol_Button] = ImVec4(0.0f, 0.65f, 0.65f, 0.46f);
        c[ImGuiCol_ButtonHovered] = ImVec4(0.02f, 1.0f, 1.0f, 0.43f);
        return c;
    }();
    return colours;
}

class Theme : public testing::Test
{
protected:
    void SetUp() override
    {
        ImGui::CreateContext();
        ApplyImGuiTheme();
    }
    void TearDown() override { ImGui::DestroyContext(); }

    const ImGuiStyle& Themed() const { return ImGui::GetStyle(); }
    const ImGuiStyle fresh; // the library's defaults: dark colours
};

TEST_F(Theme, SetsTheListedStyleValues)
{
    const ImGuiStyle& style = Themed();
    EXPECT_FLOAT_EQ(style.Alpha, 0.9f);
    EXPECT_FLOAT_EQ(style.WindowRounding, 3.0f);
    EXPECT_FLOAT_EQ(style.FrameRounding, 4.0f);
    ExpectVec2(style.ItemInnerSpacing, ImVec2(2.0f, 4.0f), "ItemInnerSpacing");
    EXPECT_FLOAT_EQ(style.IndentSpacing, 6.0f);
    EXPECT_FLOAT_EQ(style.ColumnsMinSpacing, 50.0f);
    EXPECT_FLOAT_EQ(style.ScrollbarSize, 12.0f);
    EXPECT_FLOAT_EQ(style.ScrollbarRounding, 16.0f);
    EXPECT_FLOAT_EQ(style.GrabMinSize, 14.0f);
    EXPECT_FLOAT_EQ(style.GrabRounding, 16.0f);
}

TEST_F(Theme, LeavesTheUnlistedStyleValuesAtTheLibraryDefaults)
{
    const ImGuiStyle& style = Themed();
    ExpectVec2(style.WindowPadding, fresh.WindowPadding, "WindowPadding");
    ExpectVec2(style.ItemSpacing, fresh.ItemSpacing, "ItemSpacing");
    ExpectVec2(style.FramePadding, fresh.FramePadding, "FramePadding");
    ExpectVec2(style.CellPadding, fresh.CellPadding, "CellPadding");
    ExpectVec2(style.WindowMinSize, fresh.WindowMinSize, "WindowMinSize");
    ExpectVec2(style.WindowTitleAlign, fresh.WindowTitleAlign, "WindowTitleAlign");
    ExpectVec2(style.ButtonTextAlign, fresh.ButtonTextAlign, "ButtonTextAlign");
    ExpectVec2(style.TouchExtraPadding, fresh.TouchExtraPadding, "TouchExtraPadding");
    EXPECT_FLOAT_EQ(style.TabRounding, fresh.TabRounding);
    EXPECT_FLOAT_EQ(style.DisabledAlpha, fresh.DisabledAlpha);
    EXPECT_FLOAT_EQ(style.WindowBorderSize, fresh.WindowBorderSize);
    EXPECT_FLOAT_EQ(style.ChildRounding, fresh.ChildRounding);
    EXPECT_FLOAT_EQ(style.PopupRounding, fresh.PopupRounding);
    EXPECT_FLOAT_EQ(style.FrameBorderSize, fresh.FrameBorderSize);
    EXPECT_FLOAT_EQ(style.LogSliderDeadzone, fresh.LogSliderDeadzone);
    EXPECT_FLOAT_EQ(style.CurveTessellationTol, fresh.CurveTessellationTol);
    EXPECT_EQ(style.AntiAliasedLines, fresh.AntiAliasedLines);
    EXPECT_EQ(style.WindowMenuButtonPosition, fresh.WindowMenuButtonPosition);
}

TEST_F(Theme, PaintsTheListedColourSlotsAndNoOthers)
{
    const ImGuiStyle& style = Themed();
    for (int slot = 0; slot < ImGuiCol_COUNT; ++slot)
    {
        const char* name = ImGui::GetStyleColorName(slot);
        const auto listed = ThemeColours().find(slot);
        ExpectColour(style.Colors[slot], listed != ThemeColours().end() ? listed->second : fresh.Colors[slot],
                     name);
    }
    EXPECT_EQ(ThemeColours().size(), 33u);
}

TEST_F(Theme, KeepsWhatTheStyleHeldBeforeInSlotsItDoesNotName)
{
    ImGuiStyle style;
    style.TabRounding = 9.0f;
    style.Colors[ImGuiCol_Tab] = ImVec4(0.25f, 0.5f, 0.75f, 1.0f);
    ApplyImGuiTheme(style);
    EXPECT_FLOAT_EQ(style.TabRounding, 9.0f);
    ExpectColour(style.Colors[ImGuiCol_Tab], ImVec4(0.25f, 0.5f, 0.75f, 1.0f), "Tab");
    EXPECT_FLOAT_EQ(style.Alpha, 0.9f);
}

} // namespace
