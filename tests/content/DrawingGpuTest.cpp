// The scene's draw operations on real materials and models, recorded into a stand-in command
// buffer that keeps every command (RecordedCommands.hpp): what each operation binds, pushes and
// draws, and what it leaves out.
#include "BareScene.hpp"
#include "RecordedCommands.hpp"
#include "ValidationLog.hpp"

#include "MaterialCreateInfo.hpp"
#include "ObjectPushConstants.hpp"
#include "PassIds.hpp"
#include "SceneDrawing.hpp"
#include "ZeCamera.hpp"
#include "ZeMaterial.hpp"
#include "ZeModel.hpp"
#include "ZeRenderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace Zetorvin;
using ZetorvinTest::Recorded;
using ZetorvinTest::RecordedCommand;
using ZetorvinTest::RecordedOf;
using ZetorvinTest::RecordingCommandBuffer;

namespace
{
// Reads a recorded push back as an object block. A wrong size is reported but does not stop the
// test, since a fatal assertion cannot be used in a function that returns a value; the smaller of
// the two sizes then keeps the copy inside both buffers.
ObjectPushConstants ObjectBlock(const RecordedCommand& push)
{
    ObjectPushConstants block;
    EXPECT_EQ(push.bytes.size(), sizeof(block));
    std::memcpy(&block, push.bytes.data(), std::min(push.bytes.size(), sizeof(block)));
    return block;
}

// A model whose shape i has `vertices[i]` vertices (indexed when `indexed[i]`) and bounds of its
// own: from (-i - 1) to (i + 1) on every axis.
std::shared_ptr<ZeModel> Shapes(ZeDevice& device, const std::vector<uint32_t>& vertices,
                                const std::vector<bool>& indexed)
{
    // `indexed` is read with the same index as `vertices` and without a bounds check, so it must
    // be at least as long.
    ZeModel::Builder builder;
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        auto shape = std::make_shared<ZeModel::Builder::BuildShape>();
        shape->vertices.resize(vertices[i]);
        // The indices simply count up, so an indexed shape has as many indices as vertices and one
        // number identifies its draw. A shape left without indices is expected to use the plain
        // draw.
        if (indexed[i])
            for (uint32_t v = 0; v < vertices[i]; ++v)
                shape->indices.push_back(v);
        // Shape 0 gets bounds of 1, shape 2 bounds of 3, so a pushed block tells which shape its
        // bounds came from.
        const float extent = static_cast<float>(i + 1);
        shape->min = glm::vec3(-extent);
        shape->max = glm::vec3(extent);
        builder.shapes.push_back(shape);
    }
    return std::make_shared<ZeModel>(device, builder);
}

// Gives each test a fresh scene and an empty command record. Tests tell materials apart by their
// pipeline handles, entities by their colours and shapes by their vertex counts. Materials and
// models made in a test body use the scene's device; as locals they are released before TearDown
// destroys the scene.
class Drawing : public ZetorvinTest::ValidatedTest
{
protected:
    // The record is cleared last, so commands left by an earlier test or recorded while the scene
    // is built do not count towards the expectations.
    void SetUp() override
    {
        ValidatedTest::SetUp();
        scene = std::make_unique<ZetorvinTest::BareScene>();
        frame.frameIndex = 0;
        frame.imageIndex = 0;
        ZetorvinTest::ClearRecordedCommands();
    }
    // Undoes SetUp in reverse: the scene goes while the base class is still set up.
    void TearDown() override
    {
        scene.reset();
        ValidatedTest::TearDown();
    }

    // A full-screen material on the UI pass (its shaders need no vertex input or bindings).
    std::shared_ptr<ZeMaterial> Material(bool pushConstants = true,
                                         uint32_t stages = VK_SHADER_STAGE_FRAGMENT_BIT)
    {
        // `stages` is the mask that the recorded pushes are expected to carry. Two calls with the
        // same arguments give separate materials with equal settings, which the binding tests
        // depend on.
        MaterialCreateInfo info(scene->renderer.GetRenderPassHandle(UIPass), 0, 5, stages, VK_CULL_MODE_NONE);
        info.AddVertexShader("PostProcess");
        info.AddFragmentShader("UiStandIn");
        info.depthTest = false;
        info.hasPushConstants = pushConstants;
        return ZeMaterial::Create(scene->device, std::move(info));
    }

