// The demo's main loop, in its steps: set-up, one frame after the other, shutdown.
#include "ZetorvinApp.hpp"

#include "CaptureRules.hpp"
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
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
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

// However Run ends, its shutdown runs before Run's locals go. Declared after them, so destroyed
// before them. On the normal way out Run has ended the run itself, raising its first failure;
// on a failure's way out that failure is the one main reports, so whatever fails here is
// dropped.
struct RunShutdown
{
    ZetorvinApp& app;
    RunState& run;
    ~RunShutdown()
    {
        if (run.ended)
            return;
        try
        {
            app.EndRun(run);
        }
        catch (...)
        {
        }
    }
};

void EndRenderPass(ZeRenderer& renderer, uint32_t passId, VkCommandBuffer commands)
{
    renderer.WriteTimestamp(passId, true);
    vkCmdEndRenderPass(commands);
}
} // namespace

void ZetorvinApp::Run()
{
    RunState run(ReadDemoSwitches());
    RunShutdown shutdown{*this, run};
    StartRun(run);
    while (!glfwWindowShouldClose(windowSettings.window) && RunFrame(run))
    {
    }
    EndRun(run);
}

void ZetorvinApp::StartRun(RunState& run)
{
    run.virtualTexture.handOver.jobProbe = runHooks.jobProbe;
    BindPassMaterials();
    SetWindowIconAndLogo(windowSettings.window);
    // The reference picture depends on no saved UI layout and leaves none.
    if (run.switches.Reference())
        uiSettingsFile = UiSettingsFile();
    InitImGui(windowSettings.window);
    run.rvtEntities.emplace(0, ZeEntity::CreateRvtManager());
    run.virtualTexture.component = run.rvtEntities.at(0).virtualTexture.get();
    // Until the first job has finished the shaders read the page table as it starts: every
    // page invalid, with the texture's parameters (the buffer's memory starts undefined).
    UploadUniformBlock(*pageTableBuffers.at(0), run.Component().PageTable());
    run.startTime = NowNanoseconds();
    run.lastTime = run.startTime;
}

bool ZetorvinApp::RunFrame(RunState& run)
{
    glfwPollEvents();
    PollActionKeys(run.actionKeys, windowSettings, run.inputState);
    if (run.inputState.ConsumeAction(kQuitAction))
        return false;

    const int64_t now = NowNanoseconds();
    run.frameTime = run.fixedTime ? *run.fixedTime
                                  : AdvanceTime(run.startTime, run.lastTime, now,
                                                run.inputState.IsHeld(kTimeFrozenAction));
    run.lastTime = now;

    // The camera flies on the real step, also while time stands still (and stays at its pose
    // while the time is fixed).
    if (!run.fixedTime)
        run.cameraController.MouseLook(windowSettings, run.inputState, run.frameTime.rawStep,
                                       run.cameraEntity);
    run.camera.SetView(run.cameraEntity.transform.translation, run.cameraEntity.transform.rotation);
    run.camera.projection = MakeProjection(renderer.swapChain->swapChainExtent);

    if (run.panelShown)
        DrawControls(run.frameTime.time);
    else
        BeginUiFrame(); // the panel hidden; the logo is drawn as ever
    SaveUiSettingsIfWanted();

    if (!renderer.BeginFrame())
    {
        // The swap chain was re-created instead: this UI frame is never rendered. End it, so
        // that the next one begins on a closed frame.
        ImGui::EndFrame();
        return true;
    }
    if (renderer.swapChainRecreated)
        RebuildPassResources(run);
    RecordFrame(run);
    if (renderer.frameCounter + 1 == run.switches.CaptureFrame())
        renderer.CaptureNextPresent(
            [&run](const CapturedImage& image)
            {
                WritePng(run.switches.referencePath, image);
                run.pictureWritten = true;
            });
    renderer.EndFrame();
    // For the reference picture each feedback job ends within its frame, so that the pages
    // reach the atlas after the same number of frames whatever the worker's timing.
    if (run.switches.Reference())
        renderer.SettleWorkers();

    if (runHooks.afterFrame)
        runHooks.afterFrame(RunFrameReport{renderer.frameCounter, renderer.workers.front().get(),
                                           &run.virtualTexture.handOver, &run.Component(),
                                           &run.cameraEntity});
    if (run.switches.LogsMemoryAt(renderer.frameCounter))
        AppendMemoryLog(run.switches.memoryLogPath, renderer.frameCounter);
    return !run.switches.Finished(renderer.frameCounter);
}

