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

void ZetorvinApp::Run()
{
    BindPassMaterials();
    while (!glfwWindowShouldClose(windowSettings.window))
    {
        glfwWaitEventsTimeout(1.0 / 60.0);
        if (glfwGetKey(windowSettings.window, GLFW_KEY_ESCAPE) == GLFW_PRESS)
            break;
    }
    vkDeviceWaitIdle(device.device);
}

} // namespace Zetorvin
