#include "GpuFixture.hpp"
#include "PostProcessMaterials.hpp"
#include "TestTargets.hpp"
#include "TextureReadback.hpp"

#include "AssetCatalogue.hpp"
#include "FramePlan.hpp"
#include "PassIds.hpp"
#include "RenderPassRules.hpp"
#include "RenderTargetInfo.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"
#include "ZeTexture.hpp"

#include <GLFW/glfw3.h>

#include <cstring>
#include <set>

using namespace Zetorvin;
using ZetorvinTest::GpuTest;

namespace
{

constexpr float kDownsampleSpread = 1.5f;
constexpr float kUpsampleSpread = 1.1f;

// The square of the known input, in texture coordinates: centre and half size.
constexpr float kSquare[4] = {0.5f, 0.5f, 0.1f, 0.1f};

void FullBarrier(VkCommandBuffer commandBuffer)
{
    // Each pass of the chain samples what the previous one wrote and may overwrite what an
    // earlier one sampled; in one command buffer that needs a dependency between every two.
    VkMemoryBarrier barrier{VK_STRUCTURE_TYPE_MEMORY_BARRIER, nullptr, VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT,
                            VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT};
    vkCmdPipelineBarrier(
        commandBuffer, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
        VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT, 0, 1, &barrier,
        0, nullptr, 0, nullptr);
}

} // namespace

class BloomChain : public GpuTest
{
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        renderer = std::make_unique<ZeRenderer>(Settings(), Device(), VkExtent2D{4096, 4096});
        CreateUniformBuffers(bloomBuffers, Device(), 16);
        SetIntensity(1.0f);
    }

    void TearDown() override
    {
        if (framebuffer != VK_NULL_HANDLE)
            vkDestroyFramebuffer(Device().device, framebuffer, nullptr);
        result.reset();
        squareMaterial.reset();
        materials.clear();
        bloomBuffers.clear();
        renderer.reset();
        GpuTest::TearDown();
    }

    void SetIntensity(float intensity)
    {
        const float block[4] = {kDownsampleSpread, 1.0f, intensity, 0.0f};
        for (const auto& buffer : bloomBuffers)
            std::memcpy(buffer->mapped, block, sizeof(block));
    }

    ZeSwapChain& SwapChain() { return *renderer->swapChain; }

    void BeginPass(VkCommandBuffer commandBuffer, uint32_t passId, uint32_t image)
    {
        const PassDraw draw = GetPassDraw(passId);
        const VkExtent2D extent = ResolvePassExtent(draw, Settings().renderExtent,
                                                    SwapChain().swapChainExtent, VkExtent2D{4096, 4096});
        VkClearValue clears[3]{};
        for (uint32_t c = 0; c < draw.colorClears; ++c)
            clears[c].color = {{0.0f, 0.0f, 0.0f, 1.0f}};
        if (draw.depthClear)
            clears[draw.colorClears].depthStencil = {1.0f, 0};
        VkRenderPassBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
        begin.renderPass = renderer->GetRenderPassHandle(passId);
        begin.framebuffer =
            passId == PostProcessPass
                ? framebuffer
                : SwapChain().framebuffers.at(renderer->GetRenderPassHandle(draw.framebufferOwner)).at(image);
        begin.renderArea = {{0, 0}, extent};
        begin.clearValueCount = draw.colorClears + (draw.depthClear ? 1 : 0);
        begin.pClearValues = clears;
        vkCmdBeginRenderPass(commandBuffer, &begin, VK_SUBPASS_CONTENTS_INLINE);
        ZetorvinTest::SetViewportAndScissor(commandBuffer, extent);
    }

    // The final image goes into a target of the swap chain's format and size that can be read
    // back (swap-chain images cannot be copied from).
    void MakeResultTarget()
    {
        result =
            ZetorvinTest::MakeColorTarget(Device(), SwapChain().colorFormat, SwapChain().swapChainExtent);
        framebuffer = Zetorvin::CreateFramebuffer(Device(), renderer->GetRenderPassHandle(PostProcessPass),
                                                  {&result->handles.view, 1}, SwapChain().swapChainExtent);
    }

    void MakeSquareMaterial()
    {
        MaterialCreateInfo info(renderer->GetRenderPassHandle(MainPass), 0, 0, VK_SHADER_STAGE_FRAGMENT_BIT,
                                VK_CULL_MODE_NONE);
        info.vertexInputKind = 4; // the quad comes from the vertex shader
        info.AddVertexShader("PostProcess");
        info.AddFragmentShader("MaterialSquare");
        squareMaterial = ZeMaterial::Create(Device(), std::move(info));
    }

    // The main pass draws the square into both colour targets of copy `image`; the chain then
    // runs with frame index `frame` into the result target.
    void RunChain(int32_t frame, uint32_t image)
    {
        VkCommandBuffer commandBuffer = Device().BeginSingleTimeCommands();

        BeginPass(commandBuffer, MainPass, image);
        squareMaterial->Bind(frame, static_cast<int32_t>(image), commandBuffer,
                             VK_PIPELINE_BIND_POINT_GRAPHICS);
        vkCmdPushConstants(commandBuffer, squareMaterial->pipelineLayout, VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                           sizeof(kSquare), kSquare);
        vkCmdDraw(commandBuffer, 6, 1, 0, 0);
        vkCmdEndRenderPass(commandBuffer);

        // The main pass leaves its targets for the copy pass; the chain samples them.
        VkImageMemoryBarrier barriers[2]{};
        const uint32_t targets[2] = {MainColorAttachment, SecondColorAttachment};
        for (int i = 0; i < 2; ++i)
        {
            barriers[i].sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
            barriers[i].srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
            barriers[i].dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
            barriers[i].oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
            barriers[i].newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
            barriers[i].srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            barriers[i].dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            barriers[i].image = SwapChain().GetAttachmentImage(targets[i], image);
            barriers[i].subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        }
        vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                             VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr, 0, nullptr, 2, barriers);

        for (uint32_t passId : renderer->postProcessChain)
        {
            ZeMaterial& material = *materials.at(passId);
            const float k = ZetorvinTest::SpreadFactor(passId, kDownsampleSpread, kUpsampleSpread);
            const float push[4] = {k * (1.0f / Settings().renderExtent.width) * 0.5f,
                                   k * (1.0f / Settings().renderExtent.height) * 0.5f, 0.0f, 0.0f};
            BeginPass(commandBuffer, passId, image);
            material.Bind(frame, static_cast<int32_t>(image), commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS);
            vkCmdPushConstants(commandBuffer, material.pipelineLayout, VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                               sizeof(push), push);
            vkCmdDraw(commandBuffer, 6, 1, 0, 0);
            vkCmdEndRenderPass(commandBuffer);
            FullBarrier(commandBuffer);
        }

        VkImageMemoryBarrier toRead{};
        toRead.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
        toRead.srcAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
        toRead.dstAccessMask = VK_ACCESS_SHADER_READ_BIT;
        toRead.oldLayout = SwapChainHandOverLayout;
        toRead.newLayout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
        toRead.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toRead.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
        toRead.image = result->handles.image;
        toRead.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdPipelineBarrier(commandBuffer, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT,
                             VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, 0, 0, nullptr, 0, nullptr, 1, &toRead);
        Device().EndSingleTimeCommands(commandBuffer, GraphicsQueueKind);
    }

    std::unique_ptr<ZeRenderer> renderer;
    UniformSet bloomBuffers;
    std::map<uint32_t, std::unique_ptr<ZeMaterial>> materials;
    std::unique_ptr<ZeMaterial> squareMaterial;
    std::unique_ptr<ZeTexture> result;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
};

