// The scene's UI on a real device and window: the UI library's set-up and shutdown, the panel
// drawn by the UI pass's render pass, the timing section over real frames, and the window icon
// with the logo entity.
#include "AppFrames.hpp"
#include "BareScene.hpp"
#include "CerrCapture.hpp"
#include "ExpectThrowMessage.hpp"
#include "TestImages.hpp"
#include "TestTargets.hpp"
#include "TextureReadback.hpp"
#include "ValidationLog.hpp"

#include "BaseScene.hpp"
#include "ImGuiSetup.hpp"
#include "MaterialCreateInfo.hpp"
#include "PassIds.hpp"
#include "TuningPanel.hpp"
#include "ZeMaterial.hpp"
#include "ZeSwapChain.hpp"
#include "ZetorvinApp.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_impl_vulkan.h>
#include <imgui_internal.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{
using namespace Zetorvin;
namespace fs = std::filesystem;

using UiScene = ZetorvinTest::BareScene;

// An offscreen image of the swap chain's format with a framebuffer on the UI pass's render
// pass, so that what the pass draws can be read back.
struct UiTarget
{
    UiTarget(BaseScene& scene, VkExtent2D extent)
        : device(scene.device), renderPass(scene.renderer.GetRenderPassHandle(UIPass)), extent(extent),
          texture(ZetorvinTest::MakeColorTarget(device, scene.renderer.swapChain->colorFormat, extent)),
          framebuffer(Zetorvin::CreateFramebuffer(device, renderPass, {&texture->handles.view, 1}, extent))
    {
    }
    ~UiTarget() { vkDestroyFramebuffer(device.device, framebuffer, nullptr); }

    // Clears the image, then records the UI pass over it with the draw data; the image ends
    // readable by ReadBack.
    void Draw(ImDrawData* drawData, const std::array<float, 4>& clear)
    {
        ZetorvinTest::FillTexture(device, *texture, clear);
        VkCommandBuffer commands = device.BeginSingleTimeCommands();
        const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        // The UI pass starts from the layout in which the final post-process leaves its image.
        const VkImageMemoryBarrier toAttachment =
            ImageBarrier(texture->handles.image, range, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL,
                         VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0,
                         VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT);
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                             VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, 0, nullptr, 0, nullptr, 1,
                             &toAttachment);
        VkRenderPassBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        begin.renderPass = renderPass;
        begin.framebuffer = framebuffer;
        begin.renderArea = {{0, 0}, extent};
        vkCmdBeginRenderPass(commands, &begin, VK_SUBPASS_CONTENTS_INLINE);
        ImGui_ImplVulkan_RenderDrawData(drawData, commands);
        vkCmdEndRenderPass(commands);
        const VkImageMemoryBarrier toSampled =
            ImageBarrier(texture->handles.image, range, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR,
                         VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                         VK_ACCESS_SHADER_READ_BIT);
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                             VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr, 0, nullptr, 1, &toSampled);
        device.EndSingleTimeCommands(commands, GraphicsQueueKind);
    }

    std::array<uint8_t, 4> Pixel(const std::vector<uint8_t>& texels, int x, int y) const
    {
        const size_t at = (static_cast<size_t>(y) * extent.width + static_cast<size_t>(x)) * 4;
        return {texels[at], texels[at + 1], texels[at + 2], texels[at + 3]};
    }

    ZeDevice& device;
    VkRenderPass renderPass;
    VkExtent2D extent;
    std::unique_ptr<ZeTexture> texture;
    VkFramebuffer framebuffer;
};

