/*
 * Checks the asset catalogue's tables for consistency and against the files on disk, without a
 * graphics device. The first tests pin how a folder and a stored name join into a path, and which
 * kinds of entry carry a file extension. The next ones compare addresses, to prove that named
 * entries and load lists refer into the tables. The last group gathers what the application loads
 * and what its materials name, then looks for each file. Paths are relative, so the program must
 * run in the folder that holds Resources.
 */
#include "AssetCatalogue.hpp"
#include "DemoMaterials.hpp"
#include "ZePipeline.hpp"
#include "ZeTexture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <vulkan/vulkan.h>

using namespace Zetorvin;
using testing::IsEmpty;

// Run in the run folder: a folder and a stored name, joined without a separator, name a file that
// the build put there, for every kind of asset and every shader stage.
TEST(ResourcePathsTable, FolderAndNameJoinedWithoutSeparatorOpenTheBuiltFile)
{
    for (const std::string* folder :
         {&ResourcePaths::modelsFolder, &ResourcePaths::shaderFolder, &ResourcePaths::texturesFolder,
          &ResourcePaths::fontsFolder, &ResourcePaths::levelDataFolder})
    {
        // A relative prefix and a closing slash are both needed, because callers append the name
        // directly: "Resources/Fonts/" + "NeusharpBold.otf" gives a usable path only with both.
        EXPECT_TRUE(folder->starts_with("Resources/")) << *folder << " is relative to the run folder";
        EXPECT_TRUE(folder->ends_with("/")) << *folder;
    }
    // Pairs the path the code builds with the path written out. The shader rows use fixed
    // positions, so inserting an entry before 2 or 18 in the shader table shifts them and fails
    // here.
    const std::pair<std::string, std::string> joined[] = {
        {ZePipeline::ShaderPath(AssetCatalogue::shaders[2], VK_SHADER_STAGE_VERTEX_BIT),
         "Resources/Shaders/Compiled/PostProcess.vert.spv"},
        {ZePipeline::ShaderPath(AssetCatalogue::shaders[2], VK_SHADER_STAGE_FRAGMENT_BIT),
         "Resources/Shaders/Compiled/PostProcess.frag.spv"},
        {ZePipeline::ShaderPath(AssetCatalogue::shaders[18], VK_SHADER_STAGE_COMPUTE_BIT),
         "Resources/Shaders/Compiled/TerrainRVT.comp.spv"},
        {ResourcePaths::modelsFolder + AssetCatalogue::appModelLoadList[0].get(),
         "Resources/Models/volumetric_hologram_demo.obj"},
        {ResourcePaths::texturesFolder + AssetCatalogue::zetorvinLogo.name,
         "Resources/Textures/ZetorvinLogo.tga"},
        {ResourcePaths::fontsFolder + AssetCatalogue::uiFont, "Resources/Fonts/NeusharpBold.otf"},
    };
    for (const auto& [path, file] : joined)
    {
        // The text is compared before the disk is searched, so a failure shows whether the path is
        // built wrongly or the file was not put there.
        EXPECT_EQ(path, file);
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }
    // Only the text is checked for the cube map: the stored name is a stem, and a face suffix with
    // its extension completes it.
    EXPECT_EQ(ResourcePaths::texturesFolder + AssetCatalogue::skyBox.name +
                  ZeTexture::Builder::faceSuffixes[0],
              "Resources/Textures/SkyBox_Right.png");
    // A stage without compiled shaders gives this marker text instead of a path, so a caller must
    // not assume that the result names a file.
    EXPECT_EQ(ZePipeline::ShaderPath("PostProcess", VK_SHADER_STAGE_GEOMETRY_BIT), "INVALID");
    EXPECT_TRUE(std::filesystem::is_directory(ResourcePaths::WorkingDirectory()));
}

// What each kind of entry names: a file (with its extension), a cube map's stem or a render
// target's label (neither has one).
TEST(TextureTable, FileEntriesCarryAnExtensionStemsAndLabelsDoNot)
{
    for (const TextureInfo& entry : AssetCatalogue::textures)
    {
        // These three kinds are made at run time and never read from disk, so their names are only
        // labels.
        const bool renderTarget = entry.kind == 2 || entry.kind == 7 || entry.kind == 8;
        const bool hasExtension = entry.name.ends_with(".tga") || entry.name.ends_with(".png");
        // An equality and not an implication, so it fails in both directions: a file entry without
        // an extension, and a label or stem that has one.
        EXPECT_EQ(hasExtension, !renderTarget && entry.kind != 5) << entry.name;
        EXPECT_LE(entry.kind, 8u) << entry.name;
        EXPECT_NE(entry.kind, 6u) << entry.name << ": kind 6 makes no valid image";
        // An entry may ask for generated mips only if its pixels come from a file.
        EXPECT_TRUE(entry.generateMips == 0 || !renderTarget) << entry.name;
    }
}