    // Lists the bound pipelines in recorded order and keeps repeats, so a needless second bind
    // shows up as an extra element.
    std::vector<VkPipeline> BoundPipelines() const
    {
        std::vector<VkPipeline> bound;
        for (const RecordedCommand& command : RecordedOf(Recorded::BindPipeline))
            bound.push_back(command.pipeline);
        return bound;
    }

    // The colours of the pushed object blocks, in the order they were recorded.
    static std::vector<glm::vec4> PushedColours()
    {
        // Expects each recorded push to be an object block; one of another size fails inside
        // ObjectBlock.
        std::vector<glm::vec4> colours;
        for (const RecordedCommand& push : RecordedOf(Recorded::PushConstants))
            colours.push_back(ObjectBlock(push).color);
        return colours;
    }

    // Adds an entity to `list` and returns its id.
    static uint32_t Add(RenderList& list, const char* name, std::shared_ptr<ZeModel> model,
                        std::vector<std::shared_ptr<ZeMaterial>> materials, glm::vec3 at, glm::vec4 color)
    {
        ZeEntity entity(name, std::move(model), std::move(materials));
        entity.transform.translation = at;
        entity.color = color;
        // The id is given out by the constructor and has to be read before the entity is moved
        // into the list.
        const uint32_t id = entity.id;
        list.emplace(id, std::move(entity));
        return id;
    }

    std::unique_ptr<ZetorvinTest::BareScene> scene;
    // Its camera is set only by the test that sorts by distance, and then points to a local of
    // that test's body.
    FrameInfo frame;
};

// The shapes' own bounds would be 1, 2 and 3, yet each push must carry those of shape 0. With
// nullptr as the second argument the entity's own materials are the ones bound.
TEST_F(Drawing, ObjectOfThreeShapesPushesAndDrawsEachWithShapeZerosBounds)
{
    const auto a = Material(), b = Material();
    ZeEntity entity("ThreeShapes", Shapes(scene->device, {3, 6, 9}, {true, false, true}), {a, a, b});
    entity.color = glm::vec4(0.1f, 0.2f, 0.3f, 0.4f);
    DrawObject(entity, nullptr, frame, RecordingCommandBuffer(), VK_PIPELINE_BIND_POINT_GRAPHICS);

    // Shapes 0 and 1 share a material, bound once; shape 2 binds its own.
    EXPECT_EQ(BoundPipelines(), (std::vector<VkPipeline>{a->pipeline->pipeline, b->pipeline->pipeline}));
    const std::vector<RecordedCommand> pushes = RecordedOf(Recorded::PushConstants);
    ASSERT_EQ(pushes.size(), 3u) << "one push per shape, also where no material was bound";
    for (const RecordedCommand& push : pushes)
    {
        const ObjectPushConstants block = ObjectBlock(push);
        EXPECT_EQ(block.boundsMin, glm::vec4(-1.0f, -1.0f, -1.0f, 0.0f));
        EXPECT_EQ(block.boundsMax, glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
        EXPECT_EQ(block.color, entity.color);
        EXPECT_EQ(push.stages, static_cast<VkShaderStageFlags>(VK_SHADER_STAGE_FRAGMENT_BIT));
    }
    EXPECT_EQ(pushes[0].layout, a->pipelineLayout);
    // Shape 1 causes no bind of its own but still pushes, through the layout of the material left
    // bound by shape 0.
    EXPECT_EQ(pushes[1].layout, a->pipelineLayout);
    EXPECT_EQ(pushes[2].layout, b->pipelineLayout);

    // Filtering by kind loses the order between the two lists: `indexed` holds shapes 0 and 2,
    // `plain` holds shape 1.
    const std::vector<RecordedCommand> indexed = RecordedOf(Recorded::DrawIndexed);
    const std::vector<RecordedCommand> plain = RecordedOf(Recorded::Draw);
    ASSERT_EQ(indexed.size(), 2u);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(indexed[0].count, 3u);
    EXPECT_EQ(plain[0].count, 6u);
    EXPECT_EQ(indexed[1].count, 9u);
    for (const RecordedCommand& draw : {indexed[0], indexed[1], plain[0]})
        EXPECT_EQ(draw.instances, 1u);
}

// The constructor fills material slot 0 and AddComponent slot 2, which leaves slot 1 empty. Shape
// 1 must then neither push nor draw, so its count of 6 is missing, and shape 2 needs no new bind
// because it uses the same material as shape 0.
TEST_F(Drawing, ObjectSkipsAShapeWithoutAMaterial)
{
    const auto a = Material();
    ZeEntity entity("Gap", Shapes(scene->device, {3, 6, 9}, {true, true, true}), {a});
    entity.AddComponent(a, 2); // shape 1 holds none
    DrawObject(entity, nullptr, frame, RecordingCommandBuffer(), VK_PIPELINE_BIND_POINT_GRAPHICS);

    EXPECT_EQ(BoundPipelines().size(), 1u);
    EXPECT_EQ(RecordedOf(Recorded::PushConstants).size(), 2u);
    const std::vector<RecordedCommand> draws = RecordedOf(Recorded::DrawIndexed);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].count, 3u);
    EXPECT_EQ(draws[1].count, 9u);
}

