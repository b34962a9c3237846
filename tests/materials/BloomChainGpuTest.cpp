// The bloom chain and the final post-process as the application builds and records them: its
// materials from the demo's material table (ZetorvinApp::CreateMaterials), its passes recorded by
// ZetorvinApp::RecordFrame in the renderer's own frames (AppFrames), the final image read through
// the present capture.
#include "AppFrames.hpp"
#include "GpuFixture.hpp"

#include "CaptureRules.hpp"
#include "DemoMaterials.hpp"
#include "MaterialCreateInfo.hpp"
#include "PassIds.hpp"
#include "ZeMaterial.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

using namespace Zetorvin;

namespace
{

bool IsAttachment(DemoBinding binding)
{
    return binding >= DemoBinding::MainColor;
}

// The table's rows of the chain's passes, in the table's order.
std::vector<const DemoMaterialRow*> ChainRows(const ZeRenderer& renderer)
{
    std::vector<const DemoMaterialRow*> rows;
    for (const DemoMaterialRow& row : DemoMaterialTable)
        if (std::find(renderer.postProcessChain.begin(), renderer.postProcessChain.end(), row.passId) !=
            renderer.postProcessChain.end())
            rows.push_back(&row);
    return rows;
}

class BloomChain : public ZetorvinTest::ValidatedTest
{
};

TEST_F(BloomChain, EveryPostProcessMaterialIsTheTablesAndSharesItsDescriptions)
{
    ZetorvinApp app;
    ZetorvinTest::AppFrames frames(app);
    ZeRenderer& renderer = app.renderer;
    const std::vector<const DemoMaterialRow*> rows = ChainRows(renderer);
    ASSERT_EQ(rows.size(), 8u);
    ASSERT_EQ(app.passMaterials.size(), 8u);
    const uint32_t copies = renderer.swapChain->GetImageCount();
    const std::shared_ptr<BindingInfo> bloom = app.passMaterials.at(PostProcessPass)->bindings.back();
    for (const DemoMaterialRow* row : rows)
    {
        SCOPED_TRACE(row->name);
        const std::shared_ptr<ZeMaterial>& material = app.passMaterials.at(row->passId);
        EXPECT_EQ(material, app.GetMaterial(std::string(row->name))) << "the registered material";
        EXPECT_EQ(material->renderPass, renderer.GetRenderPassHandle(row->passId));
        EXPECT_NE(material->pipeline->pipeline, VK_NULL_HANDLE);
        EXPECT_EQ(material->pipeline->shaderModules.size(), 2u);
        EXPECT_EQ(material->vertexInputKind, 4u);
        const size_t attachments =
            static_cast<size_t>(std::count_if(row->bindings.begin(), row->bindings.end(), IsAttachment));
        ASSERT_EQ(material->bindings.size(), attachments + 1);
        // The attachments are re-pointed per frame, the bloom uniforms are not.
        EXPECT_EQ(material->dynamicBindings.size(), attachments);
        EXPECT_EQ(material->descriptorWriters.size(), 2u);
        for (size_t b = 0; b < attachments; ++b)
            EXPECT_EQ(material->bindings[b]->infos.size(), copies);
        EXPECT_EQ(material->bindings.back(), bloom) << "one bloom uniform description for all";
        EXPECT_FALSE(bloom->dynamic);
        EXPECT_EQ(bloom->descriptorType, static_cast<uint32_t>(VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER));
    }
    // One description per attachment, shared by every material that binds it: the half-size
    // bloom target (final image, second downsample) and the quarter-size one (third downsample,
    // last upsample).
    const auto& m = app.passMaterials;
    EXPECT_EQ(m.at(PostProcessPass)->bindings[1], m.at(BloomDownQuarterPass)->bindings[0]);
    EXPECT_EQ(m.at(BloomDownEighthPass)->bindings[0], m.at(BloomUpHalfPass)->bindings[0]);
    EXPECT_NE(m.at(BloomDownHalfPass)->bindings[0], m.at(PostProcessPass)->bindings[0]);
}

// A bright square drawn in the main pass (an entity without a model, placed in texture
// coordinates) comes out of the application's frame with a glow that fades with distance; without
// bloom intensity the black around it stays black.
TEST_F(BloomChain, BrightSquareComesOutWithAGlowThatFadesWithDistance)
{
    ZetorvinApp app;
    ZetorvinTest::AppFrames frames(app);
    ZeRenderer& renderer = app.renderer;
    ASSERT_TRUE(renderer.CanCapture());

    // The square alone on the cleared targets: the hologram leaves the sorted pass.
    app.sortedList.clear();
    MaterialCreateInfo info(renderer.GetRenderPassHandle(MainPass), 0, 0, VK_SHADER_STAGE_FRAGMENT_BIT,
                            VK_CULL_MODE_NONE);
    info.vertexInputKind = 4; // the quad comes from the vertex shader
    info.AddVertexShader("PostProcess");
    info.AddFragmentShader("MaterialSquare");
    ZeEntity square("Square", nullptr, {ZeMaterial::Create(app.device, std::move(info))});
    square.transform.translation = {0.5f, 0.5f, 0.0f};
    square.transform.scale = {0.1f, 0.1f, 1.0f};
    app.unshadowedList.emplace(square.id, std::move(square));
    // A steady intensity: no pulse.
    app.tuning.intensity = 1.0f;
    app.tuning.pulseBoost = 0.0f;

    const VkExtent2D extent = renderer.swapChain->swapChainExtent;
    const auto capture = [&]
    {
        std::vector<CapturedImage> captured;
        renderer.CaptureNextPresent([&](const CapturedImage& image) { captured.push_back(image); });
        frames.RunFrame(1.0f, 0.016f);
        EXPECT_EQ(captured.size(), 1u);
        return captured.empty() ? CapturedImage{} : captured.front();
    };
    // The green channel (RGBA order).
    const auto green = [&](const CapturedImage& image, int x, int y)
    { return static_cast<int>(image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 1]); };
    const int centreX = static_cast<int>(extent.width / 2);
    const int centreY = static_cast<int>(extent.height / 2);
    const int right = static_cast<int>(0.6f * static_cast<float>(extent.width));
    const int bottom = static_cast<int>(0.6f * static_cast<float>(extent.height));

