#include "AppFrames.hpp"
#include "TextureReadback.hpp"
#include "ValidationLog.hpp"

#include "FramePlan.hpp"
#include "PassIds.hpp"
#include "SceneDrawing.hpp"
#include "VirtualTextureFeedback.hpp"
#include "ZeMaterial.hpp"
#include "ZeModel.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace Zetorvin;

namespace
{
constexpr float kHalfSide = 40.0f; // the grid covers x and z from -40 to 40 at height 0
constexpr int kCells = 32;

// A flat grid as a one-shape model, two triangles per cell.
std::shared_ptr<ZeModel> FlatGrid(ZeDevice& device)
{
    auto shape = std::make_shared<ZeModel::Builder::BuildShape>();
    std::vector<Vertex>& vertices = shape->vertices;
    const float step = 2.0f * kHalfSide / kCells;
    auto corner = [&](int i, int j)
    {
        Vertex v{};
        v.position = {-kHalfSide + step * static_cast<float>(i), 0.0f,
                      -kHalfSide + step * static_cast<float>(j)};
        v.normal = {0.0f, 1.0f, 0.0f};
        return v;
    };
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j)
            for (const auto& [di, dj] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}})
            {
                shape->indices.push_back(static_cast<uint32_t>(vertices.size()));
                vertices.push_back(corner(i + di, j + dj));
            }
    shape->min = {-kHalfSide, 0.0f, -kHalfSide};
    shape->max = {kHalfSide, 0.0f, kHalfSide};
    ZeModel::Builder builder;
    builder.shapes.push_back(shape);
    return std::make_shared<ZeModel>(device, builder);
}

// A 4 x 4 height map of zeros: the terrain stays flat, so the test can trace its pixels.
std::shared_ptr<ZeTexture> FlatHeightmap(ZeDevice& device)
{
    ZeTexture::Builder builder(device, AssetCatalogue::heightmapH);
    builder.pixels.assign(16, 0u);
    builder.details.width = builder.details.height = 4;
    builder.details.channels = 4;
    builder.SetUsageByType();
    return std::make_shared<ZeTexture>(device, builder);
}
} // namespace

class Visibility : public ZetorvinTest::ValidatedTest
{
};

// The terrain drawn with the visibility material into the visibility attachment: every pixel that
// the grid covers decodes, through the virtual texture's own decoder, to the page under that
// pixel at the level it names; every other pixel requests nothing.
TEST_F(Visibility, FeedbackDecodesToThePagesTheCameraSees)
{
    ZetorvinApp app;
    app.textureRegistry[AssetCatalogue::heightmapH.name] = FlatHeightmap(app.device);
    app.CreateMaterials();
    ZetorvinTest::AppFrames frames(app);
    ZeRenderer& renderer = app.renderer;
    const ZeCamera& camera = frames.camera;
    // The application draws its visibility list with the visibility material in pass 15.
    app.visibilityList.emplace(0u, ZeEntity("Terrain", FlatGrid(app.device), {}));

    const uint32_t image = frames.RunFrame(0.0f, 0.0f);
    vkDeviceWaitIdle(app.device.device);

    const ZeTexture& feedback = *renderer.swapChain->sceneAttachments.at(VisibilityAttachment).at(image);
    const uint32_t width = feedback.details.width, height = feedback.details.height;
    EXPECT_EQ(width, 1920u / 16u);
    const std::vector<uint8_t> texels = ZetorvinTest::ReadBack(
        app.device, feedback, 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);

    const glm::mat4 unproject = glm::inverse(camera.projection * camera.view);
    int traced = 0, empty = 0;
    for (uint32_t py = 0; py < height; ++py)
        for (uint32_t px = 0; px < width; ++px)
        {
            uint32_t rgba;
            std::memcpy(&rgba, &texels[(size_t{py} * width + px) * 4], 4);
            const glm::vec2 ndc((px + 0.5f) / width * 2.0f - 1.0f, (py + 0.5f) / height * 2.0f - 1.0f);
            glm::vec4 nearPoint = unproject * glm::vec4(ndc, 0.0f, 1.0f);
            glm::vec4 farPoint = unproject * glm::vec4(ndc, 1.0f, 1.0f);
            const glm::vec3 from = glm::vec3(nearPoint) / nearPoint.w, to = glm::vec3(farPoint) / farPoint.w;
            const float t = from.y / (from.y - to.y);
            const glm::vec3 hit = from + (to - from) * t;
            const glm::vec2 uv = (glm::vec2(hit.x, hit.z) + kHalfSide) / (2.0f * kHalfSide);
            const bool onGrid = t > 0.0f && uv.x >= 0.0f && uv.x <= 1.0f && uv.y >= 0.0f && uv.y <= 1.0f;
            const std::optional<FeedbackRequest> request = DecodeFeedbackPixel(rgba);
            // Pixels that straddle the grid's rim may go either way.
            const float rim = std::min({uv.x, uv.y, 1.0f - uv.x, 1.0f - uv.y});
            if (std::abs(rim) < 0.02f)
                continue;
            if (!onGrid)
            {
                EXPECT_FALSE(request.has_value()) << px << "," << py;
                ++empty;
                continue;
            }
            ASSERT_TRUE(request.has_value()) << px << "," << py;
            const uint32_t level = static_cast<uint32_t>(request->request.mip);
            const float side = static_cast<float>(PagesPerSide(level));
            const glm::vec2 page = uv * side;
            // Near a page border the rasterizer's sample and the traced centre may differ.
            const glm::vec2 within = page - glm::floor(page);
            if (within.x < 0.05f || within.x > 0.95f || within.y < 0.05f || within.y > 0.95f)
                continue;
            EXPECT_EQ(request->request.x, std::floor(page.x)) << px << "," << py << " level " << level;
            EXPECT_EQ(request->request.y, std::floor(page.y)) << px << "," << py << " level " << level;
            EXPECT_EQ(request->key, kFirstPageKey[level] + static_cast<uint32_t>(std::floor(page.y) * side +
                                                                                 std::floor(page.x)));
            ++traced;
        }
    EXPECT_GT(traced, 500);
    EXPECT_GT(empty, 500);
}
