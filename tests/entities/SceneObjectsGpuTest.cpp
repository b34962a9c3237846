/*
 * Tests loading model files into the application's registry and placing objects made from
 * registered models and materials. The fixture writes small OBJ files to the models folder before
 * each test and removes them afterwards. Each test builds a whole ZetorvinApp, which already holds
 * content of its own, so sizes are compared with values read beforehand. Models and materials have
 * to be registered before AddObject can find them by name; the entity it makes then goes into the
 * sorted list under its id.
 */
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
void WriteModel(const std::string& name, const std::string& text)
{
    std::filesystem::create_directories(ResourcePaths::modelsFolder);
    // Opening the stream replaces any earlier content, and the temporary closes at the end of the
    // statement, so the file is complete before a loader reads it.
    std::ofstream(ResourcePaths::modelsFolder + name) << text;
}
} // namespace

class SceneObjects : public ZetorvinTest::ValidatedTest
{
protected:
    void SetUp() override
    {
        ZetorvinTest::ValidatedTest::SetUp();
        // Model files in the models folder of the run folder (the working directory), named after
        // the test so that tests running side by side never share one.
        const std::string stem =
            std::string("zt_") + testing::UnitTest::GetInstance()->current_test_info()->name();
        oneShape = stem + "_one.obj";
        twoShapes = stem + "_two.obj";
        WriteModel(oneShape, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        // Both objects use the same three vertices; the two "o" lines are what make two shapes,
        // the second with its triangle wound the other way.
        WriteModel(twoShapes, "v 0 0 0\nv 1 0 0\nv 0 1 0\no a\nf 1 2 3\no b\nf 3 2 1\n");
    }
    void TearDown() override
    {
        // The files go before the base class tears down, the reverse of the order in SetUp.
        std::filesystem::remove(ResourcePaths::modelsFolder + oneShape);
        std::filesystem::remove(ResourcePaths::modelsFolder + twoShapes);
        ZetorvinTest::ValidatedTest::TearDown();
    }

    // Kept as members because the load lists hold references to these strings, not copies.
    std::string oneShape, twoShapes;

    // Needs a built application, since the render pass and the device both come from it.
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
    // The application has loaded its own model already.
    const size_t loadedByTheApp = app.modelRegistry.size();
    const ModelLoadList models = {std::cref(oneShape), std::cref(twoShapes)};
    app.LoadModels(models);
    ASSERT_EQ(app.modelRegistry.size(), loadedByTheApp + 2);
    // Holding the pointer keeps the first model alive, so the comparison after the second load
    // cannot be fooled by a reused address.
    const std::shared_ptr<ZeModel> first = app.GetModel(oneShape);
    EXPECT_EQ(first->shapes.size(), 1u);
    EXPECT_EQ(app.GetModel(twoShapes)->shapes.size(), 2u);

    // Loading the name again keeps the registered model and releases the new one at once.
    WriteModel(oneShape, "v 0 0 0\nv 1 0 0\nv 0 1 0\no a\nf 1 2 3\no b\nf 1 2 3\n");
    app.LoadModels({std::cref(oneShape)});
    EXPECT_EQ(app.GetModel(oneShape), first);
    // The two owners are the registry and the local pointer; a third would mean something else
    // still holds the model.
    EXPECT_EQ(first.use_count(), 2);

    // A file that cannot be read fails with the reader's text and keeps what was registered.
    const std::string missing = "zt_scene_test_missing.obj";
    ZetorvinTest::ExpectThrowMessage(
        [&] { app.LoadModels({std::cref(missing)}); },
        "ZETORIVN ERROR:: Cannot open file [Resources/Models/zt_scene_test_missing.obj]\n");
    EXPECT_EQ(app.modelRegistry.size(), loadedByTheApp + 2);
}

TEST_F(SceneObjects, AddObjectNamesPlacesAndCountsItsMaterials)
{
    ZetorvinApp app;
    app.LoadModels({std::cref(oneShape), std::cref(twoShapes)});
    app.materialRegistry.try_emplace("Glass", MakeMaterial(app));
    app.materialRegistry.try_emplace("Metal", MakeMaterial(app));
    const auto sortedBefore = app.sortedList.size();

    // The four refused calls each break one requirement: no material name, two names for one
    // shape, a model not loaded, and a material not registered.
    ZetorvinTest::ExpectThrowMessage([&] { app.AddObject(Transform{}, oneShape, {}); },
                                     "ZETORIVN ERROR::AddObject needs at least one Material name!");
    ZetorvinTest::ExpectThrowMessage(
        [&] {
            app.AddObject(Transform{}, oneShape, {"Glass", "Metal"});
        },
        ("ZETORIVN ERROR::Submesh and Material Count doesnt match! [Resources/Models/" + oneShape + "]")
            .c_str());
    ZetorvinTest::ExpectThrowMessage([&] { app.AddObject(Transform{}, "nothing.obj", {"Glass"}); },
                                     "ZETORIVN ERROR::Model not yet Loaded!!");
    ZetorvinTest::ExpectThrowMessage(
        [&] {
            // Only the second name is unknown, so the call has to fail even after a valid first
            // one.
            app.AddObject(Transform{}, twoShapes, {"Glass", "Wood"});
        },
        "ZETORIVN ERROR::Material not yet Loaded!!");
    // None of the refused calls may leave an entity behind.
    EXPECT_EQ(app.sortedList.size(), sortedBefore);

    Transform placement;
    placement.translation = {1, 2, 3};
    placement.rotation = {0.5f, 0, 0};
    placement.scale = {2, 2, 2};
    // Calling NextId uses up an id itself, so the object gets the one after it. It is read after
    // the refused calls, so the check holds whether or not they used ids.
    const uint32_t expectedId = ZeEntity::NextId() + 1;
    const uint32_t id = app.AddObject(placement, twoShapes, {"Metal", "Glass"});
    EXPECT_EQ(id, expectedId);
    // Stops the test if the entry is missing, before at() would throw.
    ASSERT_EQ(app.sortedList.count(id), 1u);
    const ZeEntity& entity = app.sortedList.at(id);
    EXPECT_EQ(entity.id, id);
    // The name joins the model file and the first material given, here Metal and not Glass.
    EXPECT_EQ(entity.name, twoShapes + "::Metal");
    EXPECT_EQ(entity.model, app.GetModel(twoShapes));
    // Materials follow the order of the names: the first goes to shape 0, the second to shape 1.
    EXPECT_EQ(entity.GetComponent(0), app.GetMaterial("Metal"));
    EXPECT_EQ(entity.GetComponent(1), app.GetMaterial("Glass"));
    EXPECT_EQ(entity.transform.translation, placement.translation);
    EXPECT_EQ(entity.transform.rotation, placement.rotation);
    EXPECT_EQ(entity.transform.scale, placement.scale);
    // The next object takes the next id.
    EXPECT_EQ(app.AddObject(Transform{}, oneShape, {"Glass"}), id + 1);
    EXPECT_EQ(app.sortedList.size(), sortedBefore + 2);
}
