// The terrain page shader on the device: two pending pages rendered into an atlas made like
// "TerrainRVT" (a quarter of its size, with the page square scaled alike), read back and
// compared with a host evaluation of the same terrain function, and with each other.
#include "GpuFixture.hpp"
#include "TextureReadback.hpp"

#include "AssetCatalogue.hpp"
#include "ResourcePaths.hpp"
#include "TerrainPageLayout.hpp"
#include "TerrainPageRenderer.hpp"
#include "ZeMaterial.hpp"
#include "ZeRenderer.hpp"
#include "ZeTexture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>

namespace
{
using namespace Zetorvin;
using ZetorvinTest::GpuTest;

// The atlas at a quarter of the real size in each direction: cells of 512 x 256 texels holding
// 256-texel page squares with the real 4-texel border.
constexpr uint32_t kAtlasWidth = 4096;
constexpr uint32_t kAtlasHeight = 2048;
// The page square fills only the left half of its 512 x 256 cell. A shader that wrote the whole
// cell would therefore show up in the stray count of the first test.
constexpr int32_t kSquare = 256;
constexpr int32_t kBorder = 4;
// 248 texels, which divides by 8 without a remainder. The last comparison of the first test needs
// that: one level-2 page then covers exactly 31 x 31 interior texels of the level-5 page.
constexpr int32_t kInterior = kSquare - 2 * kBorder;

// Host copy of a source texture: its texels as the shader reads them (linear values).
struct Source
{
    // Row-major texels, `width` to a row. Load() fills all three members together, and Bilinear()
    // relies on texels.size() being width * height.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<std::array<float, 4>> texels;

