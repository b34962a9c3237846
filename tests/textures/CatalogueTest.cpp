#include "AssetCatalogue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <vulkan/vulkan.h>

using namespace Zetorvin;

TEST(ResourcePathsTable, FoldersAndSuffixesJoinWithoutSeparators)
{
    EXPECT_EQ(ResourcePaths::modelsFolder, "Resources/Models/");
    EXPECT_EQ(ResourcePaths::shaderFolder, "Resources/Shaders/Compiled/");
    EXPECT_EQ(ResourcePaths::texturesFolder, "Resources/Textures/");
    EXPECT_EQ(ResourcePaths::fontsFolder, "Resources/Fonts/");
    EXPECT_EQ(ResourcePaths::levelDataFolder, "Resources/LevelData/");
    EXPECT_EQ(ResourcePaths::vertexSuffix, ".vert.spv");
    EXPECT_EQ(ResourcePaths::fragmentSuffix, ".frag.spv");
    EXPECT_EQ(ResourcePaths::computeSuffix, ".comp.spv");
    EXPECT_FALSE(ResourcePaths::workingDirectory.empty());
    EXPECT_EQ(ResourcePaths::shaderFolder + AssetCatalogue::shaders[2] + ResourcePaths::fragmentSuffix,
              "Resources/Shaders/Compiled/PostProcess.frag.spv");
    EXPECT_EQ(ResourcePaths::texturesFolder + AssetCatalogue::skyBox.name + "_Right.png",
              "Resources/Textures/SkyBox_Right.png");
    EXPECT_EQ(ResourcePaths::modelsFolder + AssetCatalogue::models[18],
              "Resources/Models/volumetric_hologram_demo.obj");
}

TEST(TextureTable, ThirtySevenEntriesWithTheirStoredValues)
{
    const auto& t = AssetCatalogue::textures;
    ASSERT_EQ(t.size(), 37u);
    std::set<std::string> names;
    for (const TextureInfo& entry : t)
        names.insert(entry.name);
    EXPECT_EQ(names.size(), 37u) << "names are unique registry keys";

    auto same = [](const TextureInfo& a, const TextureInfo& b)
    {
        return a.name == b.name && a.kind == b.kind && a.filter == b.filter &&
               a.addressMode == b.addressMode && a.format == b.format && a.generateMips == b.generateMips;
    };
    const uint32_t linear = VK_FILTER_LINEAR, nearest = VK_FILTER_NEAREST;
    const uint32_t repeat = VK_SAMPLER_ADDRESS_MODE_REPEAT, border = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    struct Spot
    {
        size_t index;
        TextureInfo expected;
    };
    for (const Spot& spot :
         {Spot{0, {"Checker_BC.tga", 0, linear, repeat, 0, 0}},
          Spot{7, {"Hologram_Pattern.tga", 4, nearest, repeat, 0, 0}},
          Spot{9, {"Noise_D.tga", 4, linear, repeat, 0, 0}},
          Spot{10, {"Heightmap_H.tga", 4, linear, border, 0, 0}},
          Spot{12, {"Grass_BC.tga", 0, linear, repeat, 43, 1}},
          Spot{14, {"Cobblestone_BC.tga", 0, linear, repeat, 43, 1}},
          Spot{19, {"Hologram_BC.tga", 0, linear, repeat, 0, 0}},
          Spot{20, {"TestAlpha_BC.tga", 0, nearest, repeat, 0, 0}},
          Spot{25, {"Bark_N.tga", 0, linear, repeat, 0, 0}}, Spot{29, {"SkyBox", 5, linear, border, 0, 0}},
          Spot{30, {"Yokohama", 5, linear, border, 0, 0}},
          Spot{31, {"ZetorvinLogo.tga", 0, linear, repeat, 0, 0}},
          Spot{32, {"Main", 7, linear, border, 43, 0}}, Spot{33, {"Shadow", 2, nearest, border, 124, 0}},
          Spot{34, {"DepthBuffer", 2, nearest, border, 126, 0}},
          Spot{35, {"PostProcess", 8, nearest, border, 43, 0}},
          Spot{36, {"Visibility", 7, nearest, border, 37, 0}}})
        EXPECT_TRUE(same(t[spot.index], spot.expected)) << "#" << spot.index + 1 << " " << t[spot.index].name;

    // Only the three terrain colour maps ask for mips; only cube maps have kind 5 and no extension.
    for (const TextureInfo& entry : t)
    {
        const bool terrain =
            entry.name == "Grass_BC.tga" || entry.name == "Dirt_BC.tga" || entry.name == "Cobblestone_BC.tga";
        EXPECT_EQ(entry.generateMips, terrain ? 1 : 0) << entry.name;
        const bool renderTarget = entry.kind == 2 || entry.kind == 7 || entry.kind == 8;
        const bool hasExtension = entry.name.ends_with(".tga");
        EXPECT_EQ(hasExtension, !renderTarget && entry.kind != 5) << entry.name;
        EXPECT_LE(entry.kind, 8u);
        EXPECT_NE(entry.kind, 6u) << "no entry uses kind 6";
    }
}

