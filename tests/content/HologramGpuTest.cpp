#include "AppFrames.hpp"
#include "TestImages.hpp"
#include "TextureReadback.hpp"
#include "ValidationLog.hpp"

#include "CaptureRules.hpp"
#include "FramePlan.hpp"
#include "PassIds.hpp"
#include "ZeModel.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Zetorvin;

namespace
{
struct Picture
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;

    glm::ivec3 Rgb(uint32_t x, uint32_t y) const
    {
        const uint8_t* p = &rgba[(size_t{y} * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    void Save(const std::string& path) const
    {
        ZetorvinTest::WriteBytes(
            path, ZetorvinTest::EncodePng(static_cast<int>(width), static_cast<int>(height), 4, rgba));
    }
};

// The screen rectangle (pixels) that the model's bounds cover under the camera.
struct Rect
{
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

Rect ProjectBounds(const ZeEntity& entity, const ZeCamera& camera, uint32_t width, uint32_t height)
{
    const ZeModel::ZeShape& shape = *entity.model->shapes.front();
    const glm::mat4 placement = ZeEntity::TransformMatrix(entity.transform);
    Rect rect;
    for (int corner = 0; corner < 8; ++corner)
    {
        const glm::vec3 p((corner & 1) ? shape.max.x : shape.min.x, (corner & 2) ? shape.max.y : shape.min.y,
                          (corner & 4) ? shape.max.z : shape.min.z);
        const glm::vec4 clip = camera.projection * camera.view * placement * glm::vec4(p, 1.0f);
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
        const float y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height);
        rect.x0 = std::min(rect.x0, x), rect.x1 = std::max(rect.x1, x);
        rect.y0 = std::min(rect.y0, y), rect.y1 = std::max(rect.y1, y);
    }
    return rect;
}
} // namespace

class Hologram : public ZetorvinTest::ValidatedTest
{
};

// The application's frame with the hologram alone in the sorted pass over the cleared main target: lit,
// cyan-leaning pixels inside its projected bounds, untouched black outside. The frame also runs the bloom
// chain and the final post-process; the main target and the presented frame are saved next to the tests
// for looking at.
TEST_F(Hologram, DrawnInTheSortedPassLightsOnlyWhereTheModelProjects)
{
    ZetorvinApp app;
    ZetorvinTest::AppFrames frames(app);
    ASSERT_EQ(app.sortedList.size(), 1u);
    ZeRenderer& renderer = app.renderer;
    const ZeCamera& camera = frames.camera;

    const float time = 1.3f;
    renderer.CaptureNextPresent(std::string("hologram_final.png"));
    const uint32_t image = frames.RunFrame(time, 0.016f);
    vkDeviceWaitIdle(app.device.device);

    const ZeTexture& main = *renderer.swapChain->sceneAttachments.at(MainColorAttachment).at(image);
    // The bytes in the order of the format the main pass renders in, whatever the surface's.
    const VkFormat mainFormat =
        GetPassFormats(MainPass, renderer.swapChain->colorFormat, renderer.swapChain->depthFormat).color;
    Picture picture{main.details.width, main.details.height,
                    ToRgba(mainFormat,
                           ZetorvinTest::ReadBack(app.device, main, 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4),
                           main.details.width, main.details.height)};
    picture.Save("hologram_main.png");

    const ZeEntity& hologram = app.sortedList.begin()->second;
    // Tiles reach past the bounds of their centres by their own size.
    const float margin = 0.04f * static_cast<float>(picture.height);
    const Rect rect = ProjectBounds(hologram, camera, picture.width, picture.height);
    ASSERT_GT(rect.x1 - rect.x0, 100.0f);
    uint64_t lit = 0, cyan = 0, strayOutside = 0;
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x)
        {
            const glm::ivec3 c = picture.Rgb(x, y);
            const bool inside = x + margin >= rect.x0 && x <= rect.x1 + margin && y + margin >= rect.y0 &&
                                y <= rect.y1 + margin;
            if (!inside)
            {
                strayOutside += (c != glm::ivec3(0));
                continue;
            }
            if (c.r + c.g + c.b > 60)
            {
                ++lit;
                cyan += (c.g > c.r && c.b > c.r);
            }
        }
    EXPECT_EQ(strayOutside, 0u);
    const double area = (rect.x1 - rect.x0) * (rect.y1 - rect.y0);
    EXPECT_GT(static_cast<double>(lit), 0.05 * area);
    EXPECT_GT(static_cast<double>(cyan), 0.8 * static_cast<double>(lit));
}
