#include "ZetorvinApp.hpp"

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
    // Every pass in submission order. The drawing passes begin and end their render passes
    // (their attachments are cleared); the passes without one record their timestamps; the copy
    // pass hands the main targets back to the sorted pass.
    for (uint32_t pass : renderer.frameOrder)
    {
        switch (pass)
        {
        case ComputePass:
        case ReadBackPass:
            renderer.WriteTimestamp(pass, false);
            renderer.WriteTimestamp(pass, true);
            break;
        case CopyPass:
            renderer.CopyMainColorAndDepth(VK_NULL_HANDLE, VK_NULL_HANDLE, 1);
            break;
        default:
            renderer.BeginRenderPass(pass);
            renderer.WriteTimestamp(pass, true);
            vkCmdEndRenderPass(renderer.GetCommandBuffer(pass));
        }
    }
}

void ZetorvinApp::Run()
{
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
    vkDeviceWaitIdle(device.device);
    // The workers stop before anything a job may use goes.
    renderer.workers.clear();
}

} // namespace Zetorvin
