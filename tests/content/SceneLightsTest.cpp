/*
 * Checks how point and shadow lights in a render list are moved and written into the scene and
 * shadow uniforms, with no device or command buffer. The tests fill a Lights fixture, call Update
 * with a chosen time step and compare both the uniforms and the entities, which the update changes
 * in place. Shadow lights also carry state from one update to the next, because their direction
 * comes from the previous inverse view. Some tests therefore update more than once on the same
 * fixture.
 */
#include "SceneLights.hpp"

#include "ZeRenderer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace Zetorvin;

namespace
{
constexpr float kPi = 3.14159265f;

// Gives the float's exact bit pattern, so a comparison fails on a difference in the last bit. The
// copy through memcpy avoids reading a float through an integer pointer, which is undefined.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Rotated positions need a tolerance: in float, the cosine of kPi / 2 is about -4e-8 rather than
// 0.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "component " << i;
}

// Returns the entity as stored in the list, since the local one has been moved from; updates show
// through this reference. Ids must differ within a list. The colour's alpha of 0.9 differs from
// the intensities used, so a test can tell which of the two reaches the uniforms.
ZeEntity& AddPointLight(RenderList& list, uint32_t id, glm::vec3 at, float intensity)
{
    ZeEntity entity(id, "light");
    entity.transform.translation = at;
    entity.color = glm::vec4(0.1f, 0.2f, 0.3f, 0.9f);
    entity.pointLight = std::make_unique<PointLight>(PointLight{intensity});
    return list.emplace(id, std::move(entity)).first->second;
}

ZeEntity& AddShadowLight(RenderList& list, uint32_t id, glm::vec3 at, bool directional)
{
    ZeEntity entity(id, "sun");
    entity.transform.translation = at;
    entity.shadowLight = std::make_unique<ShadowLight>();
    entity.shadowLight->directional = directional;
    entity.shadowLight->intensity = 2.0f;
    return list.emplace(id, std::move(entity)).first->second;
}

struct Lights
{
    FrameInfo frame;
    RenderList list;
    SceneUniforms scene;
    ShadowUniforms shadow;

    explicit Lights(float deltaTime) { frame.deltaTime = deltaTime; }
    // Built anew for each call, so a deltaTime changed between updates takes effect. The command
    // buffer is null because the light updates have nothing to record.
    DrawContext Context()
    {
        return DrawContext{frame, VK_NULL_HANDLE, VK_PIPELINE_BIND_POINT_GRAPHICS, list, {}};
    }
    void Update()
    {
        UpdatePointLights(Context(), scene);
        UpdateShadowLights(Context(), scene, shadow);
    }
};
} // namespace

// With no shadow light there is nothing to write the matrices, so they must keep the identities
// they were constructed with.
TEST(SceneLights, EmptyListCountsNothingAndKeepsTheIdentities)
{
    Lights lights(0.016f);
    lights.Update();
    EXPECT_EQ(lights.scene.pointLightCount, 0u);
    EXPECT_EQ(lights.scene.shadowLightCount, 0u);
    EXPECT_EQ(lights.scene.lightViewProjection, glm::mat4(1.0f));
    EXPECT_EQ(lights.shadow.lightProjection, glm::mat4(1.0f));
    EXPECT_EQ(lights.shadow.lightView, glm::mat4(1.0f));
}

