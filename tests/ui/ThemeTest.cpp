// The scene's UI theme against the library's defaults.
#include "ImGuiTheme.hpp"

#include <imgui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using namespace Zetorvin;

// Compares channel by channel with non-fatal checks, so one run reports each channel that differs.
// A failure is located inside this helper, so `what` is what tells the caller's field apart.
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

// Each test gets its own UI context with the theme applied to it, and `fresh` beside it as the
// untouched reference.
class Theme : public testing::Test
{
protected:
    void SetUp() override
    {
        // The context must exist before the theme is applied, because the call without an argument
        // works on the current context's style, the one `Themed` returns.
        ImGui::CreateContext();
        ApplyImGuiTheme();
    }
    // A context left alive would stay current when the next test creates its own, and its style
    // would leak into that test.
    void TearDown() override { ImGui::DestroyContext(); }

    const ImGuiStyle& Themed() const { return ImGui::GetStyle(); }
    const ImGuiStyle fresh; // the library's defaults: dark colours
};

// The expected values come from `fresh` and not from literals, so the test still holds when a
// library update moves a default.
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

// The colours of the vertices one call drew into the current window.
template <typename Draw> std::vector<ImU32> DrawnColours(Draw&& draw)
{
    ImDrawList* list = ImGui::GetWindowDrawList();
    // Vertices are appended, so those from this index on come from `draw`. An index stays valid
    // when the buffer grows and reallocates. Call this only between Begin and End.
    const int first = list->VtxBuffer.Size;
    draw();
    std::vector<ImU32> colours;
    for (int v = first; v < list->VtxBuffer.Size; ++v)
        colours.push_back(list->VtxBuffer[v].col);
    return colours;
}

// What the library draws with once the theme is applied: text in light cyan, a closed header on
// dark teal, both at the theme's 0.9 alpha (8-bit channels, rounded as the library rounds).
TEST_F(Theme, TextAndHeadersAreDrawnInTheThemeColours)
{
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(640.0f, 480.0f);
    io.DeltaTime = 1.0f / 60.0f;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Fetching the pixels builds the font atlas, which NewFrame needs when no renderer backend has
    // done it.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    // A new window is laid out on its first frame and drawn from the next.
    std::vector<ImU32> text, header;
    for (int frame = 0; frame < 2; ++frame)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(10.0f, 10.0f));
        ImGui::SetNextWindowSize(ImVec2(300.0f, 200.0f));
        ImGui::Begin("Themed");
        // Both vectors are overwritten each frame, so the checks below see the second one.
        text = DrawnColours([] { ImGui::TextUnformatted("Pass"); });
        header = DrawnColours([] { ImGui::CollapsingHeader("Bloom Settings"); });
        ImGui::End();
        ImGui::Render();
    }

    // Full alpha times 0.9 gives 0.9 x 255 + 0.5 = 230.
    const ImU32 cyan = IM_COL32(128, 255, 255, 230);
    const ImU32 teal = IM_COL32(0, 96, 108, 172);
    ASSERT_FALSE(text.empty());
    for (ImU32 colour : text)
        EXPECT_EQ(colour, cyan);
    ASSERT_FALSE(header.empty());
    // The header's background is drawn before its arrow and label, so its vertices come first.
    EXPECT_EQ(header.front(), teal) << "the header's frame";
    EXPECT_NE(std::find(header.begin(), header.end(), cyan), header.end()) << "its label";
    // GetColorU32 applies the style's alpha too, so the value is comparable with the drawn
    // vertices. No mouse position is ever fed in, so nothing is hovered.
    EXPECT_EQ(std::find(header.begin(), header.end(), ImGui::GetColorU32(ImGuiCol_HeaderHovered)),
              header.end())
        << "not hovered";
}

TEST_F(Theme, KeepsWhatTheStyleHeldBeforeInSlotsItDoesNotName)
{
    ImGuiStyle style;
    // Values unlike the defaults, so a theme that reset the whole style first would be caught.
    style.TabRounding = 9.0f;
    style.Colors[ImGuiCol_Tab] = ImVec4(0.25f, 0.5f, 0.75f, 1.0f);
    ApplyImGuiTheme(style);
    EXPECT_FLOAT_EQ(style.TabRounding, 9.0f);
    ExpectColour(style.Colors[ImGuiCol_Tab], ImVec4(0.25f, 0.5f, 0.75f, 1.0f), "Tab");
    // Shows that the theme did reach this style; without it the checks above would also pass if
    // nothing had been applied.
    EXPECT_FLOAT_EQ(style.Alpha, 0.9f);
}

} // namespace
