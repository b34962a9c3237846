/*
 * Restyles an ImGui style in place: first the scalar sizes and roundings, then the colour table,
 * filled in groups that share a base colour and differ in alpha. The overload without arguments
 * passes on the current context's style, so a context must be current before it is called.
 * Everything is a plain assignment, so applying the theme twice gives the same result as once.
 */
#include "ImGuiTheme.hpp"

#include <imgui.h>

#include <initializer_list>

namespace Zetorvin
{

namespace
{
struct ThemeColour
{
    ImGuiCol slot;
    float alpha;
};

// Every colour of the palette is one of a few base colours with its own alpha.
void Paint(ImGuiStyle& style, float r, float g, float b, std::initializer_list<ThemeColour> colours)
{
    // The slot indexes the colour array directly, so list only real colour slots, below
    // ImGuiCol_COUNT.
    for (const ThemeColour& colour : colours)
        style.Colors[colour.slot] = ImVec4(r, g, b, colour.alpha);
}
} // namespace

void ApplyImGuiTheme(ImGuiStyle& style)
{
    // The library multiplies this into each colour's own alpha when it draws: a Button at 0.46
    // ends up at about 0.41.
    style.Alpha = 0.9f;
    style.WindowRounding = 3.0f;
    style.FrameRounding = 4.0f;
    style.ItemInnerSpacing = ImVec2(2.0f, 4.0f);
    style.IndentSpacing = 6.0f;
    style.ColumnsMinSpacing = 50.0f;
    style.ScrollbarSize = 12.0f;
    style.ScrollbarRounding = 16.0f;
    style.GrabMinSize = 14.0f;
    style.GrabRounding = 16.0f;

    // Light cyan.
    Paint(style, 0.5f, 1.0f, 1.0f,
          {{ImGuiCol_Text, 1.0f},
           {ImGuiCol_ScrollbarGrabActive, 1.0f},
           {ImGuiCol_CheckMark, 0.68f},
           {ImGuiCol_ButtonActive, 0.62f},
           {ImGuiCol_HeaderHovered, 0.42f},
           {ImGuiCol_HeaderActive, 0.54f},
           {ImGuiCol_ResizeGrip, 0.54f},
           {ImGuiCol_ResizeGripHovered, 0.74f},
           {ImGuiCol_ResizeGripActive, 1.0f},
           {ImGuiCol_PlotLines, 1.0f},
           {ImGuiCol_PlotLinesHovered, 1.0f},
           {ImGuiCol_PlotHistogram, 1.0f},
           {ImGuiCol_PlotHistogramHovered, 1.0f},
           {ImGuiCol_TextSelectedBg, 0.22f}});
    // Dark teal.
    Paint(style, 0.0f, 0.375f, 0.425f,
          {{ImGuiCol_Border, 0.75f},
           {ImGuiCol_FrameBg, 0.1f},
           {ImGuiCol_FrameBgHovered, 0.4f},
           {ImGuiCol_FrameBgActive, 0.7f},
           {ImGuiCol_TitleBgActive, 0.75f},
           {ImGuiCol_Header, 0.75f}});
    // Green.
    Paint(style, 0.0f, 1.0f, 0.0f,
          {{ImGuiCol_ScrollbarGrab, 0.44f},
           {ImGuiCol_ScrollbarGrabHovered, 0.74f},
           {ImGuiCol_SliderGrab, 0.36f},
           {ImGuiCol_SliderGrabActive, 0.76f}});
    // Black.
    Paint(style, 0.0f, 0.0f, 0.0f,
          {{ImGuiCol_WindowBg, 1.0f},
           {ImGuiCol_BorderShadow, 1.0f},
           {ImGuiCol_TitleBgCollapsed, 0.54f},
           {ImGuiCol_MenuBarBg, 0.2f}});
    // The remaining shades serve one slot each. No slot is painted twice, so the order of the
    // Paint calls does not matter.
    Paint(style, 0.0f, 0.4f, 0.41f, {{ImGuiCol_TextDisabled, 1.0f}});
    Paint(style, 0.14f, 0.18f, 0.21f, {{ImGuiCol_TitleBg, 1.0f}});
    Paint(style, 0.22f, 0.29f, 0.3f, {{ImGuiCol_ScrollbarBg, 0.71f}});
    Paint(style, 0.0f, 0.65f, 0.65f, {{ImGuiCol_Button, 0.46f}});
    Paint(style, 0.02f, 1.0f, 1.0f, {{ImGuiCol_ButtonHovered, 0.43f}});
}

void ApplyImGuiTheme()
{
    ApplyImGuiTheme(ImGui::GetStyle());
}

} // namespace Zetorvin