TEST(SceneLights, PointLightsOrbitTheVerticalAxisAndFillTheirEntries)
{
    // Point lights turn one radian per unit of time, so a step of pi / 2 is a quarter turn, from
    // +X to +Z.
    Lights lights(kPi / 2.0f);
    ZeEntity& light = AddPointLight(lights.list, 4, {1.0f, 0.0f, 0.0f}, 3.0f);
    lights.Update();
    ExpectNear(light.transform.translation, {0.0f, 0.0f, 1.0f});
    ASSERT_EQ(lights.scene.pointLightCount, 1u);
    ExpectNear(glm::vec3(lights.scene.pointLights[0].position), {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(lights.scene.pointLights[0].position.w, 1.0f);
    // The intensity of 3 takes the place of the entity's alpha of 0.9.
    EXPECT_EQ(lights.scene.pointLights[0].color, glm::vec4(0.1f, 0.2f, 0.3f, 3.0f));

    // Frozen time moves nothing.
    lights.frame.deltaTime = 0.0f;
    lights.Update();
    ExpectNear(light.transform.translation, {0.0f, 0.0f, 1.0f});
}

TEST(SceneLights, LightsBeyondCapacityStillMoveButAreNotWritten)
{
    Lights lights(kPi / 2.0f);
    for (uint32_t id = 0; id < 12; ++id)
        AddPointLight(lights.list, id, {1.0f, 0.0f, 0.0f}, 1.0f);
    // Ids from 20 on stay clear of the point lights' 0 to 11, so all fifteen entities enter the
    // list. Both kinds then exceed their capacity: 12 lights for 10 entries and 3 for 2.
    for (uint32_t id = 20; id < 23; ++id)
        AddShadowLight(lights.list, id, {1.0f, 2.0f, 0.0f}, true);
    lights.Update();
    EXPECT_EQ(lights.scene.pointLightCount, 10u);
    EXPECT_EQ(lights.scene.shadowLightCount, 2u);
    for (const auto& [id, entity] : lights.list)
    {
        if (entity.pointLight)
            ExpectNear(entity.transform.translation, {0.0f, 0.0f, 1.0f});
        else
            EXPECT_TRUE(entity.transform.useMatrix) << id; // every shadow light was oriented
    }
}

TEST(SceneLights, ShadowLightProjectionsAndOrbit)
{
    const glm::mat4 ortho = DirectionalShadowProjection();
    EXPECT_EQ(ortho[0][0], 0.04f);
    EXPECT_EQ(ortho[1][1], 0.04f);
    EXPECT_EQ(Bits(ortho[2][2]), 0xBA8315C9u);
    EXPECT_EQ(Bits(ortho[3][2]), 0xB8D1BC76u);
    EXPECT_EQ(ortho[3][3], 1.0f);
    // Both axes are mirrored by the negative scales. The -1 in [2][3] with the 0 in [3][3] makes
    // the clip w the negated view-space z.
    const glm::mat4 perspective = PerspectiveShadowProjection();
    EXPECT_EQ(perspective[0][0], -1.0f);
    EXPECT_EQ(perspective[1][1], -1.0f);
    EXPECT_EQ(Bits(perspective[2][2]), 0xBF800347u);
    EXPECT_EQ(perspective[2][3], -1.0f);
    EXPECT_EQ(Bits(perspective[3][2]), 0xBDCCD20Bu);
    EXPECT_EQ(perspective[3][3], 0.0f);

    // A quarter of 2 pi about +Y: (1, 0, 0) goes to (0, 0, -1).
    Lights lights(2.0f * kPi);
    ZeEntity& light = AddShadowLight(lights.list, 1, {1.0f, 0.0f, 0.0f}, false);
    lights.Update();
    ExpectNear(light.transform.translation, {0.0f, 0.0f, -1.0f});
    const ShadowLightEntry& entry = lights.scene.shadowLights[0];
    ExpectNear(glm::vec3(entry.position), {0.0f, 0.0f, -1.0f});
    // Shadow entries hold w = 0, where point light entries hold 1.
    EXPECT_EQ(entry.position.w, 0.0f);
    // The first update takes the direction from the unrotated placement: +Z.
    ExpectNear(glm::vec3(entry.direction), {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(entry.color, glm::vec4(1.0f, 1.0f, 1.0f, 2.0f));
    // Index 0 is the projection, 1 the view and 2 the inverse view, which also becomes the
    // entity's own transform matrix.
    const auto& matrices = *light.shadowLight->matrices;
    EXPECT_EQ(light.transform.matrix, matrices[2]);
    EXPECT_EQ(lights.scene.lightViewProjection, matrices[0] * matrices[1]);

    // From then on the direction is the previous inverse view's third column: away from the origin
    // towards the light's previous place.
    lights.frame.deltaTime = 0.0f;
    // With no time passing the light stays at (0, 0, -1), so only the source of the direction
    // changes, turning it from +Z to -Z.
    lights.Update();
    ExpectNear(glm::vec3(lights.scene.shadowLights[0].direction), {0.0f, 0.0f, -1.0f});
}

TEST(SceneLights, TheLastShadowLightGivesTheShadowBlock)
{
    // A zero step keeps both lights in place. They differ in position and in kind of projection,
    // so the matrices tell which one was written last.
    Lights lights(0.0f);
    AddShadowLight(lights.list, 1, {5.0f, 5.0f, 0.0f}, true);
    AddShadowLight(lights.list, 2, {0.0f, 5.0f, 5.0f}, false);
    lights.Update();
    ASSERT_EQ(lights.scene.shadowLightCount, 2u);
    // The list's own iteration order decides which one is last.
    const ZeEntity* last = nullptr;
    for (auto& [id, entity] : lights.list)
        last = &entity;
    const auto& matrices = *last->shadowLight->matrices;
    EXPECT_EQ(lights.shadow.lightProjection, matrices[0]);
    EXPECT_EQ(lights.shadow.lightView, matrices[1]);
    EXPECT_EQ(lights.scene.lightViewProjection, matrices[0] * matrices[1]);
    EXPECT_EQ(lights.scene.shadowLights[1].position, glm::vec4(last->transform.translation, 0.0f));
}

TEST(SceneLights, WithThreeShadowLightsTheLastInListOrderGivesTheShadowBlock)
{
    Lights lights(0.0f);
    AddShadowLight(lights.list, 1, {5.0f, 5.0f, 0.0f}, true);
    AddShadowLight(lights.list, 2, {0.0f, 5.0f, 5.0f}, false);
    // Shares its directional projection with light 1, so only the view, taken from the opposite
    // side, tells the two apart.
    AddShadowLight(lights.list, 3, {-5.0f, 5.0f, 0.0f}, true);
    lights.Update();
    ASSERT_EQ(lights.scene.shadowLightCount, 2u);
    std::vector<const ZeEntity*> order;
    for (auto& [id, entity] : lights.list)
        order.push_back(&entity);
    // The first two in list order fill the entries; the third has none but overwrites the
    // matrices, as every shadow light does.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(lights.scene.shadowLights[i].position, glm::vec4(order[i]->transform.translation, 0.0f));
    const auto& last = *order[2]->shadowLight->matrices;
    EXPECT_EQ(lights.shadow.lightProjection, last[0]);
    EXPECT_EQ(lights.shadow.lightView, last[1]);
    EXPECT_EQ(lights.scene.lightViewProjection, last[0] * last[1]);
}

// A light on the vertical axis looks straight along it, and one at the origin has no direction
// towards its target. Either can make a look-at matrix normalize a zero vector and fill with NaN.
TEST(SceneLights, ALightOnTheVerticalAxisOrAtTheOriginKeepsFiniteMatrices)
{
    auto finite = [](const glm::mat4& m)
    {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (!std::isfinite(m[c][r]))
                    return false;
        return true;
    };
    for (const glm::vec3 at : {glm::vec3(0.0f, 5.0f, 0.0f), glm::vec3(0.0f, -3.0f, 0.0f), glm::vec3(0.0f)})
    {
        SCOPED_TRACE(at.y);
        Lights lights(0.5f);
        ZeEntity& light = AddShadowLight(lights.list, 1, at, true);
        // Turning about the vertical axis leaves these lights where they are, so every frame meets
        // the same case. Later frames matter because a NaN in the inverse view would pass into the
        // next direction.
        for (int frame = 0; frame < 3; ++frame)
        {
            lights.Update();
            const auto& matrices = *light.shadowLight->matrices;
            EXPECT_TRUE(finite(matrices[1])) << "view, frame " << frame;
            EXPECT_TRUE(finite(matrices[2])) << "inverse view, frame " << frame;
            EXPECT_TRUE(finite(lights.scene.lightViewProjection)) << "frame " << frame;
            const glm::vec4 direction = lights.scene.shadowLights[0].direction;
            EXPECT_NEAR(glm::length(glm::vec3(direction)), 1.0f, 1e-5f) << "frame " << frame;
            // The light still looks at the origin: it lies on the view's axis, in front.
            if (at != glm::vec3(0.0f))
            {
                const glm::vec4 origin = matrices[1] * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
                EXPECT_NEAR(origin.x, 0.0f, 1e-5f);
                EXPECT_NEAR(origin.y, 0.0f, 1e-5f);
                // The view looks down its negative z axis, so for the light at (0, 5, 0) the
                // origin lies at z = -5.
                EXPECT_NEAR(origin.z, -glm::length(at), 1e-4f);
            }
        }
    }
}