TEST_F(BloomChain, EveryPostProcessMaterialBuildsAgainstItsRenderPass)
{
    materials = ZetorvinTest::MakePostProcessMaterials(Device(), *renderer, bloomBuffers);
    ASSERT_EQ(materials.size(), 8u);
    const uint32_t copies = SwapChain().GetImageCount();
    for (const auto& row : ZetorvinTest::PostProcessRows())
    {
        SCOPED_TRACE(row.name);
        const ZeMaterial& material = *materials.at(row.passId);
        EXPECT_EQ(material.renderPass, renderer->GetRenderPassHandle(row.passId));
        EXPECT_NE(material.pipeline->pipeline, VK_NULL_HANDLE);
        EXPECT_EQ(material.pipeline->shaderModules.size(), 2u);
        EXPECT_EQ(material.vertexInputKind, 4u);
        ASSERT_EQ(material.bindings.size(), row.attachments.size() + 1);
        // The attachments are re-pointed per frame, the bloom uniforms are not.
        EXPECT_EQ(material.dynamicBindings.size(), row.attachments.size());
        EXPECT_EQ(material.descriptorWriters.size(), 2u);
        for (size_t b = 0; b < row.attachments.size(); ++b)
            EXPECT_EQ(material.bindings[b]->infos.size(), copies);
        EXPECT_FALSE(material.bindings.back()->dynamic);
        EXPECT_EQ(material.bindings.back()->descriptorType,
                  static_cast<uint32_t>(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER));
    }
    // One description per attachment, shared by every material that binds it.
    EXPECT_EQ(materials.at(PostProcessPass)->bindings[1], materials.at(BloomDownQuarterPass)->bindings[0]);
    EXPECT_EQ(materials.at(BloomDownHalfPass)->bindings[1], materials.at(BloomUpHalfPass)->bindings[1]);
}

