#include "ZeEntity.hpp"

#include "VirtualTextureZeponent.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

using namespace Zetorvin;

namespace
{

// A material handle that only needs to be told apart and counted: the entity never looks inside.
std::shared_ptr<ZeMaterial> StandIn(const std::shared_ptr<int>& owner)
{
    // The aliasing constructor shares ownership of the int while pointing at it under another
    // type. The pointer may be compared but never dereferenced, and the last release deletes an
    // int, not a ZeMaterial. Two handles from one owner compare equal, and owner.use_count()
    // counts the handles as well as the owner itself.
    return std::shared_ptr<ZeMaterial>(owner, reinterpret_cast<ZeMaterial*>(owner.get()));
}

void ExpectMatrixNear(const glm::mat4& actual, const glm::mat4& expected)
{
    // glm indexes the column first, then the row.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], 1e-6f) << "column " << c << " row " << r;
}

} // namespace

TEST(TransformMatrix, TranslationRotationsAndScaleAgainstHandWorkedMatrices)
{
    // A default transform has to give the identity, so its scale must start at one and not zero.
    ExpectMatrixNear(ZeEntity::TransformMatrix(Transform{}), glm::mat4(1.0f));

    Transform placed;
    placed.translation = {1, 2, 3};
    placed.scale = {2, 3, 4};
    ExpectMatrixNear(ZeEntity::TransformMatrix(placed),
                     glm::mat4(glm::vec4(2, 0, 0, 0), glm::vec4(0, 3, 0, 0), glm::vec4(0, 0, 4, 0),
                               glm::vec4(1, 2, 3, 1)));

    // A quarter turn about each axis alone, right-handed.
    const float q = glm::half_pi<float>();
    struct Case
    {
        glm::vec3 rotation;
        glm::mat4 expected;
    };
    // Every vec4 is a column, the image of one axis. In the first case Y goes to +Z and Z goes to
    // -Y.
    const Case turns[] = {
        {{q, 0, 0},
         glm::mat4(glm::vec4(1, 0, 0, 0), glm::vec4(0, 0, 1, 0), glm::vec4(0, -1, 0, 0),
                   glm::vec4(0, 0, 0, 1))},
        {{0, q, 0},
         glm::mat4(glm::vec4(0, 0, -1, 0), glm::vec4(0, 1, 0, 0), glm::vec4(1, 0, 0, 0),
                   glm::vec4(0, 0, 0, 1))},
        {{0, 0, q},
         glm::mat4(glm::vec4(0, 1, 0, 0), glm::vec4(-1, 0, 0, 0), glm::vec4(0, 0, 1, 0),
                   glm::vec4(0, 0, 0, 1))},
    };
    for (const Case& turn : turns)
    {
        Transform t;
        t.rotation = turn.rotation;
        ExpectMatrixNear(ZeEntity::TransformMatrix(t), turn.expected);
    }

    // T * Rx * Ry * Rz * S on a point: scale first, then Z, Y, X, then the translation.
    Transform all;
    all.translation = {10, 20, 30};
    all.rotation = {q, q, 0};
    const glm::vec4 p = ZeEntity::TransformMatrix(all) * glm::vec4(0, 0, 1, 1);
    EXPECT_NEAR(p.x, 11.0f, 1e-6f); // (0, 0, 1) -> Y turn -> (1, 0, 0) -> X turn -> (1, 0, 0)
    EXPECT_NEAR(p.y, 20.0f, 1e-6f);
    EXPECT_NEAR(p.z, 30.0f, 1e-6f);

    Transform scaledThenTurned;
    scaledThenTurned.rotation = {0, 0, q};
    scaledThenTurned.scale = {2, 1, 1};
    // Scaling first takes (1, 0, 0) to (2, 0, 0), and the Z turn takes that to (0, 2, 0). In the
    // opposite order the result would be (0, 1, 0), because the scale on x would find nothing to
    // stretch.
    const glm::vec4 s = ZeEntity::TransformMatrix(scaledThenTurned) * glm::vec4(1, 0, 0, 1);
    EXPECT_NEAR(s.x, 0.0f, 1e-6f);
    EXPECT_NEAR(s.y, 2.0f, 1e-6f);
}

TEST(TransformMatrix, StoredMatrixReplacesTheFieldsEvenWhenNeverWritten)
{
    Transform t;
    t.translation = {1, 2, 3};
    t.useMatrix = true;
    // The translation set above is ignored as soon as useMatrix is on, and an unwritten matrix is
    // all zeros, not the identity.
    EXPECT_EQ(ZeEntity::TransformMatrix(t), glm::mat4(0.0f));
    t.matrix = glm::mat4(2.0f);
    EXPECT_EQ(ZeEntity::TransformMatrix(t), glm::mat4(2.0f));
}

TEST(Entity, MaterialsGoToTheirSubMeshAndTheFirstStoredStays)
{
    auto first = std::make_shared<int>(1), second = std::make_shared<int>(2),
         third = std::make_shared<int>(3);
    // The position in the list becomes the sub-mesh index.
    ZeEntity entity("model.obj::A", nullptr, {StandIn(first), StandIn(second)});
    EXPECT_EQ(entity.model, nullptr);
    ASSERT_EQ(entity.materials.size(), 2u);
    EXPECT_EQ(entity.GetComponent(0), StandIn(first));
    EXPECT_EQ(entity.GetComponent(1), StandIn(second));
    // An index without a material gives null instead of throwing.
    EXPECT_EQ(entity.GetComponent(2), nullptr);

    entity.AddComponent(StandIn(third), 0);
    EXPECT_EQ(entity.GetComponent(0), StandIn(first));
    // The handle passed in was a temporary, so a count of 1 means that only the local owner is
    // left.
    EXPECT_EQ(third.use_count(), 1) << "the refused material is released at once";
    // Indices may leave gaps: 5 is accepted while 2 to 4 stay free.
    entity.AddComponent(StandIn(third), 5);
    EXPECT_EQ(entity.GetComponent(5), StandIn(third));

    ZeEntity bare("bare", nullptr, {});
    EXPECT_TRUE(bare.materials.empty());
}