TEST(TextureTable, BarkNormalMapIsTheOneKindZeroNormalMap)
{
    std::vector<std::string> normalMaps, kindZero;
    for (const TextureInfo& entry : AssetCatalogue::textures)
        if (entry.name.ends_with("_N.tga"))
        {
            normalMaps.push_back(entry.name);
            if (entry.kind != 3)
                kindZero.push_back(entry.name);
        }
    EXPECT_EQ(normalMaps.size(), 8u);
    EXPECT_EQ(kindZero, std::vector<std::string>{"Bark_N.tga"});
    EXPECT_EQ(AssetCatalogue::barkN.kind, 0u);
    EXPECT_EQ(AssetCatalogue::barkN.format, 0u) << "built with kind 0's default format";
}

TEST(TextureTable, NamedEntriesReferToTheTable)
{
    EXPECT_EQ(&AssetCatalogue::checkerBc, &AssetCatalogue::textures[0]);
    EXPECT_EQ(&AssetCatalogue::barkN, &AssetCatalogue::textures[25]);
    EXPECT_EQ(&AssetCatalogue::zetorvinLogo, &AssetCatalogue::textures[31]);
    EXPECT_EQ(&AssetCatalogue::visibilityTarget, &AssetCatalogue::textures[36]);
    EXPECT_EQ(AssetCatalogue::mainTarget.name, "Main");
    EXPECT_EQ(AssetCatalogue::shadowTarget.name, "Shadow");
    EXPECT_EQ(AssetCatalogue::depthBufferTarget.name, "DepthBuffer");
    EXPECT_EQ(AssetCatalogue::postProcessTarget.name, "PostProcess");
}

TEST(LoadLists, ReferToCatalogueEntriesInOrderAndNameNoRenderTarget)
{
    const TextureLoadList& app = AssetCatalogue::appTextureLoadList;
    ASSERT_EQ(app.size(), 4u);
    EXPECT_EQ(&app[0].get(), &AssetCatalogue::hologramPattern);
    EXPECT_EQ(&app[1].get(), &AssetCatalogue::zetorvinLogo);
    EXPECT_EQ(&app[2].get(), &AssetCatalogue::heightmapH);
    EXPECT_EQ(&app[3].get(), &AssetCatalogue::hologramBc);
    EXPECT_EQ(app[0].get().name, "Hologram_Pattern.tga");

    const TextureLoadList& scene = AssetCatalogue::sceneTextureLoadList;
    std::vector<std::string> sceneNames;
    for (const TextureInfo& entry : scene)
        sceneNames.push_back(entry.name);
    EXPECT_EQ(sceneNames, (std::vector<std::string>{"WoodenFloor.tga", "White.tga", "Black.tga", "Yokohama",
                                                    "Default_N.tga"}));

    const auto inTable = [](const TextureInfo& entry)
    { return &entry >= AssetCatalogue::textures.data() && &entry < AssetCatalogue::textures.data() + 37; };
    for (const TextureLoadList* list : {&app, &scene})
        for (const TextureInfo& entry : *list)
        {
            EXPECT_TRUE(inTable(entry)) << entry.name << " is a reference into the table";
            EXPECT_TRUE(entry.kind != 2 && entry.kind != 7 && entry.kind != 8) << entry.name;
        }

    ASSERT_EQ(AssetCatalogue::appModelLoadList.size(), 1u);
    EXPECT_EQ(&AssetCatalogue::appModelLoadList[0].get(), &AssetCatalogue::models[18]);
    EXPECT_EQ(AssetCatalogue::appModelLoadList[0].get(), "volumetric_hologram_demo.obj");
    ASSERT_EQ(AssetCatalogue::sceneModelLoadList.size(), 2u);
    EXPECT_EQ(AssetCatalogue::sceneModelLoadList[0].get(), "beveled_cube.obj");
    EXPECT_EQ(AssetCatalogue::sceneModelLoadList[1].get(), "floor.obj");
}

