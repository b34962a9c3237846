/*
 * Loads small generated images through the texture builder, uploads them and reads texels back, to
 * check content as well as settings. The pipeline is the same throughout: LoadFile fills the
 * builder's pixels and details, SetUsageByType prepares the usage, and the ZeTexture constructor
 * takes the image over. RgbRamp makes an image whose texels all differ, and RgbRampTexel gives the
 * packed value each must have, so flips and swapped channels show up. Cube maps have their faces
 * written into the real textures folder, and the last tests cover the descriptor infos made from
 * textures.
 */
#include "GpuFixture.hpp"
#include "TestImages.hpp"
#include "TextureReadback.hpp"

#include "ResourcePaths.hpp"
#include "TerrainPageRenderer.hpp"
#include "ZeTexture.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

using namespace Zetorvin;
using namespace ZetorvinTest;

namespace
{
// A format of 0 leaves the choice to the kind, so tests that need a certain format set it
// afterwards.
TextureInfo Entry(std::string name, uint32_t kind, uint8_t generateMips = 0)
{
    return TextureInfo{std::move(name), kind, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0,
                       generateMips};
}

// Runs the whole sequence for one file. The builder can go out of scope at the end because the
// texture has taken over what it made.
std::unique_ptr<ZeTexture> LoadTexture(ZeDevice& device, const TextureInfo& entry, const std::string& path,
                                       bool flip)
{
    ZeTexture::Builder builder(device, entry);
    builder.LoadFile(path, flip);
    builder.SetUsageByType();
    return std::make_unique<ZeTexture>(device, builder);
}

// Reads texel number index, not byte number. The bytes are copied, so the result does not depend
// on alignment, and on a little-endian machine red ends up in the lowest byte.
uint32_t Texel(const std::vector<uint8_t>& bytes, size_t index)
{
    uint32_t value;
    std::memcpy(&value, &bytes[index * 4], 4);
    return value;
}

// A 4 x 2 RGB image whose every texel differs: row 0 is red ramps, row 1 green ramps.
std::vector<uint8_t> RgbRamp()
{
    std::vector<uint8_t> texels;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // The ramp runs 40, 90, 140, 190, so it fits a byte and is never 0; a texel of row 0
            // therefore cannot be mistaken for one of row 1.
            texels.push_back(y == 0 ? static_cast<uint8_t>(40 + 50 * x) : 0);
            texels.push_back(y == 1 ? static_cast<uint8_t>(40 + 50 * x) : 0);
            // Blue counts texels in steps of 7, from 0 to 49, which keeps all eight distinct.
            texels.push_back(static_cast<uint8_t>(7 * (y * 4 + x)));
        }
    return texels;
}

// The packed value the loader should give for the ramp, computed on its own and not read from
// RgbRamp. For (2, 1), green is 140 and blue is 7 * 6 = 42, so the result is 0xFF2A8C00.
uint32_t RgbRampTexel(int x, int y)
{
    const uint32_t r = y == 0 ? 40 + 50 * x : 0, g = y == 1 ? 40 + 50 * x : 0, b = 7 * (y * 4 + x);
    // The ramp has no alpha; the loader must fill it with 255.
    return r | g << 8 | b << 16 | 0xFFu << 24;
}
} // namespace

class FileTextures : public GpuTest
{
protected:
    ScratchFolder folder{"file_textures"};
};