TEST(Entity, AnEmptyMaterialLeavesItsIndexFreeForARealOne)
{
    auto real = std::make_shared<int>(1), later = std::make_shared<int>(2);
    // The model constructor with an empty entry: sub-mesh 1 stays free.
    ZeEntity entity("model.obj::A", nullptr, {StandIn(real), nullptr});
    EXPECT_EQ(entity.materials.count(1), 0u);
    entity.AddComponent(nullptr, 0);
    EXPECT_EQ(entity.GetComponent(0), StandIn(real)) << "an empty material replaces nothing";
    // If this null were stored, index 2 would count as taken and the real material on the next
    // line would be refused by the rule that the first one stays.
    entity.AddComponent(nullptr, 2);
    entity.AddComponent(StandIn(later), 2);
    entity.AddComponent(StandIn(later), 1);
    EXPECT_EQ(entity.GetComponent(2), StandIn(later));
    EXPECT_EQ(entity.GetComponent(1), StandIn(later));
    EXPECT_EQ(entity.materials.size(), 3u);
}

TEST(Entity, MovingKeepsColourTransformAndIdAndEmptiesTheRest)
{
    auto material = std::make_shared<int>(1);
    // Starts from an entity that already has a virtual texture; lights and a material are added
    // below, so that the move has several kinds of owned parts to carry over.
    ZeEntity source = ZeEntity::CreateRvtManager();
    source.color = {0.5f, 0.25f, 1.0f, 1.0f};
    source.transform.translation = {4, 5, 6};
    source.pointLight = std::make_unique<PointLight>();
    source.shadowLight = std::make_unique<ShadowLight>();
    source.AddComponent(StandIn(material), 0);
    const uint32_t id = source.id;

    ZeEntity moved(std::move(source));
    EXPECT_EQ(moved.id, id);
    EXPECT_EQ(moved.name, "RvtManager");
    EXPECT_NE(moved.virtualTexture, nullptr);
    EXPECT_NE(moved.pointLight, nullptr);
    EXPECT_NE(moved.shadowLight, nullptr);
    EXPECT_EQ(moved.GetComponent(0), StandIn(material));
    // The moved-from entity keeps colour, placement and id, and nothing else.
    EXPECT_EQ(source.id, id);
    EXPECT_EQ(source.color, glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(source.transform.translation, glm::vec3(4, 5, 6));
    EXPECT_TRUE(source.name.empty());
    EXPECT_TRUE(source.materials.empty());
    EXPECT_EQ(source.virtualTexture, nullptr);
    EXPECT_EQ(source.pointLight, nullptr);
    EXPECT_EQ(source.shadowLight, nullptr);
    EXPECT_EQ(source.model, nullptr);

    // Move assignment releases what the target held.
    auto older = std::make_shared<int>(2);
    // The id 900 differs from the source's, so the check below proves that assignment overwrites
    // the target's own id.
    ZeEntity target(900, "target");
    target.AddComponent(StandIn(older), 0);
    target = std::move(moved);
    EXPECT_EQ(older.use_count(), 1);
    EXPECT_EQ(target.id, id);
    EXPECT_EQ(target.name, "RvtManager");
    EXPECT_TRUE(moved.name.empty());

    // Render lists take entities by move and keep their ids.
    RenderList list;
    // std::move is only a cast, so target.id can still be read in the same call, and the id
    // outlives the move anyway.
    list.emplace(target.id, std::move(target));
    EXPECT_EQ(list.at(id).name, "RvtManager");
    // One count is the local owner, the other the entity in the list; clearing the list drops the
    // second.
    EXPECT_EQ(material.use_count(), 2);
    list.clear();
    EXPECT_EQ(material.use_count(), 1);
}

TEST(EntityIds, EveryCreationPathTakesTheNextIdExceptTheGivenIdConstructor)
{
    // Asking for an id uses it up, so the next entity gets start + 1.
    const uint32_t start = ZeEntity::NextId();
    ZeEntity fromModel("object", nullptr, {});
    EXPECT_EQ(fromModel.id, start + 1);
    ZeEntity rvt = ZeEntity::CreateRvtManager();
    EXPECT_EQ(rvt.id, start + 2);
    EXPECT_EQ(rvt.name, "RvtManager");
    EXPECT_NE(rvt.virtualTexture, nullptr);
    EXPECT_EQ(rvt.model, nullptr);
    EXPECT_TRUE(rvt.materials.empty());
    EXPECT_EQ(rvt.color, glm::vec4(1.0f));

    // A given id leaves the counter alone: the next id taken is start + 3, straight after the two
    // entities above.
    ZeEntity given(12345, "N/A");
    EXPECT_EQ(given.id, 12345u);
    EXPECT_EQ(given.name, "N/A");
    // The camera and logo take their id themselves, then build with it.
    const uint32_t taken = ZeEntity::NextId();
    EXPECT_EQ(taken, start + 3);
    ZeEntity camera(taken, "N/A");
    ZeEntity next("after", nullptr, {});
    // The camera was built with an id already taken, so it used no further one.
    EXPECT_EQ(next.id, start + 4);
}
