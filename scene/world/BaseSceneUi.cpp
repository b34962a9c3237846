// The scene's UI: the window icon and the logo entity, and the UI library's set-up and shutdown.
#include "BaseScene.hpp"

#include "FileChecks.hpp"
#include "ImGuiSetup.hpp"
#include "ImGuiTheme.hpp"
#include "PassIds.hpp"
#include "ResourcePaths.hpp"
#include "WindowIcon.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_vulkan.h>
#include <imgui_internal.h>

#include <climits>
#include <exception>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace Zetorvin
{

void BaseScene::SetWindowIconAndLogo(GLFWwindow* window)
{
    std::optional<IconImage> image =
        LoadIconImage(ResourcePaths::texturesFolder + AssetCatalogue::zetorvinLogo.name);
    if (!image)
        throw std::runtime_error("ZETORVIN ERROR::Could not Load Icon Image!");
    // Only the icon is scaled down; the logo texture keeps its full size.
    image = FitIconImage(std::move(*image));
    const GLFWimage icon{static_cast<int>(image->width), static_cast<int>(image->height),
                         reinterpret_cast<unsigned char*>(image->texels.data())};
    glfwSetWindowIcon(window, 1, &icon);
    image.reset();

    // A quad without a model, placed in the top-right corner by the UI pass's drawing.
    ZeEntity logo(ZeEntity::NextId(), "ZetorvinLogo");
    logo.AddComponent(GetMaterial("UIMaterial"), 0);
    logo.transform.translation = glm::vec3(0.92f, 0.85f, 0.0f);
    logo.transform.rotation = glm::vec3(0.0f);
    logo.transform.scale = glm::vec3(0.0625f, 0.125f, 0.125f);
    const uint32_t id = logo.id;
    uiList.emplace(id, std::move(logo));
}

void BaseScene::InitImGui(GLFWwindow* window)
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    // The library reads and writes no file itself: it then asks for its settings to be saved
    // (io.WantSaveIniSettings) and the scene writes them, checked.
    io.IniFilename = nullptr;
    if (const std::optional<std::string> settings = uiSettingsFile.Read())
        ImGui::LoadIniSettingsFromMemory(settings->data(), settings->size());
    ApplyImGuiTheme();

    // The backend chains its input callbacks to those already installed; the framebuffer-size
    // callback stays the scene's.
    ImGui_ImplGlfw_InitForVulkan(window, true);
    const ImGuiTarget target{
        device.instance,      device.physicalDevice,
        device.device,        device.FindQueueFamilies(device.physicalDevice).graphicsFamily,
        device.graphicsQueue, renderer.GetRenderPassHandle(UIPass)};
    ImGui_ImplVulkan_InitInfo info = MakeImGuiInitInfo(target);
    SetUiBackendResultsRaise(true);
    ImGui_ImplVulkan_Init(&info);

    // A font that cannot be read, or that FreeType finds cannot draw the panel's text, is
    // reported with one line in the library's log, and the library then uses its built-in font.
    // The library's own file loader is not used: a folder there becomes an allocation of the
    // largest size.
    const std::string fontPath = ResourcePaths::fontsFolder + kUiFontFile;
    size_t fontSize = 0;
    void* font = nullptr;
    if (WhatPathHolds(fontPath) == PathHolds::regularFile)
        font = ImFileLoadToMemory(fontPath.c_str(), "rb", &fontSize);
    ImFont* loaded = nullptr;
    if (font != nullptr && fontSize <= size_t(INT_MAX) &&
        FontDrawsUiText(std::span<const uint8_t>(static_cast<const uint8_t*>(font), fontSize)))
    {
        // The atlas takes the data over and frees it, also when it refuses the font.
        ImFontConfig config;
        ImFormatString(config.Name, IM_ARRAYSIZE(config.Name), "%s", kUiFontFile);
        loaded = io.Fonts->AddFontFromMemoryTTF(font, static_cast<int>(fontSize), kUiFontSize, &config);
    }
    else
        IM_FREE(font);
    if (loaded == nullptr)
        IMGUI_DEBUG_LOG("Could not load font file '%s': the built-in font is used instead\n",
                        fontPath.c_str());
}

namespace
{
void SaveUiSettings(UiSettingsFile& file)
{
    size_t size = 0;
    const char* settings = ImGui::SaveIniSettingsToMemory(&size);
    file.Write(std::string_view(settings, size));
    ImGui::GetIO().WantSaveIniSettings = false;
}
} // namespace

void BaseScene::SaveUiSettingsIfWanted()
{
    if (ImGui::GetIO().WantSaveIniSettings)
        SaveUiSettings(uiSettingsFile);
}

void BaseScene::ShutdownImGui()
{
    // Safe to call when the UI was never brought up or is already down.
    if (ImGui::GetCurrentContext() == nullptr)
        return;
    // As the library would on its way down: once a frame has taken the settings up. A save that
    // fails (an allocation) still lets the UI go down; its failure is raised after that.
    std::exception_ptr saveFailure;
    if (ImGui::GetCurrentContext()->SettingsLoaded)
        try
        {
            SaveUiSettings(uiSettingsFile);
        }
        catch (...)
        {
            saveFailure = std::current_exception();
        }
    // No submitted UI draw may still use what the backend is about to destroy. Not raised: this
    // runs on every way out of the loop, a failed one included, whose message comes first.
    (void)vkDeviceWaitIdle(device.device);
    SetUiBackendResultsRaise(false);
    // The window and the windowing library are still alive: the backend gives the window its
    // previous callbacks back.
    ImGui_ImplGlfw_Shutdown();
    ImGui_ImplVulkan_Shutdown();
    ImGui::DestroyContext();
    if (saveFailure)
        std::rethrow_exception(saveFailure);
}

} // namespace Zetorvin
