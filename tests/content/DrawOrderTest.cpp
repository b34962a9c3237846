/*
 * Checks on the CPU, without a device, what the drawing code pushes for an entity and in which
 * order it sorts a list. The push tests cover the choice between the three block layouts and the
 * matrices, colour and bounds of the general one. The order test builds a small scene around a
 * camera and compares the sorted ids.
 */
#include "SceneDrawing.hpp"

#include "VirtualTextureZeponent.hpp"
#include "ZeCamera.hpp"
#include "ZeRenderer.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace Zetorvin;

namespace
{
// glm matrices are indexed column first, so a failure prints its position as column, row.
void ExpectNear(const glm::mat4& a, const glm::mat4& b)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(a[c][r], b[c][r], 1e-5f) << c << "," << r;
}
} // namespace

// A virtual texture wins over a point light when an entity has both, and an entity with neither
// gets the general object block. The sizes follow from the members: 36 is two vec4 and a float,
// 176 is two mat4 (128) and three vec4 (48).
TEST(PushBlock, ChosenByTheEntitysComponents)
{
    ZeEntity both(1, "both");
    both.virtualTexture = std::make_unique<VirtualTextureZeponent>();
    both.pointLight = std::make_unique<PointLight>(PointLight{2.0f});
    ZeEntity light(2, "light");
    light.pointLight = std::make_unique<PointLight>(PointLight{2.0f});
    light.transform.translation = {1.0f, 2.0f, 3.0f};
    light.transform.scale = {0.5f, 4.0f, 4.0f};
    light.color = {0.2f, 0.4f, 0.6f, 0.1f};
    ZeEntity plain(3, "plain");

    PushStorage storage;
    const PushBlock virtualBlock = SelectPushBlock(both, {}, storage);
    EXPECT_EQ(virtualBlock.size, 24u);
    EXPECT_EQ(virtualBlock.data, both.virtualTexture->pushConstants.data()); // the component's own bytes
    const PushBlock lightBlock = SelectPushBlock(light, {}, storage);
    ASSERT_EQ(lightBlock.size, 36u);
    // Read before `storage` is handed to the next call, which may overwrite it. The w of the
    // colour is the light's 2.0, not the entity's alpha of 0.1, and the scale is the x component
    // alone.
    const auto* pushed = static_cast<const PointLightPushConstants*>(lightBlock.data);
    EXPECT_EQ(pushed->position, glm::vec4(1.0f, 2.0f, 3.0f, 1.0f));
    EXPECT_EQ(pushed->color, glm::vec4(0.2f, 0.4f, 0.6f, 2.0f));
    EXPECT_EQ(pushed->scale, 0.5f);
    EXPECT_EQ(SelectPushBlock(plain, {}, storage).size, 176u);
}

TEST(ObjectPushConstants, MatricesColourAndBoundsOfAnEntityWithoutModel)
{
    ZeEntity entity(1, "e");
    entity.transform.rotation = {0.4f, 0.9f, 0.0f};
    entity.color = {0.1f, 0.2f, 0.3f, 0.4f};
    const ObjectPushConstants block = ComputeObjectMatrices(entity);
    const glm::mat4 rx = glm::rotate(glm::mat4(1.0f), 0.4f, glm::vec3(1, 0, 0));
    const glm::mat4 ry = glm::rotate(glm::mat4(1.0f), 0.9f, glm::vec3(0, 1, 0));
    ExpectNear(block.modelMatrix, rx * ry);
    ExpectNear(block.normalMatrix, ry * rx); // yaw, then pitch: the other order
    EXPECT_EQ(block.color, entity.color);
    // Without a model the bounds are -1 to 1 in all four components, w included; bounds taken from
    // a model have w = 0 (DrawingGpuTest.cpp).
    EXPECT_EQ(block.boundsMin, glm::vec4(-1.0f));
    EXPECT_EQ(block.boundsMax, glm::vec4(1.0f));

    // The override counts only when its flag is true; with false the entity's own colour is
    // pushed.
    const ObjectPushConstants overridden = ComputeObjectMatrices(entity, {true, glm::vec4(0.5f)});
    EXPECT_EQ(overridden.color, glm::vec4(0.5f));
    EXPECT_EQ(ComputeObjectMatrices(entity, {false, glm::vec4(0.5f)}).color, entity.color);

    // The normal matrix divides by the scale and ignores a stored placement.
    entity.transform.rotation = glm::vec3(0.0f);
    entity.transform.scale = {2.0f, 4.0f, 8.0f};
    entity.transform.useMatrix = true;
    const ObjectPushConstants scaled = ComputeObjectMatrices(entity);
    // No placement matrix was stored, so the model matrix is all zeros although the scale is set.
    // The normal matrix still comes from the scale: 1/2, 1/4, 1/8.
    EXPECT_EQ(scaled.modelMatrix, glm::mat4(0.0f));
    ExpectNear(scaled.normalMatrix, glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 0.25f, 0.125f)));
}

// The sorted pass walks this list from its end (SortedPassDrawsFromTheBackToTheFront in
// DrawingGpuTest.cpp); here the order itself.
TEST(DistanceSortedList, AscendingWithEqualDistancesKeptInDescendingIdOrder)
{
    ZeCamera camera;
    camera.SetView({0.0f, 0.0f, 10.0f}, {0.0f, 3.1415927f, 0.0f});
    FrameInfo frame;
    frame.camera = &camera;
    RenderList list;
    // The trailing numbers are squared distances from the camera at (0, 0, 10). Ids 7 and 5 tie
    // from opposite sides of it, so the viewing direction must not matter.
    const std::pair<uint32_t, glm::vec3> placed[] = {
        {7, {0.0f, 0.0f, 0.0f}},  // 100
        {3, {0.0f, 0.0f, 5.0f}},  // 25
        {9, {6.0f, 0.0f, 10.0f}}, // 36
        {2, {0.0f, 6.0f, 10.0f}}, // 36
        {5, {0.0f, 0.0f, 20.0f}}, // 100
        {1, {0.0f, 0.0f, 9.0f}},  // 1
    };
    for (const auto& [id, at] : placed)
    {
        ZeEntity entity(id, "e");
        entity.transform.translation = at;
        list.emplace(id, std::move(entity));
    }
    const DrawContext context{frame, VK_NULL_HANDLE, VK_PIPELINE_BIND_POINT_GRAPHICS, list, {}};
    const DistanceSortedList sorted = BuildDistanceSortedList(context);
    ASSERT_EQ(sorted.size(), 6u);
    std::vector<uint32_t> ids;
    for (const auto& [distance, id] : sorted)
        ids.push_back(id);
    // Read from the end this gives 5, 7, 2, 9, 3, 1: farthest first, with ascending ids among
    // equals.
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 3, 9, 2, 7, 5}));
    EXPECT_NEAR(sorted.front().first, 1.0f, 1e-4f);
    // The key is the squared distance: 100 for an entity 10 units away.
    EXPECT_NEAR(sorted.back().first, 100.0f, 1e-3f);
}
