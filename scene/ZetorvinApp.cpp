#include "ZetorvinApp.hpp"

#include "ClearedFrame.hpp"

#include <GLFW/glfw3.h>

namespace Zetorvin
{

ZetorvinApp::ZetorvinApp()
{
    CreateUniformBuffers();
    LoadTextures(AssetCatalogue::appTextureLoadList);
    CreateMaterials();
    CreateObjects();
}

void ZetorvinApp::CreateUniformBuffers()
{
    Zetorvin::CreateUniformBuffers(sceneUniformBuffers, device, SceneUniformsSize);
    Zetorvin::CreateUniformBuffers(shadowUniformBuffers, device, ShadowUniformsSize);
    Zetorvin::CreateUniformBuffers(bloomUniformBuffers, device, BloomUniformsSize);
    Zetorvin::CreateUniformBuffers(hologramUniformBuffers, device, HologramUniformsSize);
    Zetorvin::CreateUniformBuffers(pageTableBuffers, device, PageTableSize);
    // The page table is written only when a feedback job has finished, not per frame, so both
    // frame indices bind the same buffer.
    pageTableBuffers[1] = pageTableBuffers[0];
}

void ZetorvinApp::CreateMaterials() {}

void ZetorvinApp::CreateObjects() {}

void ZetorvinApp::BindPassMaterials() {}

void ZetorvinApp::RecordFrame()
{
    RecordClearedFrame(renderer);
}

void ZetorvinApp::Run()
{
    // However Run ends, normally or by a failure, the device is idle and the workers are
    // stopped and joined before Run's locals and the application's members are released.
    struct Shutdown
    {
        ZetorvinApp& app;
        ~Shutdown()
        {
            vkDeviceWaitIdle(app.device.device);
            app.renderer.workers.clear();
        }
    } shutdown{*this};

    BindPassMaterials();
    // A press and release that arrive within one frame's events still count as a press.
    glfwSetInputMode(windowSettings.window, GLFW_STICKY_KEYS, GLFW_TRUE);
    while (!glfwWindowShouldClose(windowSettings.window))
    {
        glfwPollEvents();
        if (glfwGetKey(windowSettings.window, GLFW_KEY_ESCAPE) == GLFW_PRESS)
            break;
        if (!renderer.BeginFrame())
            continue; // the swap chain was out of date and has been re-created
        if (renderer.swapChainRecreated)
        {
            renderer.swapChainRecreated = false;
            CreateMaterials();
            CreateObjects();
            BindPassMaterials();
        }
        RecordFrame();
        renderer.EndFrame();
    }
}

} // namespace Zetorvin
