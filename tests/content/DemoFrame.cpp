/*
 * Builds the demo's start camera and records one frame of the demo with a given camera. The frame
 * data and the scene and shadow blocks are filled on the CPU first and uploaded to the buffers of
 * the current frame index. Then each pass in the renderer's frame order is recorded into the
 * command buffer the renderer returns for it, and a pass without a case of its own goes to a
 * shared default.
 */
#include "DemoFrame.hpp"

#include "ClearedFrame.hpp"
#include "FramePlan.hpp"
#include "FrameRules.hpp"
#include "SceneDrawing.hpp"
#include "SceneLights.hpp"
#include "UniformUpload.hpp"
#include "ZeMaterial.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"

#include <cmath>

using namespace Zetorvin;

namespace ZetorvinTest
{

ZeCamera DemoCamera(float aspect)
{
    ZeCamera camera;
    camera.SetView({3.0f, 7.0f, 23.0f}, {0.0f, 3.1415927f, 0.0f});
    // Tangent of half the vertical field of view: 0.65449846 radians is 37.5 degrees, so t is
    // about 0.767. `aspect` is a divisor below and must not be zero.
    const float t = std::tan(0.65449846f);
    // Starts from zero, not identity: a 1 left in [3][3] would add to w, which has to be exactly
    // -z for the perspective divide.
    camera.projection = glm::mat4(0.0f);
    camera.projection[0][0] = 1.0f / (-aspect * t);
    camera.projection[1][1] = -1.0f / t;
    // [2][2] and [3][2] together map depth to 0..1: z = -0.1 gives (0.10001 - 0.10001) / 0.1 = 0,
    // and the result reaches 1 near z = -1000.
    camera.projection[2][2] = -1.0001f;
    camera.projection[2][3] = -1.0f;
    camera.projection[3][2] = -0.10001f;
    return camera;
}

void RecordDemoFrame(ZetorvinApp& app, ZeCamera& camera, float time, float deltaTime,
                     const std::function<void(VkCommandBuffer)>& drawVisibility)
{
    ZeRenderer& renderer = app.renderer;
    FrameInfo frame;
    frame.frameIndex = static_cast<int32_t>(renderer.swapChain->currentFrame);
    frame.imageIndex = static_cast<int32_t>(renderer.swapChain->imageIndex);
    frame.frameCounter = static_cast<uint32_t>(renderer.frameCounter);
    frame.deltaTime = deltaTime;
    frame.time = time;
    frame.camera = &camera;
    const size_t index = static_cast<size_t>(frame.frameIndex);

    SceneUniforms scene;
    scene.projection = camera.projection;
    scene.view = camera.view;
    scene.inverseView = camera.inverseView;
    scene.deltaTime = deltaTime;
    scene.time = time;
    // The angle is set from absolute time, so it does not depend on the frame rate or on earlier
    // calls: at time 10 it is 3.3 radians of yaw. Only the first entry turns, and an empty list
    // has no entry to dereference.
    if (!app.sortedList.empty())
        app.sortedList.begin()->second.transform.rotation = glm::vec3(0.0f, 0.33f * time, 0.0f);
    ShadowUniforms shadow;
    const DrawContext lights{frame, VK_NULL_HANDLE, VK_PIPELINE_BIND_POINT_GRAPHICS, app.sortedList, {}};
    UpdatePointLights(lights, scene);
    UpdateShadowLights(lights, scene, shadow);
    // Uploaded after both light updates, which are handed these blocks; an earlier upload would
    // miss whatever they write.
    UploadUniformBlock(*app.sceneUniformBuffers[index], scene);
    UploadUniformBlock(*app.shadowUniformBuffers[index], shadow);
    app.UpdateEffectUniforms(frame.frameIndex, time);

    for (uint32_t pass : renderer.frameOrder)
    {
        VkCommandBuffer commands = renderer.GetCommandBuffer(pass);
        switch (pass)
        {
        case CopyPass:
            renderer.CopyMainColorAndDepth(app.copyTargets[index]->handles.image,
                                           app.copyDepthTargets[index]->handles.image,
                                           app.copyTargets[index]->details.mipLevels);
            break;
        case VisibilityPass:
            renderer.BeginRenderPass(pass);
            if (drawVisibility)
                drawVisibility(commands);
            renderer.WriteTimestamp(pass, true);
            vkCmdEndRenderPass(commands);
            break;
        case SortedPass:
            renderer.BeginRenderPass(pass);
            DrawSortedPass(DrawContext{frame, commands, VK_PIPELINE_BIND_POINT_GRAPHICS, app.sortedList, {}});
            renderer.WriteTimestamp(pass, true);
            vkCmdEndRenderPass(commands);
            break;
        case PostProcessPass:
        case BloomDownHalfPass:
        case BloomDownQuarterPass:
        case BloomDownEighthPass:
        case BloomDownSixteenthPass:
        case BloomUpHalfPass:
        case BloomUpQuarterPass:
        case BloomUpEighthPass:
        {
            // These eight passes share one path; `pass` selects the render pass, the material and
            // the push values. at() throws for a pass without a material.
            const std::shared_ptr<ZeMaterial>& material = app.passMaterials.at(pass);
            const PostPushConstants push =
                MakePostPushConstants(app.tuning, pass, app.windowSettings.renderExtent);
            renderer.BeginRenderPass(pass);
            material->Bind(frame, commands, VK_PIPELINE_BIND_POINT_GRAPHICS);
            vkCmdPushConstants(commands, material->pipelineLayout, VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                               sizeof(push), &push);
            vkCmdDraw(commands, 6, 1, 0, 0);
            renderer.WriteTimestamp(pass, true);
            vkCmdEndRenderPass(commands);
            break;
        }
        default:
            RecordClearedPass(renderer, pass);
        }
    }
}

} // namespace ZetorvinTest