TEST(NameTables, ModelsMaterialsAndShaders)
{
    EXPECT_EQ(AssetCatalogue::models.front(), "beveled_cube.obj");
    EXPECT_EQ(AssetCatalogue::models.back(), "hologram_torus.obj");
    EXPECT_EQ(AssetCatalogue::models[9], "plane_64k.obj");
    EXPECT_EQ(std::set<std::string>(AssetCatalogue::models.begin(), AssetCatalogue::models.end()).size(),
              20u);

    ASSERT_EQ(AssetCatalogue::materials.size(), 36u);
    EXPECT_EQ(AssetCatalogue::materials.front().name, "WoodFloorMaterial");
    EXPECT_EQ(AssetCatalogue::materials[27].name, "UIMaterial");
    EXPECT_EQ(AssetCatalogue::materials.back().name, "BlurUpHalfMaterial");
    for (const MaterialInfo& material : AssetCatalogue::materials)
    {
        EXPECT_TRUE(material.name.ends_with("Material")) << material.name;
        EXPECT_EQ(material.value, 0u);
        EXPECT_TRUE(material.first.empty() && material.second.empty());
    }

    EXPECT_EQ(AssetCatalogue::shaders.front(), "DownsampleBlur");
    EXPECT_EQ(AssetCatalogue::shaders[18], "TerrainRVT");
    EXPECT_EQ(AssetCatalogue::shaders.back(), "Volume");
    // Shader and texture names may coincide; they stay separate constants.
    EXPECT_EQ(AssetCatalogue::shaders[2], AssetCatalogue::postProcessTarget.name);
    EXPECT_NE(static_cast<const void*>(&AssetCatalogue::shaders[2]),
              static_cast<const void*>(&AssetCatalogue::postProcessTarget.name));
}

