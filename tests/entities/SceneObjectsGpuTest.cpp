#include "ExpectThrowMessage.hpp"
#include "ValidationLog.hpp"

#include "MaterialCreateInfo.hpp"
#include "PassIds.hpp"
#include "ZeMaterial.hpp"
#include "ZeModel.hpp"
#include "ZetorvinApp.hpp"

#include <filesystem>
#include <fstream>

using namespace Zetorvin;

namespace
{
// Model files of the test, in the models folder of the run folder (the working directory).
const std::string kOneShape = "zt_scene_test_one.obj";
const std::string kTwoShapes = "zt_scene_test_two.obj";

void WriteModel(const std::string& name, const std::string& text)
{
    std::filesystem::create_directories(ResourcePaths::modelsFolder);
    std::ofstream(ResourcePaths::modelsFolder + name) << text;
}
} // namespace

class SceneObjects : public ZetorvinTest::ValidatedTest
{
protected:
    void SetUp() override
    {
        ZetorvinTest::ValidatedTest::SetUp();
        WriteModel(kOneShape, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        WriteModel(kTwoShapes, "v 0 0 0\nv 1 0 0\nv 0 1 0\no a\nf 1 2 3\no b\nf 3 2 1\n");
    }
    void TearDown() override
    {
        std::filesystem::remove(ResourcePaths::modelsFolder + kOneShape);
        std::filesystem::remove(ResourcePaths::modelsFolder + kTwoShapes);
        ZetorvinTest::ValidatedTest::TearDown();
    }

    static std::shared_ptr<ZeMaterial> MakeMaterial(ZetorvinApp& app)
    {
        MaterialCreateInfo info(app.renderer.GetRenderPassHandle(SortedPass), 2, 0,
                                VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT, VK_CULL_MODE_NONE);
        info.AddVertexShader("MaterialModel");
        info.AddFragmentShader("MaterialSquare");
        return ZeMaterial::Create(app.device, std::move(info));
    }
};

TEST_F(SceneObjects, LoadModelsRegistersByFileNameAndTheFirstRegistrationWins)
{
    ZetorvinApp app;
    const ModelLoadList models = {std::cref(kOneShape), std::cref(kTwoShapes)};
    app.LoadModels(models);
    ASSERT_EQ(app.modelRegistry.size(), 2u);
    const std::shared_ptr<ZeModel> first = app.GetModel(kOneShape);
    EXPECT_EQ(first->shapes.size(), 1u);
    EXPECT_EQ(app.GetModel(kTwoShapes)->shapes.size(), 2u);

    // Loading the name again keeps the registered model and releases the new one at once.
    WriteModel(kOneShape, "v 0 0 0\nv 1 0 0\nv 0 1 0\no a\nf 1 2 3\no b\nf 1 2 3\n");
    app.LoadModels({std::cref(kOneShape)});
    EXPECT_EQ(app.GetModel(kOneShape), first);
    EXPECT_EQ(first.use_count(), 2);

    // A file that cannot be read fails with the reader's text and keeps what was registered.
    const std::string missing = "zt_scene_test_missing.obj";
    ZetorvinTest::ExpectThrowMessage([&] { app.LoadModels({std::cref(missing)}); },
                                     "ZETORIVN ERROR:: Cannot open file [Resources/Models/zt_scene_test_missing.obj]\n");
    EXPECT_EQ(app.modelRegistry.size(), 2u);
}

TEST_F(SceneObjects, AddObjectNamesPlacesAndCountsItsMaterials)
{
    ZetorvinApp app;
    app.LoadModels({std::cref(kOneShape), std::cref(kTwoShapes)});
    app.materialRegistry.try_emplace("Glass", MakeMaterial(app));
    app.materialRegistry.try_emplace("Metal", MakeMaterial(app));
    const auto sortedBefore = app.sortedList.size();

    ZetorvinTest::ExpectThrowMessage([&] { app.AddObject(Transform{}, kOneShape, {}); },
                                     "ZETORIVN ERROR::AddObject needs at least one Material name!");
    ZetorvinTest::ExpectThrowMessage([&] { app.AddObject(Transform{}, kOneShape, {"Glass", "Metal"}); },
                                     "ZETORIVN ERROR::Submesh and Material Count doesnt match!");
    ZetorvinTest::ExpectThrowMessage([&] { app.AddObject(Transform{}, "nothing.obj", {"Glass"}); },
                                     "ZETORIVN ERROR::Model not yet Loaded!!");
    ZetorvinTest::ExpectThrowMessage([&] { app.AddObject(Transform{}, kTwoShapes, {"Glass", "Wood"}); },
                                     "ZETORIVN ERROR::Material not yet Loaded!!");
    EXPECT_EQ(app.sortedList.size(), sortedBefore);

    Transform placement;
    placement.translation = {1, 2, 3};
    placement.rotation = {0.5f, 0, 0};
    placement.scale = {2, 2, 2};
    const uint32_t expectedId = ZeEntity::NextId() + 1;
    const uint32_t id = app.AddObject(placement, kTwoShapes, {"Metal", "Glass"});
    EXPECT_EQ(id, expectedId);
    ASSERT_EQ(app.sortedList.count(id), 1u);
    const ZeEntity& entity = app.sortedList.at(id);
    EXPECT_EQ(entity.id, id);
    EXPECT_EQ(entity.name, kTwoShapes + "::Metal");
    EXPECT_EQ(entity.model, app.GetModel(kTwoShapes));
    EXPECT_EQ(entity.GetComponent(0), app.GetMaterial("Metal"));
    EXPECT_EQ(entity.GetComponent(1), app.GetMaterial("Glass"));
    EXPECT_EQ(entity.transform.translation, placement.translation);
    EXPECT_EQ(entity.transform.rotation, placement.rotation);
    EXPECT_EQ(entity.transform.scale, placement.scale);
    // The next object takes the next id.
    EXPECT_EQ(app.AddObject(Transform{}, kOneShape, {"Glass"}), id + 1);
    EXPECT_EQ(app.sortedList.size(), sortedBefore + 2);
}