TEST_F(FileTextures, RgbFilesGiveOpaqueTexelsAndKeepTheirChannelCountInTgaAndPng)
{
    // Both files hold the same pixels, one run-length coded and one as PNG, so a difference
    // between the results points at a decoder.
    WriteBytes(folder.File("ramp.tga"), EncodeTga(4, 2, 3, RgbRamp(), true));
    WriteBytes(folder.File("ramp.png"), EncodePng(4, 2, 3, RgbRamp()));
    for (const char* name : {"ramp.tga", "ramp.png"})
    {
        SCOPED_TRACE(name);
        ZeTexture::Builder builder(Device(), Entry(name, 4));
        builder.LoadFile(folder.File(name), false);
        // The file's own count is kept, although each pixel in the builder already takes four
        // bytes.
        EXPECT_EQ(builder.details.channels, 3u);
        EXPECT_EQ(builder.details.width, 4u);
        EXPECT_EQ(builder.details.height, 2u);
        EXPECT_EQ(builder.details.path, folder.File(name));
        // Fatal, since the loop reads eight pixels.
        ASSERT_EQ(builder.pixels.size(), 8u);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(builder.pixels[i], RgbRampTexel(i % 4, i / 4)) << "texel " << i;

        builder.SetUsageByType();
        ZeTexture texture(Device(), builder);
        EXPECT_EQ(texture.details.channels, 3u);
        EXPECT_EQ(texture.details.info.name, name);
        EXPECT_EQ(builder.handles.image, VK_NULL_HANDLE) << "the texture took the image over";
        // Reads the GPU image back and repeats the check, so errors in the upload are told apart
        // from errors in the decoding above.
        const std::vector<uint8_t> bytes = ReadBack(Device(), texture, 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(Texel(bytes, i), RgbRampTexel(i % 4, i / 4)) << "uploaded texel " << i;
    }
}

TEST_F(FileTextures, FlippedLoadPutsTheBottomRowFirstAndLoadsAppend)
{
    // Written without run-length coding, unlike the ramp in the test before, so both TGA forms get
    // decoded.
    WriteBytes(folder.File("ramp.tga"), EncodeTga(4, 2, 3, RgbRamp(), false));
    ZeTexture::Builder builder(Device(), Entry("ramp.tga", 0));
    builder.LoadFile(folder.File("ramp.tga"), true);
    ASSERT_EQ(builder.pixels.size(), 8u);
    // With four texels per row, index 0 starts the first stored row and index 4 the second. The
    // flip puts file row 1 at index 0 and file row 0 at index 4.
    EXPECT_EQ(builder.pixels[0], RgbRampTexel(0, 1));
    EXPECT_EQ(builder.pixels[4], RgbRampTexel(0, 0));

    // A second file appends; the details then describe it.
    WriteBytes(folder.File("one.png"), EncodePng(1, 1, 4, Uniform(1, 1, 4, 0x80402010u)));
    builder.LoadFile(folder.File("one.png"), true);
    // Eight texels from the first file and one from the second. Only the details are replaced, so
    // they no longer describe the pixels at the front.
    ASSERT_EQ(builder.pixels.size(), 9u);
    EXPECT_EQ(builder.pixels[8], 0x80402010u);
    EXPECT_EQ(builder.details.width, 1u);
    EXPECT_EQ(builder.details.channels, 4u);
}

TEST_F(FileTextures, FullHdMipTextureHasElevenLevelsFourViewsAndAComputedChain)
{
    // A uniform image keeps its colour through every linear blit, so each level can be checked.
    const uint32_t colour = 0xFF336699u;
    WriteBytes(folder.File("hd.png"), EncodePng(1920, 1080, 4, Uniform(1920, 1080, 4, colour)));
    auto texture = LoadTexture(Device(), Entry("hd.png", 4, 1), folder.File("hd.png"), true);
    // The larger side decides: 1920 can be halved ten times before it reaches 1, which gives 11
    // levels with the base. The 1080 side stays at 1 once it gets there.
    EXPECT_EQ(texture->details.mipLevels, 11u);
    ASSERT_EQ(texture->handles.mipViews.size(), 4u);
    std::vector<VkImageView> views = texture->handles.mipViews;
    // The main view joins the four level views, so one sorted list can show both a shared handle
    // and a null one.
    views.push_back(texture->handles.view);
    std::sort(views.begin(), views.end());
    EXPECT_EQ(std::adjacent_find(views.begin(), views.end()), views.end()) << "five distinct views";
    EXPECT_EQ(std::count(views.begin(), views.end(), VK_NULL_HANDLE), 0);
    // Level 3 measures 240 x 135 and level 10 is the final 1 x 1, so a chain that stops early is
    // noticed at its end.
    for (uint32_t level : {3u, 10u})
    {
        const std::vector<uint8_t> bytes =
            ReadBack(Device(), *texture, level, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4);
        for (size_t i = 0; i < bytes.size() / 4; ++i)
            ASSERT_EQ(Texel(bytes, i), colour) << "level " << level << " texel " << i;
    }
}

TEST_F(FileTextures, MipTextureTooSmallForFourLevelsRepeatsItsSmallestLevel)
{
    WriteBytes(folder.File("small.tga"), EncodeTga(4, 2, 4, Uniform(4, 2, 4, 0xFF00FF00u), true));
    auto texture = LoadTexture(Device(), Entry("small.tga", 4, 1), folder.File("small.tga"), true);
    // The levels are 4 x 2, 2 x 1 and 1 x 1.
    EXPECT_EQ(texture->details.mipLevels, 3u);
    ASSERT_EQ(texture->handles.mipViews.size(), 4u);
    // The fourth slot has no level of its own, yet it must hold a real view so that code indexing
    // all four slots works for any size.
    EXPECT_NE(texture->handles.mipViews[3], VK_NULL_HANDLE);

    // A 1 x 1 image: one level, still four views, all of level 0.
    WriteBytes(folder.File("dot.tga"), EncodeTga(1, 1, 4, Uniform(1, 1, 4, 0xFFFFFFFFu), false));
    auto dot = LoadTexture(Device(), Entry("dot.tga", 0, 1), folder.File("dot.tga"), true);
    EXPECT_EQ(dot->details.mipLevels, 1u);
    EXPECT_EQ(dot->handles.mipViews.size(), 4u);
}

TEST_F(FileTextures, FormatZeroTakesTheKindsDefaultAndAGivenFormatIsKept)
{
    WriteBytes(folder.File("dot.tga"), EncodeTga(1, 1, 4, Uniform(1, 1, 4, 0xFF000000u), false));
    struct Case
    {
        uint32_t kind, format;
        VkFormat expected;
    };
    // The first three cases leave the format at 0 and get the kind's default. The last two give
    // the opposite of that default, so a format that was ignored would be noticed.
    for (const Case& c : {Case{0, 0, VK_FORMAT_R8G8B8A8_SRGB}, Case{3, 0, VK_FORMAT_R8G8B8A8_UNORM},
                          Case{4, 0, VK_FORMAT_R8G8B8A8_UNORM}, Case{0, 37, VK_FORMAT_R8G8B8A8_UNORM},
                          Case{4, 43, VK_FORMAT_R8G8B8A8_SRGB}})
    {
        TextureInfo entry = Entry("dot.tga", c.kind);
        entry.format = c.format;
        ZeTexture::Builder builder(Device(), entry);
        // Asked before any file is loaded: the format depends on the entry alone.
        EXPECT_EQ(builder.Format(), c.expected) << "kind " << c.kind << " format " << c.format;
        builder.LoadFile(folder.File("dot.tga"), true);
        builder.SetUsageByType();
        ZeTexture texture(Device(), builder); // views of the same format: validation would object otherwise
    }
}

// Holds the face files of the running test and removes them afterwards. The stem must not match a
// real asset, because the faces are written into the textures folder itself.
class CubeMaps : public GpuTest
{
protected:
    // Face files go where cube maps are looked for, under a stem of this test's own.
    void WriteFaces(const std::string& stem, const std::array<std::pair<int, int>, 6>& sizes)
    {
        std::filesystem::create_directories(ResourcePaths::texturesFolder);
        const std::array<std::string, 6> suffixes{"_Right.png",  "_Left.png",  "_Top.png",
                                                  "_Bottom.png", "_Front.png", "_Back.png"};
        for (size_t face = 0; face < 6; ++face)
        {
            const auto [width, height] = sizes[face];
            // Row 0 carries the face number in red, every other row 200 in green.
            std::vector<uint8_t> texels = Uniform(width, height, 4, 0xFF00C800u);
            // Marks only the top row, by changing red and green; blue and alpha keep the uniform
            // value. Face 0 gets red 10 and face 5 gets red 60.
            for (int x = 0; x < width; ++x)
            {
                texels[x * 4 + 0] = static_cast<uint8_t>(10 * (face + 1));
                texels[x * 4 + 1] = 0;
            }
            const std::string path = ResourcePaths::texturesFolder + stem + suffixes[face];
            WriteBytes(path, EncodePng(width, height, 4, texels));
            // Noted file by file, so an error halfway still lets TearDown remove what was written.
            written.push_back(path);
        }
    }
    void TearDown() override
    {
        // Runs after failed tests too; otherwise the faces would stay among the real textures.
        for (const std::string& path : written)
            std::filesystem::remove(path);
        GpuTest::TearDown();
    }
    std::vector<std::string> written;
};

TEST_F(CubeMaps, SixFacesBecomeLayersZeroToFiveInSuffixOrderUnflipped)
{
    WriteFaces("ZtCubeOrder", {{{8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}, {8, 8}}});
    TextureInfo entry{"ZtCubeOrder", 5, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, 0, 0};
    auto cube = CreateCubeMapTexture(Device(), entry);
    EXPECT_EQ(cube->details.width, 8u);
    // Each face overwrites the details, so the path left at the end is that of the last one
    // loaded.
    EXPECT_EQ(cube->details.path, ResourcePaths::texturesFolder + "ZtCubeOrder_Back.png");
    for (uint32_t layer = 0; layer < 6; ++layer)
    {
        const std::vector<uint8_t> bytes = ReadBack(Device(), *cube, 0, layer, VK_IMAGE_ASPECT_COLOR_BIT, 4);
        // Texel 0 of layer n must carry red 10 * (n + 1), which proves the order of the faces and
        // that the marked row stayed on top.
        EXPECT_EQ(Texel(bytes, 0), (10u * (layer + 1)) | 0xFF000000u)
            << "layer " << layer << ", top row first";
        // Index 56 is the first texel of the eighth row.
        EXPECT_EQ(Texel(bytes, 8 * 7), 0xFF00C800u) << "layer " << layer << ", bottom row last";
    }
}

TEST_F(CubeMaps, UnequalOrNonSquareFacesAreRefused)
{
    // The odd face is the fourth, so the first three load and agree before the mismatch appears.
    WriteFaces("ZtCubeUnequal", {{{8, 8}, {8, 8}, {8, 8}, {4, 4}, {8, 8}, {8, 8}}});
    // All six faces are equal here, so the size comparison passes and only the check for squares
    // can refuse them.
    WriteFaces("ZtCubeOblong", {{{8, 4}, {8, 4}, {8, 4}, {8, 4}, {8, 4}, {8, 4}}});
    struct Case
    {
        const char* stem;
        const char* message;
    };
    // The third stem is never written, so loading stops at its first face and the message names
    // that file.
    for (const Case& c :
         {Case{"ZtCubeUnequal", "ZETORVIN ERROR::Cube Map faces must all have the same size!"},
          Case{"ZtCubeOblong", "ZETORVIN ERROR::Cube Map faces must be square!"},
          Case{"ZtCubeMissing",
               "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/ZtCubeMissing_Right.png]"}})
    {
        try
        {
            CreateCubeMapTexture(Device(), TextureInfo{c.stem, 5, 1, 3, 0, 0});
            ADD_FAILURE() << c.stem << " was accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), c.message) << c.stem;
        }
    }
}

class TextureBindings : public GpuTest
{
};

TEST_F(TextureBindings, StorageFirstLevelAndSampledMainViewInfos)
{
    // The application's atlas description at a small size.
    const RenderTargetInfo atlas = MakeTerrainRvtTargetInfo(64, 32);
    std::vector<std::shared_ptr<ZeTexture>> textures = CreateRenderTargetTextures(Device(), atlas, 2);
    ASSERT_EQ(textures.size(), 2u);
    // 64 halves six times down to 1, so the description asks for a full chain.
    EXPECT_EQ(textures[0]->details.mipLevels, 7u);

    // The two flags ask for a storage image and for the view of the first level only; the
    // assertions below show what each one changes.
    const auto storage = MakeTextureBindingInfo(textures, VK_SHADER_STAGE_COMPUTE_BIT, true, true);
    EXPECT_EQ(storage->descriptorType, static_cast<uint32_t>(VK_DESCRIPTOR_TYPE_STORAGE_IMAGE));
    EXPECT_EQ(storage->stageFlags, static_cast<uint32_t>(VK_SHADER_STAGE_COMPUTE_BIT));
    EXPECT_FALSE(storage->dynamic);
    ASSERT_EQ(storage->infos.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        // Each texture must supply its own handles, in the order of the vector.
        EXPECT_EQ(storage->infos[i].image.imageView, textures[i]->handles.mipViews[0]);
        EXPECT_EQ(storage->infos[i].image.sampler, textures[i]->handles.sampler);
        // Vulkan reads and writes storage images in the general layout, while the sampled binding
        // below expects the read-only one.
        EXPECT_EQ(storage->infos[i].image.imageLayout, VK_IMAGE_LAYOUT_GENERAL);
    }

    const auto sampled = MakeTextureBindingInfo(textures, VK_SHADER_STAGE_FRAGMENT_BIT, false, false);
    EXPECT_EQ(sampled->descriptorType, static_cast<uint32_t>(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER));
    ASSERT_EQ(sampled->infos.size(), 2u);
    // Without the first-level flag the binding uses the main view. The second texture is checked,
    // so an info that repeated the first would fail.
    EXPECT_EQ(sampled->infos[1].image.imageView, textures[1]->handles.view);
    EXPECT_EQ(sampled->infos[1].image.imageLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);

    // An empty list is accepted and gives a binding without infos; it does not throw.
    EXPECT_TRUE(MakeTextureBindingInfo({}, VK_SHADER_STAGE_FRAGMENT_BIT, false, false)->infos.empty());
}

TEST_F(TextureBindings, FirstLevelViewOfATextureWithoutLevelViewsIsRefused)
{
    RenderTargetInfo target;
    target.width = target.height = 8;
    target.channels = 4;
    target.info = TextureInfo{"Copy", 7, 1, 3, 43, 0};
    std::vector<std::shared_ptr<ZeTexture>> textures{CreateRenderTargetTexture(Device(), target)};
    // This target has no per-level views, so there is no first-level view to hand out. The request
    // must throw and not fall back to the main view.
    EXPECT_THROW(MakeTextureBindingInfo(textures, VK_SHADER_STAGE_FRAGMENT_BIT, false, true),
                 std::runtime_error);
}
