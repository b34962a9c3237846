/*
 * Loads texture lists through a scene and checks what ends up in its name-keyed registry and in
 * the bindings made from it. LoadTextures works in list order, keeps the first texture under a
 * name and throws at a file it cannot load, leaving the earlier entries in place.
 * GetTextureBinding looks a texture up by its exact name and throws when there is none. The
 * fixture holds the scene and the paths of files a test wrote, and clears both away afterwards.
 */
#include "BareScene.hpp"
#include "GpuFixture.hpp"
#include "TestImages.hpp"

#include "AssetCatalogue.hpp"
#include "BaseScene.hpp"

#include <filesystem>

using namespace Zetorvin;
using namespace ZetorvinTest;

using TextureScene = BareScene;

class SceneTextures : public ValidatedTest
{
protected:
    void TearDown() override
    {
        // The scene must go before the base fixture is torn down. Left to the member's own
        // destructor, its textures would be released only after ValidatedTest::TearDown had run.
        scene.reset();
        for (const std::string& path : written)
            std::filesystem::remove(path);
        ValidatedTest::TearDown();
    }
    std::unique_ptr<TextureScene> scene = std::make_unique<TextureScene>();
    std::vector<std::string> written;
};

TEST_F(SceneTextures, ApplicationListLoadsTheGeneratedTexturesUnderTheirNames)
{
    scene->LoadTextures(AssetCatalogue::appTextureLoadList);
    ASSERT_EQ(scene->textureRegistry.size(), 4u);
    for (const char* name :
         {"Hologram_Pattern.tga", "ZetorvinLogo.tga", "Heightmap_H.tga", "Hologram_BC.tga"})
    {
        ASSERT_TRUE(scene->textureRegistry.contains(name)) << name;
        const ZeTexture& texture = *scene->textureRegistry.at(name);
        EXPECT_EQ(texture.details.path, std::string("Resources/Textures/") + name);
        EXPECT_EQ(texture.details.info.name, name);
        EXPECT_GE(texture.details.width, 64u) << name;
    }
    EXPECT_EQ(scene->textureRegistry.at("Heightmap_H.tga")->details.channels, 1u) << "a grey height map";
    EXPECT_EQ(scene->textureRegistry.at("ZetorvinLogo.tga")->details.channels, 4u) << "the logo has alpha";

    const auto binding = scene->GetTextureBinding("ZetorvinLogo.tga", VK_SHADER_STAGE_FRAGMENT_BIT);
    const ZeTexture& logo = *scene->textureRegistry.at("ZetorvinLogo.tga");
    EXPECT_EQ(binding->descriptorType, static_cast<uint32_t>(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER));
    EXPECT_EQ(binding->stageFlags, static_cast<uint32_t>(VK_SHADER_STAGE_FRAGMENT_BIT));
    EXPECT_FALSE(binding->dynamic);
    ASSERT_EQ(binding->infos.size(), 1u);
    EXPECT_EQ(binding->infos[0].image.sampler, logo.handles.sampler);
    EXPECT_EQ(binding->infos[0].image.imageView, logo.handles.view);
    EXPECT_EQ(binding->infos[0].image.imageLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
}

TEST_F(SceneTextures, FirstRegistrationWinsAndNamesMatchExactly)
{
    scene->LoadTextures({AssetCatalogue::hologramBc});
    const std::shared_ptr<ZeTexture> first = scene->textureRegistry.at("Hologram_BC.tga");
    // The name is already registered and also appears twice within this list; neither repeat may
    // replace the first texture.
    scene->LoadTextures({AssetCatalogue::hologramBc, AssetCatalogue::hologramBc});
    EXPECT_EQ(scene->textureRegistry.size(), 1u);
    EXPECT_EQ(scene->textureRegistry.at("Hologram_BC.tga"), first);
    // The two owners are the registry and `first`.
    EXPECT_EQ(first.use_count(), 2) << "the later copies were released at once";

    for (const char* absent : {"Hologram_BC", "hologram_bc.tga", "Missing.tga"})
    {
        try
        {
            scene->GetTextureBinding(absent, VK_SHADER_STAGE_FRAGMENT_BIT);
            ADD_FAILURE() << absent << " was found";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "ZETORIVN ERROR::Texture not yet Loaded!!");
        }
    }
}

TEST_F(SceneTextures, CubeEntriesLoadSixFacesAndAMissingFileStopsTheListKeepingWhatCameBefore)
{
    const std::array<std::string, 6> suffixes{"_Right.png",  "_Left.png",  "_Top.png",
                                              "_Bottom.png", "_Front.png", "_Back.png"};
    for (const std::string& suffix : suffixes)
    {
        const std::string path = ResourcePaths::texturesFolder + "ZtSceneSky" + suffix;
        WriteBytes(path, EncodePng(4, 4, 3, Uniform(4, 4, 3, 0x202020u)));
        // Recorded so that TearDown deletes the file even when an assertion ends the test early.
        written.push_back(path);
    }
    // The name is a prefix without an extension: for kind 5 the loader finds the six faces by
    // their suffixes.
    const TextureInfo sky{"ZtSceneSky", 5, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, 0, 0};
    const TextureInfo missing{"ZtNoSuchFile.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0};
    try
    {
        // Entries load in list order, so the third throws after the first two are registered and
        // the fourth is never reached.
        scene->LoadTextures({sky, AssetCatalogue::hologramPattern, missing, AssetCatalogue::hologramBc});
        ADD_FAILURE() << "the missing file was not reported";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(),
                     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/ZtNoSuchFile.tga]");
    }
    EXPECT_EQ(scene->textureRegistry.size(), 2u);
    ASSERT_TRUE(scene->textureRegistry.contains("ZtSceneSky"));
    EXPECT_TRUE(scene->textureRegistry.contains("Hologram_Pattern.tga"));
    EXPECT_FALSE(scene->textureRegistry.contains("Hologram_BC.tga"));
    // Six files stand behind this one texture, and the recorded path is that of the last suffix.
    EXPECT_EQ(scene->textureRegistry.at("ZtSceneSky")->details.path,
              ResourcePaths::texturesFolder + "ZtSceneSky_Back.png");
}