    // Filters as a linear sampler does on level 0. Texel centres lie at half-integers, hence the
    // shift by 0.5: with width 4, u = 0.5 gives tx = 1.5, so the result is half texel 1 and half
    // texel 2. `repeat` selects what the neighbours outside the image are.
    std::array<float, 4> Bilinear(float u, float v, bool repeat) const
    {
        const float tx = u * width - 0.5f;
        const float ty = v * height - 0.5f;
        // floor, not a plain cast, because tx can be negative. At u = 0, tx is -0.5: floor gives
        // texel -1 with weight 0.5, while truncation would give texel 0 with a weight of -0.5 and
        // extrapolate.
        const int32_t bx = static_cast<int32_t>(std::floor(tx));
        const int32_t by = static_cast<int32_t>(std::floor(ty));
        const float fx = tx - bx;
        const float fy = ty - by;
        auto at = [&](int32_t x, int32_t y)
        {
            if (repeat)
            {
                // In C++ the remainder keeps the sign of the dividend, so -1 % 4 is -1. Adding the
                // width and reducing again gives 3, the texel on the opposite edge.
                x = ((x % width) + width) % width;
                y = ((y % height) + height) % height;
            }
            else
            {
                // Past an edge the edge texel is repeated. The height lookups use this mode, so
                // border texels of pages at the rim of the terrain see the rim's height and not
                // that of the far side.
                x = std::clamp(x, 0, width - 1);
                y = std::clamp(y, 0, height - 1);
            }
            return texels[static_cast<size_t>(y) * width + x];
        };
        std::array<float, 4> result{};
        for (int c = 0; c < 4; ++c)
        {
            // Blends along x in the upper and lower row with the same weight, then between the two
            // rows with fy.
            const float top = at(bx, by)[c] + (at(bx + 1, by)[c] - at(bx, by)[c]) * fx;
            const float bottom = at(bx, by + 1)[c] + (at(bx + 1, by + 1)[c] - at(bx, by + 1)[c]) * fx;
            result[c] = top + (bottom - top) * fy;
        }
        return result;
    }
};

// The standard sRGB decoding for one channel in 0 to 1: a straight segment near black and a power
// curve above it. For example 0.5 becomes about 0.214.
float SrgbToLinear(float c)
{
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// Loads a catalogue texture as the scene does and keeps the host copy of its texels.
std::shared_ptr<ZeTexture> Load(ZeDevice& device, const TextureInfo& entry, Source& source)
{
    ZeTexture::Builder builder(device, entry);
    builder.LoadFile(ResourcePaths::texturesFolder + entry.name, true);
    builder.SetUsageByType();
    // Sampling an sRGB format gives the shader decoded, linear colours. The host copy must decode
    // in that case and only then, or every colour comparison would be off.
    const bool srgb = builder.Format() == VK_FORMAT_R8G8B8A8_SRGB;
    source.width = static_cast<int32_t>(builder.details.width);
    source.height = static_cast<int32_t>(builder.details.height);
    for (uint32_t texel : builder.pixels)
    {
        std::array<float, 4> value{};
        for (int c = 0; c < 4; ++c)
        {
            // Red is in the lowest byte, so channel c starts at bit 8 * c. Alpha is left out of
            // the decoding below because sRGB formats store it linearly.
            value[c] = static_cast<float>((texel >> (8 * c)) & 0xffu) / 255.0f;
            if (srgb && c < 3)
                value[c] = SrgbToLinear(value[c]);
        }
        // Appends in the order of builder.pixels, so `source` must arrive empty; a second Load()
        // into the same Source would leave the old texels in front.
        source.texels.push_back(value);
    }
    return std::make_shared<ZeTexture>(device, builder);
}

// The page shader's terrain function, evaluated on the host.
struct Terrain
{
    // Only references are held: both sources must outlive the Terrain that reads them.
    const Source& height;
    const Source& colour;

    // The height is the red channel, 0 to 1 and not yet scaled to world units. It is clamped at
    // the edges, unlike the colour, which repeats.
    float Height(float u, float v) const { return height.Bilinear(u, v, false)[0]; }

    // One sample of the terrain at (u, v): slope from the height map, a light term from the slope,
    // and a colour tinted by height. Texel() averages several of these for each page texel.
    std::array<float, 4> Shade(const TerrainPagePush& push, float u, float v) const
    {
        const float dx = 1.0f / height.width;
        const float dy = 1.0f / height.height;
        const float h = Height(u, v);
        // Central difference over one height texel to each side, turned into a slope in world
        // units. With a 1024-texel map and a worldSize of 3072, the two samples lie 2 / 1024 *
        // 3072 = 6 units apart, which is the divisor.
        const float sx =
            (Height(u + dx, v) - Height(u - dx, v)) * push.heightScale / (2.0f * dx * push.worldSize);
        const float sz =
            (Height(u, v + dy) - Height(u, v - dy)) * push.heightScale / (2.0f * dy * push.worldSize);
        // The surface normal is (-sx, 1, -sz) divided by this length. It is at least 1, so the
        // division below cannot be by zero.
        const float length = std::sqrt(sx * sx + 1.0f + sz * sz);
        // The direction (0.4, 0.8, 0.3) has squared length 0.16 + 0.64 + 0.09 = 0.89, so dividing
        // by the root makes it a unit vector.
        const float sun[3] = {0.4f / std::sqrt(0.89f), 0.8f / std::sqrt(0.89f), 0.3f / std::sqrt(0.89f)};
        const float lit = (-sx * sun[0] + sun[1] - sz * sun[2]) / length;
        // A slope turned away from the sun keeps 0.35 of the light, one facing it gets 1. Flat
        // ground has lit = 0.848 and so a light of about 0.90.
        const float light = 0.35f + 0.65f * std::max(lit, 0.0f);
        const float low[3] = {0.55f, 0.6f, 0.7f};
        const float high[3] = {1.15f, 1.1f, 1.0f};
        // The tiling factor takes the coordinates beyond 1, which is why this lookup repeats
        // instead of clamping.
        const auto base = colour.Bilinear(u * push.colourTiling, v * push.colourTiling, true);
        std::array<float, 4> result{};
        for (int c = 0; c < 3; ++c)
            result[c] = std::clamp(base[c] * (low[c] + (high[c] - low[c]) * h) * light, 0.0f, 1.0f);
        // Alpha carries the height itself, without light or tint, so the comparison of channel 3
        // checks the height lookup on its own.
        result[3] = h;
        return result;
    }

    // The RGBA8 texel (tx, ty) of the pushed page's square.
    std::array<float, 4> Texel(const TerrainPagePush& push, int32_t tx, int32_t ty) const
    {
        // How many source texels one page texel spans, taken over both textures and both axes. The
        // colour map counts with its tiling, since it passes that many times faster under the
        // page.
        const float footprint = std::max(
            std::max(push.uvStep[0] * colour.width, push.uvStep[1] * colour.height) * push.colourTiling,
            std::max(push.uvStep[0] * height.width, push.uvStep[1] * height.height));
        // Samples per axis. A footprint of 2.3 gives 3, hence 9 samples; anything above 3 gives 4,
        // hence 16. The lower bound keeps at least one sample when the page is finer than the
        // sources.
        const int taps = std::clamp(static_cast<int>(std::ceil(footprint)), 1, 4);
        // The corner of the page texel, not its centre: the loop adds the half steps. A single tap
        // lands at 0.5 of the step, two taps at 0.25 and 0.75.
        const float cu = push.uvOrigin[0] + tx * push.uvStep[0];
        const float cv = push.uvOrigin[1] + ty * push.uvStep[1];
        std::array<float, 4> sum{};
        for (int j = 0; j < taps; ++j)
            for (int i = 0; i < taps; ++i)
            {
                const auto s = Shade(push, cu + (i + 0.5f) / taps * push.uvStep[0],
                                     cv + (j + 0.5f) / taps * push.uvStep[1]);
                for (int c = 0; c < 4; ++c)
                    sum[c] += s[c];
            }
        // The mean in units of 1 / 255, left unrounded. The device stores whole numbers, so a
        // difference of up to half a unit comes from storage alone.
        for (float& c : sum)
            c = c / static_cast<float>(taps * taps) * 255.0f;
        return sum;
    }
};

class TerrainPages : public GpuTest
{
};

// Renders both pages in one command buffer and checks the result three ways: which texels changed,
// how close they are to the host's Terrain, and whether the coarse page agrees with the fine one
// where they overlap. The last check does not depend on the host copy of the shader.
TEST_F(TerrainPages, TwoPendingPagesFillTheirSquaresWithTheTerrainAndNothingElse)
{
    Source heightSource, colourSource;
    const auto height = Load(Device(), AssetCatalogue::heightmapH, heightSource);
    const auto colour = Load(Device(), AssetCatalogue::hologramBc, colourSource);

    std::shared_ptr<ZeTexture> atlas =
        CreateRenderTargetTexture(Device(), MakeTerrainRvtTargetInfo(kAtlasWidth, kAtlasHeight));
    // A full chain for a width of 4096: 4096 is 2 to the 12th, and halving down to 1 gives 13
    // levels.
    ASSERT_EQ(atlas->details.mipLevels, 13u);

    auto material = ZeMaterial::Create(
        Device(), MakeTerrainComputeMaterialInfo(
                      atlas, MakeTextureBindingInfo({height}, VK_SHADER_STAGE_COMPUTE_BIT, false, false),
                      MakeTextureBindingInfo({colour}, VK_SHADER_STAGE_COMPUTE_BIT, false, false)));

    // The level-5 page in slot 0 and page (3, 5) of level 2 in slot 9 (column 1, row 1).
    VirtualPageTable table;
    // Replaces the default atlas and square sizes with the small ones. The default grid of 8 x 8
    // slots and border of 4 stay, which gives cells of 4096 / 8 = 512 by 2048 / 8 = 256 texels.
    table.params.atlas = {static_cast<float>(kAtlasWidth), static_cast<float>(kAtlasHeight),
                          static_cast<float>(kSquare), static_cast<float>(kSquare)};
    const PageRef top{0, 5};
    // The index counts row by row within the level: level 2 has 8 pages to a side, so page (3, 5)
    // is 5 * 8 + 3 = 43.
    const PageRef detail{5 * 8 + 3, 2};
    table.pages[kTopPageKey] = {0, 0, 0, 0, 5, 0, {0, 0}};
    // Table keys run across all levels, so the index is offset by the first key of level 2: 1280 +
    // 43 = 1323. The entry starts with the slot (1, 1), then the page (3, 5) and the level.
    table.pages[kFirstPageKey[2] + detail.index] = {1, 1, 3, 5, 2, 0, {0, 0}};
    const std::vector<PageRef> pending{top, detail};

    // As the atlas's compute pass records it: level 0 into GENERAL, the pages, and back.
    const FrameInfo frame{};
    const auto start = std::chrono::steady_clock::now();
    VkCommandBuffer commands = Device().BeginSingleTimeCommands();
    RecordAtlasWriteBarrier(commands, atlas->handles.image);
    RecordPageRendering(commands, *material, frame, pending, table);
    RecordAtlasReadBarrier(commands, atlas->handles.image);
    Device().EndSingleTimeCommands(commands, GraphicsQueueKind);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // For information only; no expectation depends on the duration.
    std::cout << "two pages of " << kSquare << " x " << kSquare << " texels: " << seconds * 1000.0 << " ms\n"
              << std::flush;

    const std::vector<uint8_t> bytes =
        ZetorvinTest::ReadBack(Device(), *atlas, 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4);
    auto texel = [&](int32_t x, int32_t y)
    {
        std::array<uint8_t, 4> value;
        std::memcpy(value.data(), &bytes[(static_cast<size_t>(y) * kAtlasWidth + x) * 4], 4);
        return value;
    };
    // The atlas's initial fill serves as the mark for "not written". This works as long as the
    // terrain does not give 255 in all four channels of a texel, which would need full white at
    // full height.
    const std::array<uint8_t, 4> untouched{0xff, 0xff, 0xff, 0xff};

    // Inside the two squares every texel is written; everywhere else the atlas keeps its fill.
    const TerrainPagePush pushes[] = {MakeTerrainPagePush(top, table), MakeTerrainPagePush(detail, table)};
    EXPECT_EQ(pushes[0].squareOrigin, (std::array<int32_t, 2>{0, 0}));
    // Column 1 and row 1 of 512 x 256 cells. Width and height differ, so exchanged axes would not
    // pass.
    EXPECT_EQ(pushes[1].squareOrigin, (std::array<int32_t, 2>{512, 256}));
    size_t written = 0, stray = 0, unwritten = 0;
    for (int32_t y = 0; y < static_cast<int32_t>(kAtlasHeight); ++y)
        for (int32_t x = 0; x < static_cast<int32_t>(kAtlasWidth); ++x)
        {
            // `inside` is a flag for the union of both squares: a texel that lay in two
            // overlapping squares would be counted once and make `written` fall short of 131072.
            bool inside = false;
            for (const TerrainPagePush& push : pushes)
                inside = inside || (x >= push.squareOrigin[0] && x < push.squareOrigin[0] + kSquare &&
                                    y >= push.squareOrigin[1] && y < push.squareOrigin[1] + kSquare);
            const bool same = texel(x, y) == untouched;
            written += inside;
            unwritten += inside && same;
            stray += !inside && !same;
        }
    // Checks the squares themselves: both lie fully in the atlas and do not overlap. Without this,
    // the two zero counts below could hold for squares that were partly missing.
    EXPECT_EQ(written, 2u * kSquare * kSquare);
    EXPECT_EQ(unwritten, 0u);
    EXPECT_EQ(stray, 0u);

    // A grid of texels of each square, its border rows and columns included, against the host.
    const Terrain terrain{heightSource, colourSource};
    float worst = 0.0f;
    // In each list 4 and 251 are the first and last interior texel; values below 4 or above 251
    // lie in the border. An error of one texel in the border or the uv origin shows at these
    // places first.
    for (const TerrainPagePush& push : pushes)
        for (int32_t ty : {0, 3, 4, 37, 128, 200, 251, 252, 255})
            for (int32_t tx : {0, 2, 4, 61, 127, 190, 251, 253, 255})
            {
                const auto want = terrain.Texel(push, tx, ty);
                const auto got = texel(push.squareOrigin[0] + tx, push.squareOrigin[1] + ty);
                for (int c = 0; c < 4; ++c)
                {
                    worst = std::max(worst, std::abs(got[c] - want[c]));
                    // Two units leave room for the rounding to 8 bits and for the limited
                    // precision of the device's filtering and sRGB decoding.
                    EXPECT_NEAR(got[c], want[c], 2.0f)
                        << "mip " << push.mip << " texel " << tx << ", " << ty << " channel " << c;
                }
            }
    std::cout << "largest difference from the host evaluation: " << worst << " / 255\n" << std::flush;

    // The level-2 page, reduced by 8 in each direction, is the level-5 page over the same range:
    // level 2's page (3, 5) covers interior texels 93 to 123 and 155 to 185 of level 5.
    double total = 0.0;
    int32_t count = 0;
    for (int32_t by = 0; by < kInterior / 8; ++by)
        for (int32_t bx = 0; bx < kInterior / 8; ++bx)
        {
            // The page's uv range starts 3/8 and 5/8 of the way into the level-5 interior: 3 * 248
            // / 8 = 93 and 5 * 248 / 8 = 155. With the border added, the first texel read is (97,
            // 159) of slot 0.
            const auto coarse = texel(kBorder + 3 * kInterior / 8 + bx, kBorder + 5 * kInterior / 8 + by);
            for (int c = 0; c < 4; ++c)
            {
                float sum = 0.0f;
                // The 8 x 8 block of the fine page over the same ground. It starts after the
                // border of slot 9's square, at (516, 260), because border texels belong to the
                // neighbouring pages.
                for (int32_t y = 0; y < 8; ++y)
                    for (int32_t x = 0; x < 8; ++x)
                        sum += texel(512 + kBorder + 8 * bx + x, 256 + kBorder + 8 * by + y)[c];
                total += std::abs(sum / 64.0f - coarse[c]);
                ++count;
            }
        }
    const double meanDifference = total / count;
    std::cout << "level 5 against level 2 reduced by 8: mean difference " << meanDifference << " / 255\n"
              << std::flush;
    // A mean over 31 * 31 * 4 = 3844 values, not a limit for each: a coarse texel has at most 16
    // samples where the reduced fine block has at least 64, so single texels may differ more on
    // detailed ground.
    EXPECT_LT(meanDifference, 3.0);
}

// Uses lastFrameIndex as the witness: it is -1 until the material has been bound for a frame, so
// it tells whether RecordPageRendering() got as far as recording.
TEST_F(TerrainPages, NoPendingPagesRecordNothingAndABadEntryFailsBeforeRecording)
{
    std::shared_ptr<ZeTexture> atlas = CreateRenderTargetTexture(Device(), MakeTerrainRvtTargetInfo(64, 32));
    // The atlas also serves as both sampled textures. No page is dispatched in this test, so their
    // contents do not matter, only that the bindings can be built.
    std::shared_ptr<BindingInfo> sampled =
        MakeTextureBindingInfo({atlas}, VK_SHADER_STAGE_COMPUTE_BIT, false, false);
    auto material = ZeMaterial::Create(Device(), MakeTerrainComputeMaterialInfo(atlas, sampled, sampled));
    EXPECT_EQ(material->materialType, 4u);
    ASSERT_EQ(material->bindings.size(), 3u);
    EXPECT_EQ(material->bindings[0]->descriptorType, static_cast<uint32_t>(VK_DESCRIPTOR_TYPE_STORAGE_IMAGE));
    // The storage binding must point at the view of level 0 alone, the level that the pages are
    // written to.
    EXPECT_EQ(material->bindings[0]->infos[0].image.imageView, atlas->handles.mipViews[0]);

    VirtualPageTable table;
    const FrameInfo frame{};
    VkCommandBuffer commands = Device().BeginSingleTimeCommands();
    RecordPageRendering(commands, *material, frame, {}, table);
    EXPECT_EQ(material->lastFrameIndex, -1) << "nothing bound for no pages";
    // The first entry is good and the second is one past the 64 pages of level 2. The order
    // matters: if entries were checked one at a time while recording, the good one would already
    // have bound the material.
    EXPECT_THROW(RecordPageRendering(commands, *material, frame, {{0, 5}, {64, 2}}, table),
                 std::runtime_error);
    EXPECT_EQ(material->lastFrameIndex, -1) << "nothing bound before the bad entry was found";
    Device().EndSingleTimeCommands(commands, GraphicsQueueKind);
}

} // namespace