TEST_F(BloomChain, BrightSquareComesOutWithAGlowThatFadesWithDistance)
{
    materials = ZetorvinTest::MakePostProcessMaterials(Device(), *renderer, bloomBuffers);
    MakeSquareMaterial();
    MakeResultTarget();
    // The last copy, so that every material has to re-point its attachments on the first bind.
    const uint32_t image = SwapChain().GetImageCount() - 1;

    const VkExtent2D extent = SwapChain().swapChainExtent;
    auto texel = [&](const std::vector<uint8_t>& texels, int x, int y)
    { return static_cast<int>(texels[(static_cast<size_t>(y) * extent.width + x) * 4 + 1]); };
    const int centreX = static_cast<int>(extent.width / 2);
    const int centreY = static_cast<int>(extent.height / 2);
    const int right = static_cast<int>((kSquare[0] + kSquare[2]) * extent.width);
    const int bottom = static_cast<int>((kSquare[1] + kSquare[3]) * extent.height);

    RunChain(0, image);
    const std::vector<uint8_t> glowing =
        ZetorvinTest::ReadBack(Device(), *result, 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4);
    EXPECT_GE(texel(glowing, centreX, centreY), 240);
    // Just outside the square's right and bottom edges the glow starts bright and fades out.
    const int distances[] = {2, 6, 12, 24, 48};
    int previousRight = 256, previousBelow = 256;
    for (int d : distances)
    {
        const int besideRight = texel(glowing, right + d, centreY);
        const int below = texel(glowing, centreX, bottom + d);
        EXPECT_LT(besideRight, previousRight) << "right of the square at " << d;
        EXPECT_LT(below, previousBelow) << "below the square at " << d;
        previousRight = besideRight;
        previousBelow = below;
    }
    EXPECT_GE(texel(glowing, right + 2, centreY), 60);
    EXPECT_GE(texel(glowing, centreX, bottom + 2), 60);
    EXPECT_LE(texel(glowing, 2, 2), 2);
    EXPECT_LE(texel(glowing, extent.width - 3, centreY), 2);

    // Without bloom intensity the same chain leaves the black around the square black.
    SetIntensity(0.0f);
    RunChain(1, image);
    const std::vector<uint8_t> plain =
        ZetorvinTest::ReadBack(Device(), *result, 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4);
    EXPECT_GE(texel(plain, centreX, centreY), 240);
    EXPECT_LE(texel(plain, right + 6, centreY), 2);
    EXPECT_LE(texel(plain, centreX, bottom + 6), 2);
}