// Only the alpha is replaced, and only in the pushed copy: (0.9, 0.8, 0.7, 1.0) is pushed as (0.9,
// 0.8, 0.7, 0.2) while the entity in the list stays as it was.
TEST_F(Drawing, InstancedListDrawsTwentyOfEachModelAtAlphaPointTwo)
{
    const auto shared = Material(), own = Material();
    RenderList list;
    const auto add = [&](const char* name, std::shared_ptr<ZeModel> model,
                         std::shared_ptr<ZeMaterial> material, glm::vec4 color)
    {
        ZeEntity entity(name, std::move(model), {std::move(material)});
        entity.color = color;
        const uint32_t id = entity.id;
        list.emplace(id, std::move(entity));
        return id;
    };
    const uint32_t indexed =
        add("Indexed", Shapes(scene->device, {12}, {true}), shared, {0.9f, 0.8f, 0.7f, 1.0f});
    const uint32_t plain =
        add("Plain", Shapes(scene->device, {7}, {false}), shared, {0.1f, 0.2f, 0.3f, 0.6f});
    // Has a material that no other entity uses, so binding it by mistake would add a second
    // pipeline to the record.
    add("NoModel", nullptr, own, {1.0f, 1.0f, 1.0f, 1.0f});
    DrawInstancedList(
        DrawContext{frame, RecordingCommandBuffer(), VK_PIPELINE_BIND_POINT_GRAPHICS, list, {}});

    EXPECT_EQ(BoundPipelines(), std::vector<VkPipeline>{shared->pipeline->pipeline})
        << "the entity without a model binds nothing; the shared material is bound once";
    const std::vector<RecordedCommand> pushes = RecordedOf(Recorded::PushConstants);
    ASSERT_EQ(pushes.size(), 2u);
    std::vector<glm::vec4> colors;
    for (const RecordedCommand& push : pushes)
        colors.push_back(ObjectBlock(push).color);
    const glm::vec4 indexedColor(0.9f, 0.8f, 0.7f, 0.2f), plainColor(0.1f, 0.2f, 0.3f, 0.2f);
    // Either order is accepted, because the test does not rely on the order in which the list is
    // iterated.
    EXPECT_TRUE((colors == std::vector<glm::vec4>{indexedColor, plainColor}) ||
                (colors == std::vector<glm::vec4>{plainColor, indexedColor}));

    const std::vector<RecordedCommand> indexedDraws = RecordedOf(Recorded::DrawIndexed);
    const std::vector<RecordedCommand> plainDraws = RecordedOf(Recorded::Draw);
    ASSERT_EQ(indexedDraws.size(), 1u);
    ASSERT_EQ(plainDraws.size(), 1u);
    EXPECT_EQ(indexedDraws[0].count, 12u);
    // The 20 copies are instances of one draw; the index count stays that of a single model.
    EXPECT_EQ(indexedDraws[0].instances, 20u);
    EXPECT_EQ(plainDraws[0].count, 7u);
    EXPECT_EQ(plainDraws[0].instances, 20u);
    EXPECT_EQ(list.at(indexed).color.a, 1.0f) << "the entity keeps its own alpha";
    EXPECT_EQ(list.at(plain).color.a, 0.6f);
}