TEST(TextureTable, BarkNormalMapIsTheOneKindZeroNormalMap)
{
    std::vector<std::string> normalMaps, kindZero;
    for (const TextureInfo& entry : AssetCatalogue::textures)
        if (entry.name.ends_with("_N.tga"))
        {
            normalMaps.push_back(entry.name);
            // Collects every normal map whose kind is not 3, whatever that kind is. That the one
            // exception has kind 0 is pinned separately below.
            if (entry.kind != 3)
                kindZero.push_back(entry.name);
        }
    // The fixed count guards the suffix filter: if the files were renamed, the loop would match
    // nothing and find no exceptions. Adding a normal map means raising this number.
    EXPECT_EQ(normalMaps.size(), 8u);
    EXPECT_EQ(kindZero, std::vector<std::string>{"Bark_N.tga"});
    EXPECT_EQ(AssetCatalogue::barkN.kind, 0u);
    EXPECT_EQ(AssetCatalogue::barkN.format, 0u) << "built with kind 0's default format";
}

namespace
{
// Tells a table entry from an equal copy by its address, which must lie from the first element up
// to, but not including, the end of the array.
bool InTextureTable(const TextureInfo& entry)
{
    return &entry >= AssetCatalogue::textures.data() &&
           &entry < AssetCatalogue::textures.data() + AssetCatalogue::textures.size();
}
} // namespace

// The named entries and the load lists are the table's own entries, not copies: an edit of the
// table is what every user of a name sees.
TEST(LoadLists, NameTableEntriesTheApplicationBindsAndNoRenderTarget)
{
    // A copy would pass any comparison by name, so only the address shows that an edit of the
    // table reaches these entries.
    for (const TextureInfo* named :
         {&AssetCatalogue::checkerBc, &AssetCatalogue::barkN, &AssetCatalogue::zetorvinLogo,
          &AssetCatalogue::visibilityTarget, &AssetCatalogue::hologramPattern, &AssetCatalogue::heightmapH,
          &AssetCatalogue::hologramBc, &AssetCatalogue::skyBox})
        EXPECT_TRUE(InTextureTable(*named)) << named->name;
    // The four targets are checked by name and not by address.
    EXPECT_EQ(AssetCatalogue::mainTarget.name, "Main");
    EXPECT_EQ(AssetCatalogue::shadowTarget.name, "Shadow");
    EXPECT_EQ(AssetCatalogue::depthBufferTarget.name, "DepthBuffer");
    EXPECT_EQ(AssetCatalogue::postProcessTarget.name, "PostProcess");

    const TextureLoadList& app = AssetCatalogue::appTextureLoadList;
    std::vector<std::string> appNames;
    for (const TextureInfo& entry : app)
        appNames.push_back(entry.name);
    // The whole list is compared, so the order counts as well as the content.
    EXPECT_EQ(appNames, (std::vector<std::string>{"Hologram_Pattern.tga", "ZetorvinLogo.tga",
                                                  "Heightmap_H.tga", "Hologram_BC.tga"}));

    const TextureLoadList& scene = AssetCatalogue::sceneTextureLoadList;
    std::vector<std::string> sceneNames;
    for (const TextureInfo& entry : scene)
        sceneNames.push_back(entry.name);
    EXPECT_EQ(sceneNames, (std::vector<std::string>{"WoodenFloor.tga", "White.tga", "Black.tga", "Yokohama",
                                                    "Default_N.tga"}));

    for (const TextureLoadList* list : {&app, &scene})
        for (const TextureInfo& entry : *list)
        {
            // Iterating by const reference keeps the address of the element the list refers to; a
            // loop by value would make copies and fail this check.
            EXPECT_TRUE(InTextureTable(entry)) << entry.name << " is a reference into the table";
            EXPECT_TRUE(entry.kind != 2 && entry.kind != 7 && entry.kind != 8) << entry.name;
        }

    // The same address test for the model table, whose elements are plain strings.
    const auto inModels = [](const std::string& name)
    {
        return &name >= AssetCatalogue::models.data() &&
               &name < AssetCatalogue::models.data() + AssetCatalogue::models.size();
    };
    // Fatal, since the next lines index the first element.
    ASSERT_EQ(AssetCatalogue::appModelLoadList.size(), 1u);
    EXPECT_TRUE(inModels(AssetCatalogue::appModelLoadList[0].get()));
    EXPECT_EQ(AssetCatalogue::appModelLoadList[0].get(), "volumetric_hologram_demo.obj");
    ASSERT_EQ(AssetCatalogue::sceneModelLoadList.size(), 2u);
    // The list holds reference wrappers, which convert to the string they refer to, so the address
    // tested is the table's own.
    for (const std::string& model : AssetCatalogue::sceneModelLoadList)
        EXPECT_TRUE(inModels(model)) << model;
    EXPECT_EQ(AssetCatalogue::sceneModelLoadList[0].get(), "beveled_cube.obj");
    EXPECT_EQ(AssetCatalogue::sceneModelLoadList[1].get(), "floor.obj");
}