// The chain as the application's loop records it, in the renderer's own frames: every material
// bound through the frame record, the frame index alternating and the image index following the
// acquired image, so the attachment bindings are re-pointed while earlier frames' sets are idle.
TEST_F(BloomChain, RunsInTheRealFrameFollowingTheAcquiredImage)
{
    materials = ZetorvinTest::MakePostProcessMaterials(Device(), *renderer, bloomBuffers);
    MakeSquareMaterial();
    constexpr uint32_t kCopyMips = 11;
    RenderTargetInfo color{1920, 1080, 4, AssetCatalogue::mainTarget};
    color.mipLevels = kCopyMips;
    auto copyColor = CreateRenderTargetTexture(Device(), color);
    auto copyDepth = CreateRenderTargetTexture(
        Device(), RenderTargetInfo{1920, 1080, 1, AssetCatalogue::depthBufferTarget});

    std::set<int32_t> imagesSeen;
    for (int frame = 0; frame < 12; ++frame)
    {
        glfwPollEvents();
        ASSERT_TRUE(renderer->BeginFrame());
        FrameInfo info{};
        info.frameIndex = static_cast<int32_t>(SwapChain().currentFrame);
        info.imageIndex = static_cast<int32_t>(SwapChain().imageIndex);
        info.frameCounter = static_cast<uint32_t>(renderer->frameCounter);
        EXPECT_EQ(info.frameIndex, frame % 2);
        imagesSeen.insert(info.imageIndex);

        for (uint32_t passId : renderer->frameOrder)
        {
            VkCommandBuffer commandBuffer = renderer->GetCommandBuffer(passId);
            if (passId == CopyPass)
            {
                renderer->CopyMainColorAndDepth(copyColor->handles.image, copyDepth->handles.image,
                                                kCopyMips);
                continue;
            }
            if (passId == ComputePass || passId == ReadBackPass)
            {
                renderer->WriteTimestamp(passId, false);
                renderer->WriteTimestamp(passId, true);
                continue;
            }
            renderer->BeginRenderPass(passId);
            if (passId == MainPass)
            {
                squareMaterial->Bind(info, commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS);
                vkCmdPushConstants(commandBuffer, squareMaterial->pipelineLayout,
                                   VK_SHADER_STAGE_FRAGMENT_BIT, 0, sizeof(kSquare), kSquare);
                vkCmdDraw(commandBuffer, 6, 1, 0, 0);
            }
            else if (materials.count(passId))
            {
                ZeMaterial& material = *materials.at(passId);
                const float k = ZetorvinTest::SpreadFactor(passId, kDownsampleSpread, kUpsampleSpread);
                const float push[4] = {k * (1.0f / 1920.0f) * 0.5f, k * (1.0f / 1080.0f) * 0.5f, 0.0f, 0.0f};
                material.Bind(info, commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS);
                // Binding again in the same frame records the binds only.
                material.Bind(info, commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS);
                vkCmdPushConstants(commandBuffer, material.pipelineLayout, VK_SHADER_STAGE_FRAGMENT_BIT, 0,
                                   sizeof(push), push);
                vkCmdDraw(commandBuffer, 6, 1, 0, 0);
            }
            renderer->WriteTimestamp(passId, true);
            vkCmdEndRenderPass(commandBuffer);
        }

        // Every attachment binding of this frame's set shows the acquired image's copy.
        for (const auto& [passId, material] : materials)
            for (const auto& [binding, description] : material->dynamicBindings)
                EXPECT_EQ(material->descriptorWriters[info.frameIndex]->writes[binding].pImageInfo,
                          &description->infos[info.imageIndex].image)
                    << "pass " << passId << " binding " << binding;
        renderer->EndFrame();
    }
    EXPECT_GT(imagesSeen.size(), 1u);
    vkDeviceWaitIdle(Device().device);
}

// Every material type against the pass the demo uses it with (or one like it), with shaders that
// read exactly the vertex input its kind describes: the validation layer checks the vertex input,
// the colour attachment count and the depth and stencil state against the real render passes.
TEST_F(BloomChain, EveryMaterialTypeBuildsAgainstTheFramesRenderPasses)
{
    struct Case
    {
        uint32_t passId, blendMode, materialType, cullMode, vertexInputKind;
        const char* vertexShader;
        const char* fragmentShader; // none for the depth-only shadow pass
        uint32_t expectedKind, expectedAttachments;
    };
    const Case cases[] = {
        {ShadowPass, 0, 1, VK_CULL_MODE_BACK_BIT, 0, "MaterialPosition", nullptr, 1, 1},
        {SortedPass, 2, 0, VK_CULL_MODE_NONE, 0, "MaterialModel", "MaterialSquare", 0, 2},
        {MainPass, 0, 2, VK_CULL_MODE_NONE, 3, "MaterialParticle", "MaterialSquare", 3, 2},
        {MainPass, 0, 3, VK_CULL_MODE_BACK_BIT, 0, "MaterialModel", "MaterialSquare", 0, 2},
        {MainPass, 3, 0, VK_CULL_MODE_BACK_BIT, 0, "MaterialModel", "MaterialSquare", 0, 2},
        {UIPass, 1, 6, VK_CULL_MODE_BACK_BIT, 0, "PostProcess", "MaterialSpecialization", 4, 1},
        {VisibilityPass, 0, 7, VK_CULL_MODE_NONE, 3, "MaterialModel", "MaterialSpecialization", 0, 1},
        {VisibilityPass, 0, 8, VK_CULL_MODE_NONE, 2, "MaterialPositionUv", "MaterialSpecialization", 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pass " << c.passId << " type " << c.materialType);
        MaterialCreateInfo info(renderer->GetRenderPassHandle(c.passId), c.blendMode, c.materialType,
                                VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, c.cullMode);
        info.vertexInputKind = c.vertexInputKind;
        info.AddVertexShader(c.vertexShader);
        if (c.fragmentShader)
            info.AddFragmentShader(c.fragmentShader);
        auto material = ZeMaterial::Create(Device(), std::move(info));
        EXPECT_NE(material->pipeline->pipeline, VK_NULL_HANDLE);
        EXPECT_EQ(material->vertexInputKind, c.expectedKind);
        EXPECT_EQ(material->colorAttachmentCount, c.expectedAttachments);
    }
}