VkExtent2D FramebufferExtent(GLFWwindow* window)
{
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    return {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

// One UI frame with a window of the panel's name, as the loop's UI step starts it.
void BuildPanelFrame()
{
    ImGui_ImplVulkan_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImGui::Begin("ZeTorvin Controls");
    ImGui::Text("FPS:: %.1f", 60.0f);
    ImGui::End();
    ImGui::Render();
}

// Runs the test body with a scratch folder as the working directory (the run folder of a demo
// without resources), and goes back afterwards.
struct ScratchRunFolder
{
    ScratchRunFolder() : folder("ui-run"), previous(fs::current_path()) { fs::current_path(folder.path); }
    ~ScratchRunFolder() { fs::current_path(previous); }
    ZetorvinTest::ScratchFolder folder;
    fs::path previous;
};

// sRGB encoding of a linear value, as the attachment stores it.
int SrgbByte(float linear)
{
    const float encoded =
        linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return static_cast<int>(std::lround(encoded * 255.0f));
}

class SceneUi : public ZetorvinTest::ValidatedTest
{
};

TEST_F(SceneUi, SetUpAndShutdownTwiceKeepTheWindowAndItsResizeCallback)
{
    UiScene scene;
    GLFWwindow* window = scene.windowSettings.window;
    UiTarget target(scene, FramebufferExtent(window));
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        scene.InitImGui(window);
        ASSERT_NE(ImGui::GetCurrentContext(), nullptr);
        const ImGuiIO& io = ImGui::GetIO();
        EXPECT_TRUE(io.ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard);
        EXPECT_TRUE(io.ConfigFlags & ImGuiConfigFlags_NavEnableGamepad);
        EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 0.9f) << "the theme is applied";
        // The settings file is the scene's to read and write, under the library's name.
        EXPECT_EQ(io.IniFilename, nullptr);
        EXPECT_EQ(scene.uiSettingsFile.Path(), "imgui.ini");
        ASSERT_EQ(io.Fonts->Fonts.Size, 1);
        EXPECT_STREQ(io.Fonts->Fonts[0]->GetDebugName(), "NeusharpBold.otf");
        EXPECT_FLOAT_EQ(io.Fonts->Fonts[0]->LegacySize, 16.0f);

        // The backend chains the input callbacks; the framebuffer-size callback stays ours.
        EXPECT_EQ(glfwSetFramebufferSizeCallback(window, FramebufferResizeCallback),
                  &FramebufferResizeCallback);

        for (int frame = 0; frame < 3; ++frame)
        {
            BuildPanelFrame();
            target.Draw(ImGui::GetDrawData(), {0.0f, 0.0f, 0.0f, 1.0f});
        }
        scene.ShutdownImGui();
        EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
        // The window and the windowing library are still there; the callback is still ours.
        EXPECT_EQ(glfwWindowShouldClose(window), GLFW_FALSE);
        EXPECT_EQ(glfwGetWindowUserPointer(window), &scene.windowSettings);
        EXPECT_EQ(glfwSetFramebufferSizeCallback(window, FramebufferResizeCallback),
                  &FramebufferResizeCallback);
        EXPECT_EQ(glfwGetError(nullptr), GLFW_NO_ERROR);
        // A second shutdown is harmless.
        scene.ShutdownImGui();
    }
}

TEST_F(SceneUi, MissingFontFallsBackToTheLibraryFontAndTheSettingsFileIsWritten)
{
    UiScene scene;
    GLFWwindow* window = scene.windowSettings.window;
    UiTarget target(scene, FramebufferExtent(window));
    ScratchRunFolder run; // no Resources/Fonts here
    scene.InitImGui(window);
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 0) << "the file could not be read";
    BuildPanelFrame();
    target.Draw(ImGui::GetDrawData(), {0.0f, 0.0f, 0.0f, 1.0f});
    ASSERT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 1);
    EXPECT_STREQ(ImGui::GetIO().Fonts->Fonts[0]->GetDebugName(), "ProggyClean.ttf");
    EXPECT_FALSE(fs::exists("imgui.ini"));
    scene.ShutdownImGui();

    // The settings file lands in the working directory with the panel's placement.
    ASSERT_TRUE(fs::exists("imgui.ini"));
    std::ifstream ini("imgui.ini");
    const std::string content((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("[Window][ZeTorvin Controls]"), std::string::npos) << content;
}

