#include "ExpectThrowMessage.hpp"
#include "ValidationLog.hpp"

#include "ZeBuffer.hpp"
#include "ZeSwapChain.hpp"
#include "ZeWorker.hpp"
#include "ZetorvinApp.hpp"

#include <GLFW/glfw3.h>

#include <cstring>
#include <iterator>

using namespace Zetorvin;

class Application : public ZetorvinTest::ValidatedTest
{
};

TEST_F(Application, BuildsTheFiveUniformSetsWithTheSharedPageTable)
{
    ZetorvinApp app;
    const std::pair<const UniformSet*, VkDeviceSize> sets[] = {{&app.sceneUniformBuffers, 712},
                                                               {&app.shadowUniformBuffers, 128},
                                                               {&app.bloomUniformBuffers, 16},
                                                               {&app.hologramUniformBuffers, 128},
                                                               {&app.pageTableBuffers, 43728}};
    for (const auto& [set, size] : sets)
    {
        ASSERT_EQ(set->size(), 2u);
        for (const auto& buffer : *set)
        {
            EXPECT_EQ(buffer->bufferSize, size);
            EXPECT_NE(buffer->mapped, nullptr);
        }
    }
    EXPECT_NE(app.sceneUniformBuffers[0], app.sceneUniformBuffers[1]);

    // Both frame indices see one page table: a write through one entry is read through the other.
    EXPECT_EQ(app.pageTableBuffers[0], app.pageTableBuffers[1]);
    std::memset(app.pageTableBuffers[0]->mapped, 0x3C, 43728);
    EXPECT_EQ(static_cast<const uint8_t*>(app.pageTableBuffers[1]->mapped)[43727], 0x3C);
}

TEST_F(Application, WindowStartsWithTheSceneSettingsAndRecordsResizes)
{
    ZetorvinApp app;
    WindowSettings& settings = app.windowSettings;
    EXPECT_EQ(settings.title, "Zetorvin Engine Demo Scene");
    EXPECT_EQ(settings.renderExtent.width, 1920u);
    EXPECT_EQ(settings.renderExtent.height, 1080u);
    ASSERT_NE(settings.window, nullptr);
    EXPECT_EQ(glfwGetWindowUserPointer(settings.window), &settings);
    EXPECT_EQ(glfwGetWindowAttrib(settings.window, GLFW_RESIZABLE), GLFW_TRUE);
    EXPECT_TRUE(app.controlsOpen);
    EXPECT_FALSE(settings.framebufferResized);

    // Minimising reports a 0 x 0 framebuffer: stored as it is, with the flag raised.
    FramebufferResizeCallback(settings.window, 0, 0);
    EXPECT_EQ(settings.width, 0);
    EXPECT_EQ(settings.height, 0);
    EXPECT_TRUE(settings.framebufferResized);
}

TEST_F(Application, CloseRequestedBeforeTheFirstFrameStillShutsDownCleanly)
{
    ZetorvinApp app;
    ZeDevice& device = app.device;
    // A worker that Run has to stop and join, and GPU work still running when Run begins (a fill
    // of 64 MiB): Run must return with no frame counted, no worker and the device idle.
    app.renderer.AddWorker();
    ZeBuffer target(device, 4, 16u << 20, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                    VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    VkCommandBufferAllocateInfo allocate{};
    allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocate.commandPool = device.commandPool;
    allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocate.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    ASSERT_EQ(vkAllocateCommandBuffers(device.device, &allocate, &commands), VK_SUCCESS);
    VkCommandBufferBeginInfo begin{};
    begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    vkBeginCommandBuffer(commands, &begin);
    for (int i = 0; i < 8; ++i)
        vkCmdFillBuffer(commands, target.buffer, 0, VK_WHOLE_SIZE, 0x5A5A5A5Au + i);
    vkEndCommandBuffer(commands);
    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    VkFence fence = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateFence(device.device, &fenceInfo, nullptr, &fence), VK_SUCCESS);
    VkSubmitInfo submit{};
    submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submit.commandBufferCount = 1;
    submit.pCommandBuffers = &commands;
    ASSERT_EQ(vkQueueSubmit(device.graphicsQueue, 1, &submit, fence), VK_SUCCESS);

    glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
    app.Run();

    EXPECT_EQ(app.renderer.frameCounter, 0u);
    EXPECT_FALSE(app.renderer.swapChain->frameStarted);
    EXPECT_TRUE(app.renderer.workers.empty());
    EXPECT_EQ(vkGetFenceStatus(device.device, fence), VK_SUCCESS) << "Run returned with work still running";
    vkWaitForFences(device.device, 1, &fence, VK_TRUE, UINT64_MAX);
    vkDestroyFence(device.device, fence, nullptr);
    vkFreeCommandBuffers(device.device, device.commandPool, 1, &commands);
}

TEST_F(Application, LookUpsOfNamesNotRegisteredFailWithTheirMessages)
{
    ZetorvinApp app;
    ZetorvinTest::ExpectThrowMessage([&] { app.GetModel("hologram_torus.obj"); },
                                     "ZETORIVN ERROR::Model not yet Loaded!!");
    // A catalogue material that the demo does not build.
    ZetorvinTest::ExpectThrowMessage([&] { app.GetMaterial("TerrainMaterial"); },
                                     "ZETORIVN ERROR::Material not yet Loaded!!");
}

// A pass material that is not registered fails the pick with the look-up's message, after the
// steps before it took effect: the old picks are gone, the shadow and visibility materials and
// the chain up to the missing one are set, and the worker is not yet replaced.
TEST_F(Application, BindPassMaterialsFailsOnAMissingMaterialAfterItsEarlierSteps)
{
    ZetorvinApp app;
    app.renderer.AddWorker();
    const ZeWorker* worker = app.renderer.workers.front().get();
    app.passMaterials.emplace(99u, app.GetMaterial("UIMaterial")); // a stale pick
    app.materialRegistry.erase("BlurUpQuarterMaterial");

    ZetorvinTest::ExpectThrowMessage([&] { app.BindPassMaterials(); },
                                     "ZETORIVN ERROR::Material not yet Loaded!!");
    EXPECT_EQ(app.shadowMappingMaterial, app.GetMaterial("ShadowMappingMaterial"));
    EXPECT_EQ(app.visibilityMaterial, app.GetMaterial("VisibilityMaterial"));
    EXPECT_FALSE(app.passMaterials.contains(99u)) << "the old picks were emptied first";
    const std::pair<uint32_t, const char*> picked[] = {{5, "BlurDownHalfMaterial"},
                                                       {6, "BlurDownQuarterMaterial"},
                                                       {7, "BlurDownEighthMaterial"},
                                                       {8, "BlurDownSixteenthMaterial"},
                                                       {11, "BlurUpEighthMaterial"}};
    for (const auto& [pass, name] : picked)
    {
        ASSERT_TRUE(app.passMaterials.contains(pass)) << pass;
        EXPECT_EQ(app.passMaterials.at(pass), app.GetMaterial(name)) << pass;
    }
    EXPECT_EQ(app.passMaterials.size(), std::size(picked)) << "nothing after the missing one";
    ASSERT_EQ(app.renderer.workers.size(), 1u);
    EXPECT_EQ(app.renderer.workers.front().get(), worker);
}
