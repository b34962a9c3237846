// The demo's main loop: set-up, one frame after the other, shutdown.
#include "ZetorvinApp.hpp"

#include "CameraController.hpp"
#include "DemoSwitches.hpp"
#include "FeedbackHandOver.hpp"
#include "FrameRules.hpp"
#include "ImageBarrier.hpp"
#include "MemoryLog.hpp"
#include "PassIds.hpp"
#include "RunState.hpp"
#include "SceneDrawing.hpp"
#include "SceneLights.hpp"
#include "TerrainPageRenderer.hpp"
#include "UniformUpload.hpp"
#include "VirtualTextureFrameSteps.hpp"
#include "VirtualTextureZeponent.hpp"
#include "VulkanResult.hpp"
#include "ZeCamera.hpp"
#include "ZeInputState.hpp"
#include "ZeMaterial.hpp"
#include "ZeSwapChain.hpp"
#include "ZeWorker.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_vulkan.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Zetorvin
{

namespace
{
int64_t NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// However Run ends, the UI is taken down (waiting for the device first) and the workers are
// stopped and joined before Run's locals go, so that no job can outlive the virtual-texture
// component or the hand-over it uses. Declared after those locals, so destroyed before them.
// Its waits raise nothing: a normal end has already checked its wait (at the end of Run), and
// on a failure the first message is the one to report.
struct RunShutdown
{
    ZetorvinApp& app;
    FeedbackHandOver& handOver;
    ~RunShutdown()
    {
        app.ShutdownImGui();
        (void)vkDeviceWaitIdle(app.device.device);
        app.renderer.workers.clear();
        handOver.Forget();
    }
};

// A finished job's results: its page table into the shared page-table buffer, then the worker
// idle again. Nothing submitted reads the buffer then: the last frame's passes have all ended.
void ConsumeFinishedJob(ZeWorker& worker, const VirtualTextureZeponent& component, ZeBuffer& pageTable)
{
    UploadUniformBlock(pageTable, component.PageTable());
    worker.SetIdle();
}

void EndRenderPass(ZeRenderer& renderer, uint32_t passId, VkCommandBuffer commands)
{
    renderer.WriteTimestamp(passId, true);
    vkCmdEndRenderPass(commands);
}
} // namespace

void ZetorvinApp::Run()
{
    const DemoSwitches switches = ReadDemoSwitches();
    // Run's locals. The shutdown guard is declared after them and therefore ends first.
    ZeInputState inputState;
    ZeCamera camera;
    ZeEntity cameraEntity(ZeEntity::NextId(), "N/A");
    cameraEntity.transform.translation = glm::vec3(3.0f, 7.0f, 23.0f);
    cameraEntity.transform.rotation = glm::vec3(0.0f, 3.1415927f, 0.0f);
    cameraEntity.transform.scale = glm::vec3(1.0f);
    CameraController cameraController;
    const ActionKeys actionKeys = kDefaultActionKeys;
    std::unordered_map<int32_t, ZeEntity> rvtEntities;
    FeedbackHandOver handOver;
    handOver.jobProbe = runHooks.jobProbe;
    RunShutdown shutdown{*this, handOver};

    BindPassMaterials();
    SetWindowIconAndLogo(windowSettings.window);
    // The reference picture depends on no saved UI layout and leaves none.
    if (switches.Reference())
        uiSettingsFile = UiSettingsFile();
    InitImGui(windowSettings.window);
    rvtEntities.emplace(0, ZeEntity::CreateRvtManager());
    RunState run{camera, *rvtEntities.at(0).virtualTexture, handOver, false, {}};
    // Until the first job has finished the shaders read the page table as it starts: every
    // page invalid, with the texture's parameters (the buffer's memory starts undefined).
    UploadUniformBlock(*pageTableBuffers.at(0), run.component.PageTable());
    const int64_t startTime = NowNanoseconds();
    int64_t lastTime = startTime;

    while (!glfwWindowShouldClose(windowSettings.window))
    {
        glfwPollEvents();
        PollActionKeys(actionKeys, windowSettings, inputState);
        if (inputState.ConsumeAction(kQuitAction))
            break;

        const int64_t now = NowNanoseconds();
        const FrameTime frameTime = switches.Reference() ? DemoSwitches::ReferenceTime()
                                                         : AdvanceTime(startTime, lastTime, now,
                                                                       inputState.IsHeld(kTimeFrozenAction));
        lastTime = now;

        // The camera flies on the real step, also while time stands still (and stays at its start
        // pose for the reference picture).
        if (!switches.Reference())
            cameraController.MouseLook(windowSettings, inputState, frameTime.rawStep, cameraEntity);
        camera.SetView(cameraEntity.transform.translation, cameraEntity.transform.rotation);
        camera.projection = MakeProjection(renderer.swapChain->swapChainExtent);

        if (switches.Reference())
            BeginUiFrame(); // the panel hidden; the logo is drawn as ever
        else
            DrawControls(frameTime.time);
        SaveUiSettingsIfWanted();

        if (!renderer.BeginFrame())
        {
            // The swap chain was re-created instead: this UI frame is never rendered. End it, so
            // that the next one begins on a closed frame.
            ImGui::EndFrame();
            continue;
        }
        if (renderer.swapChainRecreated)
        {
            renderer.swapChainRecreated = false;
            // A job that finished before the re-creation placed pages that pass 2 renders next:
            // its page table goes to the device before its worker is replaced.
            if (renderer.workers.front()->GetState() == WorkerDone)
                ConsumeFinishedJob(*renderer.workers.front(), run.component, *pageTableBuffers.at(0));
            CreateRenderTargets();
            CreateMaterials();
            CreateObjects();
            BindPassMaterials();
            // The old worker is joined: no job holds a read-back buffer any more, and the new
            // atlas holds none of the resident pages.
            handOver.Forget();
            run.atlasReplaced = true;
        }

        FrameInfo frame;
        frame.frameIndex = static_cast<int32_t>(renderer.swapChain->currentFrame);
        frame.imageIndex = static_cast<int32_t>(renderer.swapChain->imageIndex);
        frame.frameCounter = static_cast<uint32_t>(renderer.frameCounter);
        frame.deltaTime = frameTime.deltaTime;
        frame.time = frameTime.time;
        frame.camera = &camera;
        RecordFrame(run, frame);
        if (renderer.frameCounter + 1 == switches.CaptureFrame())
            renderer.CaptureNextPresent(switches.referencePath);
        renderer.EndFrame();
        // For the reference picture each feedback job ends within its frame, so that the pages
        // reach the atlas after the same number of frames whatever the worker's timing.
        if (switches.Reference())
            renderer.SettleWorkers();

        if (runHooks.afterFrame)
            runHooks.afterFrame(RunFrameReport{renderer.frameCounter, renderer.workers.front().get(),
                                               &handOver, &run.component, &cameraEntity});
        if (switches.LogsMemoryAt(renderer.frameCounter))
            AppendMemoryLog(switches.memoryLogPath, renderer.frameCounter);
        if (switches.Finished(renderer.frameCounter))
            break;
    }
    // The last frame's work has ended well, or the run fails here (a lost device) rather than
    // end as a success.
    CheckVkResult(vkDeviceWaitIdle(device.device), "vkDeviceWaitIdle");
}

void ZetorvinApp::RecordFrame(RunState& run, const FrameInfo& frame)
{
    const size_t index = static_cast<size_t>(frame.frameIndex);
    ZeWorker& worker = *renderer.workers.front();
    VirtualTextureZeponent& component = run.component;
    const ZeTexture& feedback = *renderer.swapChain->sceneAttachments.at(VisibilityAttachment)
                                     .at(static_cast<size_t>(frame.imageIndex));
    const VkImage atlas = terrainRvtTargets.at(0)->handles.image;
    constexpr VkPipelineBindPoint graphics = VK_PIPELINE_BIND_POINT_GRAPHICS;

    // Camera and lights.
    SceneUniforms scene;
    scene.projection = run.camera.projection;
    scene.view = run.camera.view;
    scene.inverseView = run.camera.inverseView;
    scene.deltaTime = frame.deltaTime;
    scene.time = frame.time;
    scene.renderWidth = static_cast<float>(windowSettings.renderExtent.width);
    scene.renderHeight = static_cast<float>(windowSettings.renderExtent.height);
    if (!sortedList.empty())
        sortedList.begin()->second.transform.rotation = glm::vec3(0.0f, 0.33f * frame.time, 0.0f);
    ShadowUniforms shadow;
    const DrawContext lights{frame, renderer.GetCommandBuffer(SortedPass), graphics, sortedList, {}};
    UpdatePointLights(lights, scene);
    UpdateShadowLights(lights, scene, shadow);
    UploadUniformBlock(*sceneUniformBuffers.at(index), scene);
    UploadUniformBlock(*shadowUniformBuffers.at(index), shadow);
    UpdateEffectUniforms(frame.frameIndex, frame.time);

    // 15: visibility feedback.
    VkCommandBuffer commands = renderer.GetCommandBuffer(VisibilityPass);
    renderer.BeginRenderPass(VisibilityPass);
    DrawListWithMaterial(DrawContext{frame, commands, graphics, visibilityList, visibilityMaterial});
    EndRenderPass(renderer, VisibilityPass, commands);

    // 16: the feedback image into this image's read-back buffer, then the worker hand-over.
    commands = renderer.GetCommandBuffer(ReadBackPass);
    const uint32_t feedbackWidth = feedback.details.width;
    const uint32_t feedbackHeight = feedback.details.height;
    run.handOver.WaitUntilReleased(worker, static_cast<uint32_t>(frame.imageIndex));
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {feedbackWidth, feedbackHeight, 1};
    vkCmdCopyImageToBuffer(commands, feedback.handles.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                           feedback.handles.staging->buffer, 1, &region);
    // The worker reads the buffer on the host once the pass's fence has signalled, which makes
    // the copy's writes available only: make them visible to host reads too.
    const VkBufferMemoryBarrier toHost = BufferBarrier(feedback.handles.staging->buffer,
                                                       VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_HOST_READ_BIT);
    vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 0, nullptr,
                         1, &toHost, 0, nullptr);
    renderer.WriteTimestamp(ReadBackPass, false);
    switch (ChooseHandOverStep(worker.GetState(), component, run.atlasReplaced))
    {
    case HandOverStep::Consume:
        ConsumeFinishedJob(worker, component, *pageTableBuffers.at(index));
        break;
    case HandOverStep::Post:
        run.handOver.Post(worker, feedback.handles.staging->mapped, feedbackWidth, feedbackHeight,
                          static_cast<uint32_t>(frame.imageIndex), &component);
        break;
    case HandOverStep::None:
        break;
    }
    renderer.WriteTimestamp(ReadBackPass, true);

    // 2: the pages placed by the last job (or, after the atlas was replaced, every resident
    // page: the read-back pass posted nothing then) into their atlas slots, while no job runs;
    // then they wait to be marked valid.
    commands = renderer.GetCommandBuffer(ComputePass);
    RecordAtlasWriteBarrier(commands, atlas);
    renderer.WriteTimestamp(ComputePass, false);
    const PageRenderStep pageStep = ChoosePageRenderStep(worker.GetState(), component, run.atlasReplaced);
    if (pageStep != PageRenderStep::None)
    {
        PagesToRender(pageStep, component, run.pagesToRender);
        RecordPageRendering(commands, *terrainComputeMaterial, frame, run.pagesToRender,
                            component.PageTable());
        MoveRenderedPages(component);
        run.atlasReplaced = false;
    }
    renderer.WriteTimestamp(ComputePass, true);
    RecordAtlasReadBarrier(commands, atlas);

    // 4: shadow map.
    commands = renderer.GetCommandBuffer(ShadowPass);
    renderer.BeginRenderPass(ShadowPass);
    DrawListWithMaterial(DrawContext{frame, commands, graphics, shadowCasterList, shadowMappingMaterial});
    EndRenderPass(renderer, ShadowPass, commands);

    // 1: main pass; each entity binds its own materials.
    commands = renderer.GetCommandBuffer(MainPass);
    renderer.BeginRenderPass(MainPass);
    for (auto& [id, entity] : shadowCasterList)
        DrawObject(entity, nullptr, frame, commands, graphics);
    DrawInstancedList(DrawContext{frame, commands, graphics, instancedList, {}});
    for (auto& [id, entity] : visibilityList)
        DrawObject(entity, nullptr, frame, commands, graphics);
    for (auto& [id, entity] : unshadowedList)
        DrawObject(entity, nullptr, frame, commands, graphics);
    EndRenderPass(renderer, MainPass, commands);

    // 13: main colour and depth into this frame index's copies.
    const ZeTexture& copy = *copyTargets.at(index);
    renderer.CopyMainColorAndDepth(copy.handles.image, copyDepthTargets.at(index)->handles.image,
                                   copy.details.mipLevels);

    // 12: transparent objects, back to front.
    commands = renderer.GetCommandBuffer(SortedPass);
    renderer.BeginRenderPass(SortedPass);
    DrawSortedPass(DrawContext{frame, commands, graphics, sortedList, {}});
    EndRenderPass(renderer, SortedPass, commands);

    // 5 to 8, 11, 10, 9 and 3: bloom and the final image, one full-screen quad each.
    for (uint32_t passId : renderer.postProcessChain)
    {
        ZeMaterial& material = *passMaterials.at(passId);
        const PostPushConstants push = MakePostPushConstants(tuning, passId, windowSettings.renderExtent);
        commands = renderer.GetCommandBuffer(passId);
        renderer.BeginRenderPass(passId);
        material.Bind(frame, commands, graphics);
        if (material.hasPushConstants)
            vkCmdPushConstants(commands, material.pipelineLayout, VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                               sizeof(push), &push);
        vkCmdDraw(commands, 6, 1, 0, 0);
        EndRenderPass(renderer, passId, commands);
    }

    // 14: the logo, then the UI over the final image.
    commands = renderer.GetCommandBuffer(UIPass);
    renderer.BeginRenderPass(UIPass);
    for (auto& [id, entity] : uiList)
        DrawObject(entity, nullptr, frame, commands, graphics);
    ImGui::Render();
    ImGui_ImplVulkan_RenderDrawData(ImGui::GetDrawData(), commands);
    EndRenderPass(renderer, UIPass, commands);
}

} // namespace Zetorvin