// The settings file is read when the UI comes up and written when the library asks for it (a
// while after a window moved), not only at shutdown.
TEST_F(SceneUi, SettingsFileIsReadAtSetUpAndWrittenWhenTheLibraryAsks)
{
    UiScene scene;
    GLFWwindow* window = scene.windowSettings.window;
    UiTarget target(scene, FramebufferExtent(window));
    ScratchRunFolder run;
    std::ofstream("imgui.ini") << "[Window][ZeTorvin Controls]\nPos=321,123\nSize=300,200\nCollapsed=0\n\n";
    scene.InitImGui(window);
    ImGui::GetIO().IniSavingRate = 0.0001f; // the next frame after a change asks
    BuildPanelFrame();
    target.Draw(ImGui::GetDrawData(), {0.0f, 0.0f, 0.0f, 1.0f});
    const ImGuiWindow* panel = ImGui::FindWindowByName("ZeTorvin Controls");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Pos.x, 321.0f);
    EXPECT_EQ(panel->Pos.y, 123.0f);

    ImGui::SetWindowPos("ZeTorvin Controls", ImVec2(50.0f, 60.0f));
    BuildPanelFrame();
    EXPECT_TRUE(ImGui::GetIO().WantSaveIniSettings);
    scene.SaveUiSettingsIfWanted();
    EXPECT_FALSE(ImGui::GetIO().WantSaveIniSettings);
    std::ifstream ini("imgui.ini");
    const std::string saved((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(saved.find("[Window][ZeTorvin Controls]\nPos=50,60\n"), std::string::npos) << saved;
    target.Draw(ImGui::GetDrawData(), {0.0f, 0.0f, 0.0f, 1.0f});
    scene.ShutdownImGui();
}

// A settings file that cannot be written is reported once, whatever the number of saves, and the
// UI carries on.
TEST_F(SceneUi, ASettingsFileThatCannotBeWrittenIsReportedOnce)
{
    UiScene scene;
    GLFWwindow* window = scene.windowSettings.window;
    UiTarget target(scene, FramebufferExtent(window));
    ScratchRunFolder run;
    scene.uiSettingsFile = UiSettingsFile("gone/imgui.ini");
    const ZetorvinTest::CerrCapture err;
    scene.InitImGui(window);
    ImGui::GetIO().IniSavingRate = 0.0001f;
    for (int move = 0; move < 3; ++move)
    {
        BuildPanelFrame();
        target.Draw(ImGui::GetDrawData(), {0.0f, 0.0f, 0.0f, 1.0f});
        scene.SaveUiSettingsIfWanted();
        ImGui::SetWindowPos("ZeTorvin Controls", ImVec2(50.0f + 10.0f * move, 60.0f));
    }
    scene.ShutdownImGui();
    EXPECT_EQ(err.Text(),
              "ZETORVIN WARNING::UI settings file [gone/imgui.ini] cannot be written (No such file "
              "or directory): the UI settings are not saved\n");
}

// A settings file over the size bound is kept under another name once; the UI then saves its own
// settings in its place, so the next start reads them and warns no more.
TEST_F(SceneUi, AnOversizeSettingsFileIsKeptOnceAndTheUiSavesItsOwnInItsPlace)
{
    UiScene scene;
    GLFWwindow* window = scene.windowSettings.window;
    UiTarget target(scene, FramebufferExtent(window));
    ScratchRunFolder run;
    std::ofstream("imgui.ini") << std::string(size_t(kMaxUiSettingsBytes) + 1, ';');
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        const ZetorvinTest::CerrCapture err;
        scene.uiSettingsFile = UiSettingsFile(kUiSettingsFile);
        scene.InitImGui(window);
        BuildPanelFrame();
        target.Draw(ImGui::GetDrawData(), {0.0f, 0.0f, 0.0f, 1.0f});
        scene.ShutdownImGui();
        EXPECT_EQ(err.Text(), start == 0
                                  ? "ZETORVIN WARNING::UI settings file [imgui.ini] is larger than 1 MiB: "
                                    "it is kept as [imgui.ini.oversize] and the UI starts with its "
                                    "defaults\n"
                                  : "");
        std::ifstream ini("imgui.ini");
        const std::string saved((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
        EXPECT_NE(saved.find("[Window][ZeTorvin Controls]"), std::string::npos) << saved;
        EXPECT_EQ(fs::file_size("imgui.ini.oversize"), kMaxUiSettingsBytes + 1);
        EXPECT_FALSE(fs::exists("imgui.ini.oversize.2"));
    }
}

TEST_F(SceneUi, PanelIsDrawnByTheUiPassWhereItsWindowIsInTheThemeColours)
{
    ZetorvinApp app;
    GLFWwindow* window = app.windowSettings.window;
    const VkExtent2D extent = FramebufferExtent(window);
    UiTarget target(app, extent);
    // The run folder's saved settings (other runs moved or resized the panel) must not decide
    // where the panel lands; nothing is loaded or saved here.
    app.uiSettingsFile = UiSettingsFile();
    app.InitImGui(window);
    // A new window is laid out on its first frame and shown from the next.
    const std::array<float, 4> white{1.0f, 1.0f, 1.0f, 1.0f};
    for (int frame = 0; frame < 3; ++frame)
    {
        app.DrawControls(0.0f);
        ImGui::Render();
        target.Draw(ImGui::GetDrawData(), white);
    }
    const ImGuiWindow* panel = ImGui::FindWindowByName("ZeTorvin Controls");
    ASSERT_NE(panel, nullptr);
    const ImVec2 scale = ImGui::GetDrawData()->FramebufferScale;
    const ImRect rect = panel->Rect();
    const float titleHeight = panel->TitleBarHeight;
    app.ShutdownImGui();
    EXPECT_TRUE(app.controlsOpen);

    const std::vector<uint8_t> texels =
        ZetorvinTest::ReadBack(app.device, *target.texture, 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4);
    const auto at = [&](float x, float y)
    { return target.Pixel(texels, static_cast<int>(x * scale.x), static_cast<int>(y * scale.y)); };
    const auto channel = [&](const std::array<uint8_t, 4>& pixel, int rgb)
    {
        // The swap chain's formats on this platform are blue-first.
        const bool bgr = app.renderer.swapChain->colorFormat == VK_FORMAT_B8G8R8A8_SRGB ||
                         app.renderer.swapChain->colorFormat == VK_FORMAT_B8G8R8A8_UNORM;
        return static_cast<int>(pixel[bgr ? 2 - rgb : rgb]);
    };
    ASSERT_GT(rect.GetWidth(), 50.0f);
    ASSERT_GT(rect.GetHeight(), titleHeight + 20.0f);
    ASSERT_LT(rect.Max.x + 8.0f, extent.width / scale.x);

    // Outside the window the image is untouched.
    for (const auto& pixel :
         {at(rect.Max.x + 6.0f, rect.Max.y - 6.0f), at(rect.Min.x + 6.0f, rect.Max.y + 6.0f)})
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(channel(pixel, c), 255);

    // Inside, below the last header: the black window background at the theme's 0.9 alpha.
    const auto background = at(rect.Min.x + 4.0f, rect.Max.y - 4.0f);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(channel(background, c), SrgbByte(0.1f), 3) << "channel " << c;

    // The title bar of the focused window: dark teal at 0.75 × 0.9 over white.
    const auto title = at(rect.Min.x + 2.0f, rect.Min.y + titleHeight - 3.0f);
    const float a = 0.75f * 0.9f;
    const float teal[3] = {0.0f, 0.375f, 0.425f};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(channel(title, c), SrgbByte(teal[c] * a + (1.0f - a)), 3) << "channel " << c;
}

// The panel's timing section in the application's own frames (its recording of all sixteen
// passes, the UI pass with the panel's draw data).
TEST_F(SceneUi, TimingSectionReadsThePassTimesOfRealFrames)
{
    ZetorvinApp app;
    ZetorvinTest::AppFrames frames(app);
    frames.drawControls = true;
    ZeRenderer& renderer = app.renderer;
    const std::vector<TimingStat>& rows = TimingRows();
    bool firstSampleChecked = false;
    for (int frame = 0; frame < 25; ++frame)
    {
        const uint64_t before = renderer.frameCounter;
        frames.RunFrame(0.1f * static_cast<float>(frame), 0.016f);
        ASSERT_NE(ImGui::FindWindowByName("ZeTorvin Controls"), nullptr);
        if (before == 2)
        {
            // The first shown frame takes a sample of every row.
            EXPECT_GT(rows[kFpsRow].lastMs, 0.0f);
            for (size_t row = 1; row < kTotalRow; ++row)
                EXPECT_GT(rows[row].lastMs, 0.0f) << rows[row].name;
            EXPECT_GT(rows[kTotalRow].history[0], 0.0f);
            EXPECT_FLOAT_EQ(rows[kTotalRow].averageMs, rows[kTotalRow].history[0] / 60.0f);
            EXPECT_EQ(timingHistoryIndex, 1);
            firstSampleChecked = true;
        }
    }
    EXPECT_TRUE(firstSampleChecked);
    // 23 shown frames: samples on the first and the twenty-first.
    EXPECT_EQ(timingHistoryIndex, 2);
    EXPECT_EQ(timingSampleCounter, 23 % 20);
    EXPECT_GT(rows[kTotalRow].history[1], 0.0f);
}

// A stand-in for the logo's material on the UI pass, registered under its name.
std::shared_ptr<ZeMaterial> RegisterUiMaterial(BaseScene& scene)
{
    MaterialCreateInfo info(scene.renderer.GetRenderPassHandle(UIPass), 0, 5, VK_SHADER_STAGE_FRAGMENT_BIT,
                            VK_CULL_MODE_NONE);
    info.AddVertexShader("PostProcess");
    info.AddFragmentShader("UiStandIn");
    info.depthTest = false;
    std::shared_ptr<ZeMaterial> material = ZeMaterial::Create(scene.device, std::move(info));
    scene.materialRegistry.emplace("UIMaterial", material);
    return material;
}

TEST_F(SceneUi, IconAndLogoEntityInTheUiList)
{
    UiScene scene;
    const std::shared_ptr<ZeMaterial> material = RegisterUiMaterial(scene);
    const uint32_t expectedId = ZeEntity::NextId() + 1;
    scene.SetWindowIconAndLogo(scene.windowSettings.window);
    EXPECT_EQ(glfwGetError(nullptr), GLFW_NO_ERROR);

    ASSERT_EQ(scene.uiList.size(), 1u);
    const auto& [id, logo] = *scene.uiList.begin();
    EXPECT_EQ(id, expectedId);
    EXPECT_EQ(logo.id, expectedId);
    EXPECT_EQ(logo.name, "ZetorvinLogo");
    EXPECT_EQ(logo.model, nullptr);
    EXPECT_EQ(logo.GetComponent(0), material);
    EXPECT_EQ(logo.materials.size(), 1u);
    EXPECT_EQ(logo.transform.translation, glm::vec3(0.92f, 0.85f, 0.0f));
    EXPECT_EQ(logo.transform.rotation, glm::vec3(0.0f));
    EXPECT_EQ(logo.transform.scale, glm::vec3(0.0625f, 0.125f, 0.125f));
    EXPECT_FALSE(logo.transform.useMatrix);
    for (const RenderList* list : {&scene.shadowCasterList, &scene.sortedList, &scene.unshadowedList,
                                   &scene.visibilityList, &scene.instancedList})
        EXPECT_TRUE(list->empty()) << "the logo is drawn by the UI pass only";
}

TEST_F(SceneUi, MissingOrBrokenIconFailsBeforeAnythingIsSet)
{
    UiScene scene;
    RegisterUiMaterial(scene);
    ScratchRunFolder run;
    const std::string logo = "Resources/Textures/ZetorvinLogo.tga";
    fs::create_directories("Resources/Textures");

    // Missing, a truncated TGA, a folder in the file's place.
    const std::vector<uint8_t> whole =
        ZetorvinTest::EncodeTga(8, 8, 4, ZetorvinTest::Uniform(8, 8, 4, 0xFF00FFFFu), false);
    const std::vector<uint8_t> truncated(whole.begin(),
                                         whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        SCOPED_TRACE(attempt);
        if (attempt == 1)
            ZetorvinTest::WriteBytes(logo, truncated);
        if (attempt == 2)
        {
            fs::remove(logo);
            fs::create_directory(logo);
        }
        const uint32_t before = ZeEntity::NextId();
        ZetorvinTest::ExpectThrowMessage([&] { scene.SetWindowIconAndLogo(scene.windowSettings.window); },
                                         "ZETORVIN ERROR::Could not Load Icon Image!");
        EXPECT_EQ(ZeEntity::NextId(), before + 1) << "no entity was built";
        EXPECT_TRUE(scene.uiList.empty());
    }

    // A whole file works from the same folder.
    fs::remove(logo);
    ZetorvinTest::WriteBytes(logo, whole);
    scene.SetWindowIconAndLogo(scene.windowSettings.window);
    EXPECT_EQ(scene.uiList.size(), 1u);
}

} // namespace