    // Every frame index and more than one swap-chain image have been through the chain.
    for (int frame = 0; frame < 3; ++frame)
        frames.RunFrame(1.0f, 0.016f);
    const CapturedImage glowing = capture();
    ASSERT_EQ(glowing.width, extent.width);
    ASSERT_EQ(glowing.height, extent.height);
    EXPECT_GE(green(glowing, centreX, centreY), 240);
    // Just outside the square's right and bottom edges the glow starts bright and fades out.
    const int distances[] = {2, 6, 12, 24, 48};
    int previousRight = 256, previousBelow = 256;
    for (int d : distances)
    {
        const int besideRight = green(glowing, right + d, centreY);
        const int below = green(glowing, centreX, bottom + d);
        EXPECT_LT(besideRight, previousRight) << "right of the square at " << d;
        EXPECT_LT(below, previousBelow) << "below the square at " << d;
        previousRight = besideRight;
        previousBelow = below;
    }
    EXPECT_GE(green(glowing, right + 2, centreY), 60);
    EXPECT_GE(green(glowing, centreX, bottom + 2), 60);
    EXPECT_LE(green(glowing, 2, 2), 2);
    EXPECT_LE(green(glowing, static_cast<int>(extent.width) - 3, centreY), 2);

    // Without bloom intensity the same frame leaves the black around the square black.
    app.tuning.intensity = 0.0f;
    const CapturedImage plain = capture();
    EXPECT_GE(green(plain, centreX, centreY), 240);
    EXPECT_LE(green(plain, right + 6, centreY), 2);
    EXPECT_LE(green(plain, centreX, bottom + 6), 2);
}

// In the application's frames the frame index alternates and the image index follows the acquired
// image: every attachment binding of the frame index's set shows the copy of the image drawn.
TEST_F(BloomChain, AttachmentBindingsFollowTheAcquiredImage)
{
    ZetorvinApp app;
    ZetorvinTest::AppFrames frames(app);
    ZeRenderer& renderer = app.renderer;
    std::set<uint32_t> imagesSeen;
    for (int frame = 0; frame < 12; ++frame)
    {
        const int32_t frameIndex = static_cast<int32_t>(renderer.swapChain->currentFrame);
        EXPECT_EQ(frameIndex, frame % 2);
        const uint32_t image = frames.RunFrame(0.1f * static_cast<float>(frame), 0.016f);
        imagesSeen.insert(image);
        for (const auto& [passId, material] : app.passMaterials)
            for (const auto& [binding, description] : material->dynamicBindings)
                EXPECT_EQ(material->descriptorWriters[frameIndex]->writes[binding].pImageInfo,
                          &description->infos[image].image)
                    << "pass " << passId << " binding " << binding;
    }
    EXPECT_GT(imagesSeen.size(), 1u);
}

} // namespace

// Every material type against the pass the demo uses it with (or one like it), with shaders that
// read exactly the vertex input its kind describes: the validation layer checks the vertex input,
// the colour attachment count and the depth and stencil state against the real render passes.
class FrameRenderPasses : public ZetorvinTest::GpuTest
{
};

TEST_F(FrameRenderPasses, EveryMaterialTypeBuildsAgainstThem)
{
    ZeRenderer renderer(Settings(), Device(), VkExtent2D{4096, 4096});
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
        MaterialCreateInfo info(renderer.GetRenderPassHandle(c.passId), c.blendMode, c.materialType,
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
