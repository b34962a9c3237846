/*
 * Drives the application's frame recording one frame at a time. The constructor prepares
 * materials, UI and page table, RunFrame wraps Record between the renderer's BeginFrame and
 * EndFrame, and the destructor takes the set-up down. The application is borrowed and must outlive
 * this object.
 */
#include "AppFrames.hpp"

#include "FrameRules.hpp"
#include "UniformUpload.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"

#include <imgui.h>

#include <stdexcept>

using namespace Zetorvin;

namespace ZetorvinTest
{

// `run` is built from camera, rvtManager and handOver, so the class must declare those before it.
AppFrames::AppFrames(ZetorvinApp& app)
    : app(app),
      rvtManager(ZeEntity::CreateRvtManager()), run{camera, *rvtManager.virtualTexture, handOver, false, {}}
{
    app.BindPassMaterials();
    app.uiSettingsFile = UiSettingsFile(); // nothing loaded or saved here
    app.InitImGui(app.windowSettings.window);
    UploadUniformBlock(*app.pageTableBuffers.at(0), run.component.PageTable());
    camera.SetView({3.0f, 7.0f, 23.0f}, {0.0f, 3.1415927f, 0.0f});
}

AppFrames::~AppFrames()
{
    app.ShutdownImGui();
    vkDeviceWaitIdle(app.device.device);
    app.renderer.workers.clear();
    handOver.Forget();
}

void AppFrames::Record(float time, float deltaTime)
{
    ZeRenderer& renderer = app.renderer;
    camera.projection = MakeProjection(renderer.swapChain->swapChainExtent);
    if (drawControls)
        app.DrawControls(time);
    else
        app.BeginUiFrame();
    // These indices are valid only after BeginFrame, which is why Record must follow it.
    FrameInfo frame;
    frame.frameIndex = static_cast<int32_t>(renderer.swapChain->currentFrame);
    frame.imageIndex = static_cast<int32_t>(renderer.swapChain->imageIndex);
    frame.frameCounter = static_cast<uint32_t>(renderer.frameCounter);
    frame.deltaTime = deltaTime;
    frame.time = time;
    frame.camera = &camera;
    app.RecordFrame(run, frame);
}

uint32_t AppFrames::RunFrame(float time, float deltaTime)
{
    ZeRenderer& renderer = app.renderer;
    if (!renderer.BeginFrame() || renderer.swapChainRecreated)
        throw std::runtime_error("the swap chain was re-created under a test frame");
    // Copied before EndFrame, so the result names the image of this frame even if the index moves
    // on.
    const uint32_t image = renderer.swapChain->imageIndex;
    Record(time, deltaTime);
    renderer.EndFrame();
    return image;
}

} // namespace ZetorvinTest