// `last` carries the state between calls: it starts null, so the first call binds, and each bind
// stores the new material in it. The sequence a, a, twin, a therefore gives three binds from four
// calls. What counts is whether it is the same object, not whether the settings are equal.
TEST_F(Drawing, MaterialIsBoundOnlyWhenTheObjectChanges)
{
    const auto a = Material(), twin = Material();
    std::shared_ptr<ZeMaterial> last;
    const auto bind = [&](const std::shared_ptr<ZeMaterial>& wanted)
    {
        return BindMaterialIfChanged(wanted, last, frame, RecordingCommandBuffer(),
                                     VK_PIPELINE_BIND_POINT_GRAPHICS);
    };
    EXPECT_TRUE(bind(a));
    EXPECT_FALSE(bind(a));
    EXPECT_EQ(last, a);
    EXPECT_TRUE(bind(twin)) << "equal settings, another object";
    EXPECT_TRUE(bind(a));
    EXPECT_EQ(last, a);
    EXPECT_EQ(BoundPipelines(), (std::vector<VkPipeline>{a->pipeline->pipeline, twin->pipeline->pipeline,
                                                         a->pipeline->pipeline}));
    EXPECT_EQ(RecordedOf(Recorded::BindDescriptorSets).size(), 0u) << "these materials have no sets";
}

// The entity holds no material, so the layout, the stages and the decision to push must come from
// the material passed in. The second half repeats the call with push constants enabled, which
// shows that the flag caused the empty record.
TEST_F(Drawing, NoPushWhenTheMaterialHasNoPushConstants)
{
    ZeEntity entity("Plain", Shapes(scene->device, {3}, {false}), {});
    PushObjectConstants(entity, Material(false), RecordingCommandBuffer());
    EXPECT_TRUE(ZetorvinTest::RecordedCommands().empty());

    // Vulkan requires a push to name all stages of the range it writes, so both bits have to
    // arrive.
    const auto pushing = Material(true, VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT);
    PushObjectConstants(entity, pushing, RecordingCommandBuffer());
    const std::vector<RecordedCommand> pushes = RecordedOf(Recorded::PushConstants);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].layout, pushing->pipelineLayout);
    EXPECT_EQ(pushes[0].stages,
              static_cast<VkShaderStageFlags>(VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT));
    EXPECT_EQ(pushes[0].bytes.size(), sizeof(ObjectPushConstants));
}

// The sorted pass draws its entities farthest from the camera first (shape 0 each, also those
// without a model), binds a material only where it differs from the one drawn before, and leaves
// out an entity without a material. Equal distances draw in ascending id order.
TEST_F(Drawing, SortedPassDrawsFromTheBackToTheFront)
{
    // Squared distances from the camera at z = 10: NoMaterial 2500, Far 900, TieA and TieB 36,
    // Middle 9, Near 1. NoMaterial is the farthest, so if it were drawn it would come first in the
    // results.
    const auto a = Material(), b = Material();
    ZeCamera camera;
    camera.SetView({0.0f, 0.0f, 10.0f}, {0.0f, 3.1415927f, 0.0f});
    frame.camera = &camera;
    // One distinct colour per entity; the pushed colours then spell out the draw order.
    const glm::vec4 far(0.1f), tieFirst(0.2f), tieSecond(0.3f), middle(0.4f), near(0.5f), none(0.6f);
    RenderList list;
    // Added out of order, so that neither the ids nor the insertion order gives the answer.
    Add(list, "Near", Shapes(scene->device, {3}, {true}), {a}, {0.0f, 0.0f, 9.0f}, near);
    const uint32_t firstTie = Add(list, "TieA", nullptr, {a}, {6.0f, 0.0f, 10.0f}, tieFirst);
    Add(list, "Far", Shapes(scene->device, {9, 12}, {true, true}), {b, a}, {0.0f, 0.0f, -20.0f}, far);
    Add(list, "NoMaterial", Shapes(scene->device, {3}, {false}), {}, {0.0f, 0.0f, -40.0f}, none);
    const uint32_t secondTie = Add(list, "TieB", nullptr, {a}, {0.0f, 6.0f, 10.0f}, tieSecond);
    Add(list, "Middle", Shapes(scene->device, {7}, {false}), {b}, {0.0f, 0.0f, 7.0f}, middle);
    // The expected order of the tie depends on ids rising with creation, so this is checked before
    // anything is drawn.
    ASSERT_LT(firstTie, secondTie);

    DrawSortedPass(DrawContext{frame, RecordingCommandBuffer(), VK_PIPELINE_BIND_POINT_GRAPHICS, list, {}});

    EXPECT_EQ(PushedColours(), (std::vector<glm::vec4>{far, tieFirst, tieSecond, middle, near}));
    // b for the farthest, a for the two at equal distance, b again, then a.
    EXPECT_EQ(BoundPipelines(), (std::vector<VkPipeline>{b->pipeline->pipeline, a->pipeline->pipeline,
                                                         b->pipeline->pipeline, a->pipeline->pipeline}));
    // Walks the whole record instead of filtering by kind, because the order between indexed and
    // plain draws matters here. Far must give 9, its shape 0; a 12 would mean that its shape 1 was
    // drawn too.
    std::vector<std::pair<Recorded, uint32_t>> draws;
    for (const RecordedCommand& command : ZetorvinTest::RecordedCommands())
        if (command.kind == Recorded::Draw || command.kind == Recorded::DrawIndexed)
            draws.emplace_back(command.kind, command.count);
    EXPECT_EQ(draws, (std::vector<std::pair<Recorded, uint32_t>>{{Recorded::DrawIndexed, 9},
                                                                 {Recorded::Draw, 6},
                                                                 {Recorded::Draw, 6},
                                                                 {Recorded::Draw, 7},
                                                                 {Recorded::DrawIndexed, 3}}))
        << "shape 0 of each; six placed vertices for an entity without a model";
}