TEST(NameTables, MaterialKeysEndInMaterialAndCarryNoValues)
{
    for (const MaterialInfo& material : AssetCatalogue::materials)
    {
        EXPECT_TRUE(material.name.ends_with("Material")) << material.name;
        // The remaining fields must stay empty, so the name is the only thing a material entry
        // supplies.
        EXPECT_EQ(material.value, 0u);
        EXPECT_TRUE(material.first.empty() && material.second.empty());
    }
}

// A name stored twice is a registry key that only one of its entries can ever get.
TEST(NameTables, EveryStoredNameIsUniqueWithinItsKind)
{
    // Returns each repeated name once, however often it occurs. It accepts any container of
    // strings, which is why the model and shader tables go in directly while the others are first
    // reduced to their names.
    const auto duplicates = [](const auto& names)
    {
        std::map<std::string, int> seen;
        for (const std::string& name : names)
            ++seen[name];
        std::vector<std::string> twice;
        for (const auto& [name, count] : seen)
            if (count > 1)
                twice.push_back(name);
        return twice;
    };
    std::vector<std::string> textures, materials, tableMaterials;
    for (const TextureInfo& entry : AssetCatalogue::textures)
        textures.push_back(entry.name);
    for (const MaterialInfo& entry : AssetCatalogue::materials)
        materials.push_back(entry.name);
    // The row's name is not a std::string, so emplace_back constructs one from it.
    for (const DemoMaterialRow& row : DemoMaterialTable)
        tableMaterials.emplace_back(row.name);
    EXPECT_THAT(duplicates(textures), IsEmpty()) << "textures";
    EXPECT_THAT(duplicates(AssetCatalogue::models), IsEmpty()) << "models";
    EXPECT_THAT(duplicates(materials), IsEmpty()) << "materials";
    EXPECT_THAT(duplicates(AssetCatalogue::shaders), IsEmpty()) << "shaders";
    EXPECT_THAT(duplicates(tableMaterials), IsEmpty()) << "the application's materials";
}

