#pragma once

#include "AssetCatalogue.hpp"

#include <cstdint>
#include <span>

#include <vulkan/vulkan.h>

#include <imgui_impl_vulkan.h>

namespace Zetorvin
{

// Where the UI library's Vulkan backend draws: the scene's device and graphics queue, and the
// render pass of the UI pass.
struct ImGuiTarget
{
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    uint32_t graphicsFamily = 0;
    VkQueue graphicsQueue = VK_NULL_HANDLE;
    VkRenderPass renderPass = VK_NULL_HANDLE;
};

// The UI font, in the fonts folder, and its size in pixels.
inline constexpr const char* kUiFontFile = AssetCatalogue::uiFont;
inline constexpr float kUiFontSize = 16.0f;

// The characters the panel's text is made of: printable ASCII.
inline constexpr uint32_t kUiTextFirst = 0x20;
inline constexpr uint32_t kUiTextLast = 0x7E;

// The widest advance, in em, of a character of the UI's text that a font may have.
inline constexpr float kUiMaxAdvanceEm = 4.0f;

// Whether the file (a TrueType or OpenType font, or the first font of a collection) can draw the
// UI's text, as FreeType reads it: it opens, has a Unicode character map, and every character of
// the panel's text has a glyph whose outline loads and renders and that moves the pen on by more
// than nothing and at most kUiMaxAdvanceEm.
// FreeType checks the tables it reads, so a damaged character map, outline or metrics table
// fails here instead of being drawn from; only a font that passes is handed to the library.
bool FontDrawsUiText(std::span<const uint8_t> font);

// The backend's descriptor pool size when it makes its own pool.
inline constexpr uint32_t kImGuiDescriptorPoolSize = 1000;
// The backend keeps one set of vertex and index buffers per frame in flight; the frame cycle
// has two, and the host waits for a frame's last pass before the next frame is recorded.
inline constexpr uint32_t kImGuiFramesInFlight = 2;

// The backend's init record: Vulkan 1.2, the target's handles, its own descriptor pool, two
// frames in flight, one sample, subpass 0, no dynamic rendering, CheckUiBackendResult as its
// result check; every other field zero.
ImGui_ImplVulkan_InitInfo MakeImGuiInitInfo(const ImGuiTarget& target);

// The backend hands every Vulkan result it gets to this check, from inside its own calls. An
// error raises "ZETORVIN ERROR::The UI library's Vulkan backend failed: <what> (<code>)" out of
// the backend's call, which must not go on (with a buffer it could not map, say); other results
// pass. While the UI is taken down (SetUiBackendResultsRaise(false)) nothing is raised: that runs
// on every way out of the loop, a failed one included, whose message comes first.
void CheckUiBackendResult(VkResult result);
void SetUiBackendResultsRaise(bool raise);

} // namespace Zetorvin