// A pass drawn with one material binds it once, also for an empty list, and draws shape 0 of
// every entity that has a model with it, whatever materials the entities hold themselves.
TEST_F(Drawing, ListWithOneMaterialBindsItOnceAndDrawsShapeZeroOfEachModel)
{
    // `own` is held by entities but must never be bound; only `pass` may appear in the record.
    const auto pass = Material(), own = Material();
    RenderList list;
    DrawListWithMaterial(
        DrawContext{frame, RecordingCommandBuffer(), VK_PIPELINE_BIND_POINT_GRAPHICS, list, pass});
    EXPECT_EQ(BoundPipelines(), std::vector<VkPipeline>{pass->pipeline->pipeline}) << "an empty list";
    EXPECT_EQ(ZetorvinTest::RecordedCommands().size(), 1u) << "nothing but the bind";

    // Starts the record again, so the bind for the empty list is not counted with the second call.
    ZetorvinTest::ClearRecordedCommands();
    const glm::vec4 three(0.1f), plain(0.2f);
    Add(list, "ThreeShapes", Shapes(scene->device, {3, 6, 9}, {true, false, true}), {own, own, own}, {},
        three);
    Add(list, "NoModel", nullptr, {own}, {}, glm::vec4(0.3f));
    // Holds no material at all and is still drawn, unlike in the sorted pass, since the pass
    // supplies the material.
    Add(list, "Plain", Shapes(scene->device, {5}, {false}), {}, {}, plain);
    DrawListWithMaterial(
        DrawContext{frame, RecordingCommandBuffer(), VK_PIPELINE_BIND_POINT_GRAPHICS, list, pass});

    EXPECT_EQ(BoundPipelines(), std::vector<VkPipeline>{pass->pipeline->pipeline});
    // Compared by count and membership, not by position, so the iteration order of the list does
    // not matter.
    const std::vector<glm::vec4> colours = PushedColours();
    EXPECT_EQ(colours.size(), 2u) << "the entity without a model is left out";
    EXPECT_NE(std::find(colours.begin(), colours.end(), three), colours.end());
    EXPECT_NE(std::find(colours.begin(), colours.end(), plain), colours.end());
    // The layout must belong to the pass material, also for the entity that holds three materials
    // of its own.
    for (const RecordedCommand& push : RecordedOf(Recorded::PushConstants))
        EXPECT_EQ(push.layout, pass->pipelineLayout);
    const std::vector<RecordedCommand> indexed = RecordedOf(Recorded::DrawIndexed);
    const std::vector<RecordedCommand> unindexed = RecordedOf(Recorded::Draw);
    ASSERT_EQ(indexed.size(), 1u) << "shape 0 of the three-shape model only";
    EXPECT_EQ(indexed[0].count, 3u);
    ASSERT_EQ(unindexed.size(), 1u);
    EXPECT_EQ(unindexed[0].count, 5u);
}

} // namespace