namespace
{
// One asset that the application loads, or that one of its materials names, with the files it
// is read from (a cube map has six, a shader one per stage its materials use).
struct NeededAsset
{
    // Part of the identity together with the name, so a texture and a shader with the same name
    // stay two assets.
    std::string kind;
    std::string name;
    std::vector<std::string> files;
};

// Builds the list from the same tables the application uses, so a new material row or load-list
// entry is checked without a change here.
std::vector<NeededAsset> ApplicationAssets()
{
    std::vector<NeededAsset> needed;
    // Merges by kind and name. A shader used by five materials becomes one asset with one file,
    // and a cube map becomes one asset with six.
    const auto add = [&](const std::string& kind, const std::string& name, const std::string& file)
    {
        auto found = std::find_if(needed.begin(), needed.end(),
                                  [&](const NeededAsset& a) { return a.kind == kind && a.name == name; });
        // Inserting may move the vector's storage and invalidate the old iterator, so the one
        // returned by insert has to replace it before the files are touched.
        if (found == needed.end())
            found = needed.insert(needed.end(), NeededAsset{kind, name, {}});
        // Repeated uses of the same file add nothing, which keeps the list of missing files free
        // of repeats.
        if (std::find(found->files.begin(), found->files.end(), file) == found->files.end())
            found->files.push_back(file);
    };
    const auto addTexture = [&](const TextureInfo& entry)
    {
        // Every kind but the cube map is read from one file named exactly as stored.
        if (entry.kind != 5)
            return add("texture", entry.name, ResourcePaths::texturesFolder + entry.name);
        // All six calls pass the same kind and name, so they land in one asset.
        for (const std::string& suffix : ZeTexture::Builder::faceSuffixes)
            add("texture", entry.name, ResourcePaths::texturesFolder + entry.name + suffix);
    };

    for (const TextureInfo& entry : AssetCatalogue::appTextureLoadList)
        addTexture(entry);
    for (const std::string& model : AssetCatalogue::appModelLoadList)
        add("model", model, ResourcePaths::modelsFolder + model);
    add("font", AssetCatalogue::uiFont, ResourcePaths::fontsFolder + AssetCatalogue::uiFont);
    for (const DemoMaterialRow& row : DemoMaterialTable)
    {
        const std::string vertex(row.vertexShader), fragment(row.fragmentShader);
        add("shader", vertex, ZePipeline::ShaderPath(vertex, VK_SHADER_STAGE_VERTEX_BIT));
        // A row may have no fragment shader; a path made from an empty name would be reported as a
        // missing file.
        if (!fragment.empty())
            add("shader", fragment, ZePipeline::ShaderPath(fragment, VK_SHADER_STAGE_FRAGMENT_BIT));
        // Not every binding is a texture. The lookup gives null for the others, and they need no
        // file.
        for (DemoBinding binding : row.bindings)
            if (const TextureInfo* texture = DemoBindingTexture(binding))
                addTexture(*texture);
    }
    return needed;
}

} // namespace

// Run in the run folder, where the build puts Resources/: every file the application will open
// by a catalogue name is there.
TEST(ApplicationAssets, EveryNameTheApplicationLoadsResolvesToAFileTheBuildMakes)
{
    const std::vector<NeededAsset> needed = ApplicationAssets();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(needed.empty());
    for (const NeededAsset& asset : needed)
    {
        SCOPED_TRACE(asset.kind + " " + asset.name);
        // Gathers all missing files of an asset before asserting, so one failure lists every
        // absent face of a cube map and not just the first.
        std::vector<std::string> missing;
        for (const std::string& file : asset.files)
            if (!std::filesystem::is_regular_file(file))
                missing.push_back(file);
        EXPECT_THAT(missing, IsEmpty());
    }
}

// The material rows name their material, shaders and textures by catalogue names, and every
// texture a material binds must have been loaded before the materials are made.
TEST(ApplicationAssets, MaterialsNameCatalogueEntriesAndOnlyLoadedTextures)
{
    // The table types differ, so the caller passes a function that takes the name out of an entry.
    const auto inCatalogue = [](const auto& table, const std::string& name, auto nameOf) {
        return std::any_of(table.begin(), table.end(),
                           [&](const auto& entry) { return nameOf(entry) == name; });
    };
    // Shader entries are plain strings, which are their own names.
    const auto itself = [](const std::string& name) { return name; };
    for (const DemoMaterialRow& row : DemoMaterialTable)
    {
        const std::string name(row.name), vertex(row.vertexShader), fragment(row.fragmentShader);
        SCOPED_TRACE(name);
        EXPECT_TRUE(
            inCatalogue(AssetCatalogue::materials, name, [](const MaterialInfo& m) { return m.name; }));
        EXPECT_TRUE(inCatalogue(AssetCatalogue::shaders, vertex, itself)) << vertex;
        if (!fragment.empty())
        {
            EXPECT_TRUE(inCatalogue(AssetCatalogue::shaders, fragment, itself)) << fragment;
        }
        for (DemoBinding binding : row.bindings)
        {
            const TextureInfo* texture = DemoBindingTexture(binding);
            if (texture == nullptr)
                continue;
            // Compared by address: an entry with the same name outside the load list would not
            // count as loaded.
            const TextureLoadList& loaded = AssetCatalogue::appTextureLoadList;
            EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(),
                                    [&](const TextureInfo& entry) { return &entry == texture; }))
                << texture->name << " is bound but not loaded";
        }
    }
}