// The whole catalogue, value by value: a misspelt name is a registry key or file that is never found.
TEST(Catalogue, EveryStoredNameAndValue)
{
    const uint32_t linear = VK_FILTER_LINEAR, nearest = VK_FILTER_NEAREST;
    const uint32_t repeat = VK_SAMPLER_ADDRESS_MODE_REPEAT, border = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    const std::vector<TextureInfo> textures = {
        {"Checker_BC.tga", 0, linear, repeat, 0, 0},
        {"WoodenFloor.tga", 0, linear, repeat, 0, 0},
        {"White.tga", 0, linear, repeat, 0, 0},
        {"Black.tga", 0, linear, repeat, 0, 0},
        {"Marble.tga", 0, linear, repeat, 0, 0},
        {"Test_Blur.tga", 0, linear, repeat, 0, 0},
        {"Water_Indirect.tga", 0, linear, repeat, 0, 0},
        {"Hologram_Pattern.tga", 4, nearest, repeat, 0, 0},
        {"TigerStripes_BC.tga", 0, linear, repeat, 0, 0},
        {"Noise_D.tga", 4, linear, repeat, 0, 0},
        {"Heightmap_H.tga", 4, linear, border, 0, 0},
        {"SplatMap_D.tga", 4, linear, repeat, 0, 0},
        {"Grass_BC.tga", 0, linear, repeat, VK_FORMAT_R8G8B8A8_SRGB, 1},
        {"Dirt_BC.tga", 0, linear, repeat, VK_FORMAT_R8G8B8A8_SRGB, 1},
        {"Cobblestone_BC.tga", 0, linear, repeat, VK_FORMAT_R8G8B8A8_SRGB, 1},
        {"Leaves_BC.tga", 0, linear, repeat, 0, 0},
        {"Bark_BC.tga", 0, linear, repeat, 0, 0},
        {"Gold_BC.tga", 0, linear, repeat, 0, 0},
        {"Gray.tga", 0, linear, repeat, 0, 0},
        {"Hologram_BC.tga", 0, linear, repeat, 0, 0},
        {"TestAlpha_BC.tga", 0, nearest, repeat, 0, 0},
        {"Wooden_N.tga", 3, linear, repeat, 0, 0},
        {"Stone_N.tga", 3, linear, repeat, 0, 0},
        {"Metal_N.tga", 3, linear, repeat, 0, 0},
        {"Default_N.tga", 3, linear, repeat, 0, 0},
        {"Bark_N.tga", 0, linear, repeat, 0, 0},
        {"Grass_N.tga", 3, linear, repeat, 0, 0},
        {"Dirt_N.tga", 3, linear, repeat, 0, 0},
        {"Cobblestone_N.tga", 3, linear, repeat, 0, 0},
        {"SkyBox", 5, linear, border, 0, 0},
        {"Yokohama", 5, linear, border, 0, 0},
        {"ZetorvinLogo.tga", 0, linear, repeat, 0, 0},
        {"Main", 7, linear, border, VK_FORMAT_R8G8B8A8_SRGB, 0},
        {"Shadow", 2, nearest, border, VK_FORMAT_D16_UNORM, 0},
        {"DepthBuffer", 2, nearest, border, VK_FORMAT_D32_SFLOAT, 0},
        {"PostProcess", 8, nearest, border, VK_FORMAT_R8G8B8A8_SRGB, 0},
        {"Visibility", 7, nearest, border, VK_FORMAT_R8G8B8A8_UNORM, 0},
    };
    ASSERT_EQ(AssetCatalogue::textures.size(), textures.size());
    for (size_t i = 0; i < textures.size(); ++i)
    {
        const TextureInfo& got = AssetCatalogue::textures[i];
        const TextureInfo& want = textures[i];
        EXPECT_EQ(got.name, want.name) << "#" << i + 1;
        EXPECT_EQ(got.kind, want.kind) << want.name;
        EXPECT_EQ(got.filter, want.filter) << want.name;
        EXPECT_EQ(got.addressMode, want.addressMode) << want.name;
        EXPECT_EQ(got.format, want.format) << want.name;
        EXPECT_EQ(got.generateMips, want.generateMips) << want.name;
    }

    const std::vector<std::string> models = {"beveled_cube.obj",
                                             "sphere.obj",
                                             "smooth_vase.obj",
                                             "floor.obj",
                                             "arrow.obj",
                                             "chair.obj",
                                             "tub.obj",
                                             "plane.obj",
                                             "laboratory.obj",
                                             "plane_64k.obj",
                                             "tree_renderlife.obj",
                                             "multi_mat_test.obj",
                                             "cube.obj",
                                             "rock.obj",
                                             "grass_blades.obj",
                                             "pyrefly.obj",
                                             "showcase_alpha_onequad.obj",
                                             "hologram_skeleton.obj",
                                             "volumetric_hologram_demo.obj",
                                             "hologram_torus.obj"};
    ASSERT_EQ(AssetCatalogue::models.size(), models.size());
    for (size_t i = 0; i < models.size(); ++i)
        EXPECT_EQ(AssetCatalogue::models[i], models[i]) << i;
    const std::vector<std::string> materials = {"WoodFloorMaterial",
                                                "StoneMaterial",
                                                "MetalMaterial",
                                                "PlainMaterial",
                                                "LeavesMaterial",
                                                "BarkMaterial",
                                                "GrassBladeMaterial",
                                                "WoodUnlitMaterial",
                                                "AdditiveUnlitMaterial",
                                                "OpaqueUnlitMaterial",
                                                "ExperimentalMaterial",
                                                "SkyBoxMaterial",
                                                "ShadowMappingMaterial",
                                                "ParticlesMaterial",
                                                "ParticlesComputeMaterial",
                                                "LightBillboardMaterial",
                                                "QuadTestMaterial",
                                                "RegularHologramMaterial",
                                                "VolumetricHologramMaterial",
                                                "VolumetricHologramAltMaterial",
                                                "WaterMaterial",
                                                "FurMaterial",
                                                "TerrainMaterial",
                                                "VisibilityMaterial",
                                                "TerrainComputeMaterial",
                                                "CloudMaterial",
                                                "TestAlphaMaterial",
                                                "UIMaterial",
                                                "PostProcessMaterial",
                                                "BlurDownHalfMaterial",
                                                "BlurDownQuarterMaterial",
                                                "BlurDownEighthMaterial",
                                                "BlurDownSixteenthMaterial",
                                                "BlurUpEighthMaterial",
                                                "BlurUpQuarterMaterial",
                                                "BlurUpHalfMaterial"};
    ASSERT_EQ(AssetCatalogue::materials.size(), materials.size());
    for (size_t i = 0; i < materials.size(); ++i)
        EXPECT_EQ(AssetCatalogue::materials[i].name, materials[i]) << i;
    const std::vector<std::string> shaders = {
        "DownsampleBlur",     "UpsampleBlur", "PostProcess",  "ShadowMapping", "SkyBox",
        "PointLight",         "SimpleUnlit",  "SimpleShader", "Particle",      "RegularHologram",
        "VolumetricHologram", "Water",        "Screenspace",  "Fullscreen",    "Fur",
        "Experimental",       "Terrain",      "Visibility",   "TerrainRVT",    "Volume"};
    ASSERT_EQ(AssetCatalogue::shaders.size(), shaders.size());
    for (size_t i = 0; i < shaders.size(); ++i)
        EXPECT_EQ(AssetCatalogue::shaders[i], shaders[i]) << i;
}
