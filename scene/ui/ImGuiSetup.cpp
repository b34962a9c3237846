#include "ImGuiSetup.hpp"

#include "VulkanResult.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <limits>

namespace Zetorvin
{

namespace
{
// Closes what FreeType opened, on every way out.
struct FreeTypeFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeTypeFace()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};
// The widest advance a glyph of the panel's text may have, in 26.6 pixels at the UI's size: a
// few em (the widest letters of real fonts are about one em).
constexpr FT_Pos kMaxUiAdvance = FT_Pos(kUiMaxAdvanceEm * kUiFontSize * 64.0f);
} // namespace

bool FontDrawsUiText(std::span<const uint8_t> font)
{
    if (font.empty() || font.size() > size_t(std::numeric_limits<FT_Long>::max()))
        return false;
    FreeTypeFace freeType;
    if (FT_Init_FreeType(&freeType.library) != 0 ||
        FT_New_Memory_Face(freeType.library, font.data(), static_cast<FT_Long>(font.size()), 0,
                           &freeType.face) != 0)
        return false;
    FT_Face face = freeType.face;
    // As the UI library's loader reads it: Unicode code points, outlines, hinted for its size.
    // The map must be one of the font's own: when none of its character maps can be read,
    // FreeType makes one up from the glyph names.
    if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 ||
        FT_Get_CMap_Format(face->charmap) < 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kUiFontSize)) != 0)
        return false;
    for (FT_ULong code = kUiTextFirst; code <= kUiTextLast; ++code)
    {
        const FT_UInt glyph = FT_Get_Char_Index(face, code);
        if (glyph == 0 || FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0)
            return false;
        // A glyph without an outline, without a width to move on by (or one wider than any
        // letter is: damaged metrics, whose text would be strewn over the panel), or (but for
        // the space) without a contour to fill draws no usable text.
        const FT_GlyphSlot slot = face->glyph;
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->advance.x <= 0 ||
            slot->advance.x > kMaxUiAdvance || (code != ' ' && slot->outline.n_contours <= 0) ||
            FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return false;
    }
    return true;
}

ImGui_ImplVulkan_InitInfo MakeImGuiInitInfo(const ImGuiTarget& target)
{
    ImGui_ImplVulkan_InitInfo info{};
    info.ApiVersion = VK_API_VERSION_1_2;
    info.Instance = target.instance;
    info.PhysicalDevice = target.physicalDevice;
    info.Device = target.device;
    info.QueueFamily = target.graphicsFamily;
    info.Queue = target.graphicsQueue;
    info.DescriptorPool = VK_NULL_HANDLE;
    info.DescriptorPoolSize = kImGuiDescriptorPoolSize;
    info.RenderPass = target.renderPass;
    info.MinImageCount = kImGuiFramesInFlight;
    info.ImageCount = kImGuiFramesInFlight;
    info.MSAASamples = VK_SAMPLE_COUNT_1_BIT;
    info.Subpass = 0;
    info.UseDynamicRendering = false;
    info.CheckVkResultFn = CheckUiBackendResult;
    return info;
}

namespace
{
bool uiBackendResultsRaise = true; // main thread only, as the UI is
} // namespace

void CheckUiBackendResult(VkResult result)
{
    if (uiBackendResultsRaise)
        CheckVkResult(result, "The UI library's Vulkan backend");
}

void SetUiBackendResultsRaise(bool raise)
{
    uiBackendResultsRaise = raise;
}

} // namespace Zetorvin