void ZetorvinApp::RebuildPassResources(RunState& run)
{
    renderer.swapChainRecreated = false;
    // A job that finished before the re-creation placed pages that pass 2 renders next: its
    // page table goes to the device before its worker is replaced.
    ConsumeFinishedJob(run.virtualTexture, *renderer.workers.front(),
                       [this](const VirtualPageTable& table)
                       { UploadUniformBlock(*pageTableBuffers.at(0), table); });
    CreateRenderTargets();
    CreateMaterials();
    CreateObjects();
    BindPassMaterials();
    // The old worker is joined: no job holds a read-back buffer any more, and the new atlas
    // holds none of the resident pages.
    StartOnNewAtlas(run.virtualTexture);
}

void ZetorvinApp::EndRun(RunState& run)
{
    run.ended = true;
    std::exception_ptr firstFailure;
    const auto step = [&firstFailure](auto&& action)
    {
        try
        {
            action();
        }
        catch (...)
        {
            if (!firstFailure)
                firstFailure = std::current_exception();
        }
    };
    // The last frame's work has ended well, or the run fails here (a lost device) rather than
    // end as a success.
    step([this] { CheckVkResult(vkDeviceWaitIdle(device.device), "vkDeviceWaitIdle"); });
    // The UI goes down (its settings saved) also when its save fails.
    step([this] { ShutdownImGui(); });
    // No job may still hold the virtual-texture component or the hand-over once Run's locals go.
    renderer.workers.clear();
    run.virtualTexture.handOver.Forget();
    if (firstFailure)
        std::rethrow_exception(firstFailure);
    // A run for a picture that ended before it (Escape, the window closed) is no success.
    if (!run.PictureDone())
        throw std::runtime_error(
            "ZETORVIN ERROR::The reference picture " + run.switches.referencePath +
            " was not written: the run ended after " + std::to_string(renderer.frameCounter) + " of the " +
            std::to_string(run.switches.referenceFrames) + " frames of ZETORVIN_REFERENCE_FRAMES");
}

void ZetorvinApp::RecordFrame(RunState& run)
{
    FrameInfo frame;
    frame.frameIndex = static_cast<int32_t>(renderer.swapChain->currentFrame);
    frame.imageIndex = static_cast<int32_t>(renderer.swapChain->imageIndex);
    frame.frameCounter = static_cast<uint32_t>(renderer.frameCounter);
    frame.deltaTime = run.frameTime.deltaTime;
    frame.time = run.frameTime.time;
    frame.camera = &run.camera;
    const size_t index = static_cast<size_t>(frame.frameIndex);
    ZeWorker& worker = *renderer.workers.front();
    const VirtualTextureZeponent& component = run.Component();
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
    run.virtualTexture.handOver.WaitUntilReleased(worker, static_cast<uint32_t>(frame.imageIndex));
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
    HandOverFeedback(run.virtualTexture, worker,
                     FeedbackFrame{feedback.handles.staging->mapped, feedbackWidth, feedbackHeight,
                                   static_cast<uint32_t>(frame.imageIndex)},
                     [this, index](const VirtualPageTable& table)
                     { UploadUniformBlock(*pageTableBuffers.at(index), table); });
    renderer.WriteTimestamp(ReadBackPass, true);

    // 2: the pages placed by the last job (or, after the atlas was replaced, every resident
    // page: the read-back pass posted nothing then) into their atlas slots, while no job runs;
    // then they wait to be marked valid.
    commands = renderer.GetCommandBuffer(ComputePass);
    RecordAtlasWriteBarrier(commands, atlas);
    renderer.WriteTimestamp(ComputePass, false);
    RenderWaitingPages(
        run.virtualTexture, worker,
        [&](const std::vector<PageRef>& pages)
        { RecordPageRendering(commands, *terrainComputeMaterial, frame, pages, component.PageTable()); });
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
