// Where a virtual-texture page lands in the atlas and which uv range it shows: slot cells, page
// squares and their border, the pushed block, and the hand-over of rendered pages.
#include "ExpectThrowMessage.hpp"

#include "TerrainPageLayout.hpp"
#include "VirtualTextureFrameSteps.hpp"

#include <gtest/gtest.h>

namespace
{
using namespace Zetorvin;
using ZetorvinTest::ExpectThrowMessage;

// The pushed values are floats, so exact equality cannot be asked. At level 0 one texel is 1 / (32
// * 1016), about 3.1e-5 in uv, so the tolerance is roughly a thirtieth of the smallest texel.
constexpr double kUvTolerance = 1e-6;

// A table in which one page has a slot and all else is default. Slots count row by row: slot 9
// becomes column 1, row 1. The entry's page position and level stay unset, so the tests that use
// it also show that the pushed page comes from the PageRef.
VirtualPageTable TableWith(uint32_t key, uint32_t slot)
{
    VirtualPageTable table;
    table.pages[key].slotX = slot % kAtlasSlotsPerRow;
    table.pages[key].slotY = slot / kAtlasSlotsPerRow;
    return table;
}

TEST(TerrainPageLayout, PageOfAListEntryAtEachLevel)
{
    struct Case
    {
        PageRef ref;
        PagePosition page;
    };
    // The key is the index plus the first key of the level. Index 43 at level 2, with 8 pages to a
    // side, is x = 43 % 8 = 3, y = 43 / 8 = 5 and key 1280 + 43 = 1323.
    const Case cases[] = {
        {{0, 0}, {0, 0, 0, 0}},     {{1023, 0}, {0, 31, 31, 1023}}, {{33, 0}, {0, 1, 1, 33}},
        {{17, 1}, {1, 1, 1, 1041}}, {{43, 2}, {2, 3, 5, 1323}},     {{15, 3}, {3, 3, 3, 1359}},
        {{2, 4}, {4, 0, 1, 1362}},  {{0, 5}, {5, 0, 0, 1364}},
    };
    for (const Case& c : cases)
    {
        const PagePosition page = PageOf(c.ref);
        EXPECT_EQ(page.mip, c.page.mip) << c.ref.index << " @ " << c.ref.mip;
        EXPECT_EQ(page.x, c.page.x) << c.ref.index << " @ " << c.ref.mip;
        EXPECT_EQ(page.y, c.page.y) << c.ref.index << " @ " << c.ref.mip;
        EXPECT_EQ(page.key, c.page.key) << c.ref.index << " @ " << c.ref.mip;
    }
    // One step past each limit: level 6 after the top level 5, then index 32 * 32 at level 0, 8 *
    // 8 at level 2 and 1 at level 5, which has a single page.
    for (const PageRef bad : {PageRef{0, 6}, PageRef{1024, 0}, PageRef{64, 2}, PageRef{1, 5}})
        ExpectThrowMessage([&] { PageOf(bad); }, "ZETORVIN ERROR::Page outside the virtual texture");
}

TEST(TerrainPageLayout, SlotCellsSquaresAndInteriorsOfTheAtlas)
{
    // The defaults: a 16384 x 8192 atlas of 8 x 8 slots gives cells of 2048 x 1024. The 1024
    // square sits at the left of its cell, and a border of 4 on each side leaves 1016 for the
    // interior.
    const VirtualTextureParams params;
    struct Case
    {
        uint32_t slotX, slotY;
        TexelRect cell, square, interior;
    };
    const Case cases[] = {
        {0, 0, {0, 0, 2048, 1024}, {0, 0, 1024, 1024}, {4, 4, 1016, 1016}},
        {1, 1, {2048, 1024, 2048, 1024}, {2048, 1024, 1024, 1024}, {2052, 1028, 1016, 1016}},
        {7, 0, {14336, 0, 2048, 1024}, {14336, 0, 1024, 1024}, {14340, 4, 1016, 1016}},
        {7, 7, {14336, 7168, 2048, 1024}, {14336, 7168, 1024, 1024}, {14340, 7172, 1016, 1016}},
    };
    auto expectRect = [](const TexelRect& got, const TexelRect& want, const char* what)
    {
        EXPECT_EQ(got.x, want.x) << what;
        EXPECT_EQ(got.y, want.y) << what;
        EXPECT_EQ(got.width, want.width) << what;
        EXPECT_EQ(got.height, want.height) << what;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.slotX << ", " << c.slotY);
        expectRect(SlotCell(c.slotX, c.slotY, params), c.cell, "cell");
        expectRect(PageSquare(c.slotX, c.slotY, params), c.square, "square");
        expectRect(PageInterior(c.slotX, c.slotY, params), c.interior, "interior");
        const TexelRect square = PageSquare(c.slotX, c.slotY, params);
        // The bottom row has no slack: slot (7, 7) ends at 7168 + 1024 = 8192, exactly the atlas
        // height.
        EXPECT_LE(square.x + square.width, 16384);
        EXPECT_LE(square.y + square.height, 8192);
    }

    ExpectThrowMessage([&] { SlotCell(8, 0, params); }, "ZETORVIN ERROR::Atlas slot outside the slot grid");
    ExpectThrowMessage([&] { SlotCell(0, 8, params); }, "ZETORVIN ERROR::Atlas slot outside the slot grid");
    VirtualTextureParams tooTall = params;
    // The square's height. Cells are 1024 high, so one more texel would reach into the slot below,
    // while the width still has room.
    tooTall.atlas[3] = 1025.0f;
    ExpectThrowMessage([&] { PageSquare(0, 0, tooTall); },
                       "ZETORVIN ERROR::Page square does not fit its atlas slot");
    VirtualTextureParams allBorder = params;
    // The border. At 512 on both sides, nothing of the 1024 square would be left as interior.
    allBorder.levels[0] = 512.0f;
    ExpectThrowMessage([&] { PageSquare(0, 0, allBorder); },
                       "ZETORVIN ERROR::Page square does not fit its atlas slot");
}

TEST(TerrainPageLayout, PushedBlockCoversThePageRangeAndItsBorderAtEachLevel)
{
    const VirtualTextureParams params;
    // At each level the last page is used, since it has the largest coordinates and its border
    // reaches beyond uv 1.
    for (uint32_t mip = 0; mip <= kVirtualTopMip; ++mip)
    {
        SCOPED_TRACE(testing::Message() << "level " << mip);
        const uint32_t side = PagesPerSide(mip);
        const PageRef ref{side * side - 1, mip}; // the last page of the level
        // Slots 9 to 14 lie in row 1, columns 1 to 6, so neither coordinate is zero and a dropped
        // term in the origin would be noticed.
        const uint32_t slot = 9 + mip;
        const TerrainPagePush push =
            MakeTerrainPagePush(ref, TableWith(kFirstPageKey[mip] + ref.index, slot));

        EXPECT_EQ(push.squareOrigin[0], static_cast<int32_t>(slot % 8) * 2048);
        EXPECT_EQ(push.squareOrigin[1], static_cast<int32_t>(slot / 8) * 1024);
        EXPECT_EQ(push.squareSize[0], 1024);
        EXPECT_EQ(push.squareSize[1], 1024);
        EXPECT_EQ(push.slot[0], slot % 8);
        EXPECT_EQ(push.slot[1], slot / 8);
        EXPECT_EQ(push.page[0], static_cast<int32_t>(side - 1));
        EXPECT_EQ(push.page[1], static_cast<int32_t>(side - 1));
        EXPECT_EQ(push.mip, mip);
        EXPECT_EQ(push.worldSize, 3072.0f);
        EXPECT_EQ(push.heightScale, kTerrainHeightScale);
        EXPECT_EQ(push.colourTiling, kTerrainColourTiling);

        // The interior's texel centres span exactly the page's uv range, 1016 texels across it.
        const double first = (side - 1 + 0.5 / 1016.0) / side;
        const double last = (side - 0.5 / 1016.0) / side;
        const auto a = SquareTexelUv(push, 4, 4);
        // 1019 is the last interior column and row: 4 + 1016 - 1.
        const auto b = SquareTexelUv(push, 1019, 1019);
        EXPECT_NEAR(a[0], first, kUvTolerance);
        EXPECT_NEAR(a[1], first, kUvTolerance);
        EXPECT_NEAR(b[0], last, kUvTolerance);
        EXPECT_NEAR(b[1], last, kUvTolerance);
        // The outer border texel lies four texels past the texture's far edge.
        EXPECT_NEAR(SquareTexelUv(push, 1023, 0)[0], 1.0 + 3.5 / 1016.0 / side, kUvTolerance);
        // The centre of texel 0 lies 3.5 texels before the page: four border texels, less the half
        // to its centre.
        EXPECT_NEAR(SquareTexelUv(push, 0, 0)[1], (side - 1 - 3.5 / 1016.0) / side, kUvTolerance);

        // This rectangle runs along the outer edges of the square, not through texel centres, so
        // the offsets are a full 4 texels and not 3.5. It is held to a much tighter tolerance than
        // the pushed floats.
        const UvRect square = PageSquareUvRect(PageOf(ref), params);
        EXPECT_NEAR(square.u0, (side - 1 - 4.0 / 1016.0) / side, 1e-12);
        EXPECT_NEAR(square.v1, (side + 4.0 / 1016.0) / side, 1e-12);
    }
    // A table entry whose slot is outside the grid never reaches the shader.
    VirtualPageTable bad;
    // Column 8 is one past the grid's 0 to 7. The page itself is valid, so the exception can only
    // come from the slot.
    bad.pages[kTopPageKey].slotX = 8;
    ExpectThrowMessage(
        [&] {
            MakeTerrainPagePush({0, 5}, bad);
        },
        "ZETORVIN ERROR::Atlas slot outside the slot grid");
}

// Without this agreement, filtering across the edge of two pages would blend different ground and
// show a seam.
TEST(TerrainPageLayout, NeighbouringPagesShareEdgesAndTheirBordersContinueEachOther)
{
    const VirtualTextureParams params;
    // The top level is left out: it has one page and so no neighbours.
    for (uint32_t mip = 0; mip < kVirtualTopMip; ++mip)
    {
        SCOPED_TRACE(testing::Message() << "level " << mip);
        const uint32_t side = PagesPerSide(mip);
        // A page next to the middle, (15, 15) at level 0 and (0, 0) at level 4, so that a page to
        // the right and one below exist at each level tested.
        const uint32_t x = side / 2 - 1, y = side / 2 - 1;
        const PageRef here{y * side + x, mip};
        const PageRef right{y * side + x + 1, mip};
        const PageRef below{(y + 1) * side + x, mip};
        const UvRect a = PageUvRect(PageOf(here));
        // Exact equality is meant here. An edge is a whole number over a power of two, which
        // floating point holds without rounding, so neighbours can share the very same value with
        // neither gap nor overlap.
        EXPECT_EQ(a.u1, PageUvRect(PageOf(right)).u0);
        EXPECT_EQ(a.v1, PageUvRect(PageOf(below)).v0);
        EXPECT_EQ(a.v0, PageUvRect(PageOf(right)).v0);

        // Different slots: the shared uv does not depend on where the pages sit.
        const auto push = [&](const PageRef& ref, uint32_t slot)
        { return MakeTerrainPagePush(ref, TableWith(kFirstPageKey[mip] + ref.index, slot)); };
        // Slots (3, 0), (0, 5) and (7, 7): far apart in the atlas, in different rows and columns.
        const TerrainPagePush p = push(here, 3), r = push(right, 40), d = push(below, 63);
        for (int32_t k = 0; k < 4; ++k)
        {
            // The right border of `here` repeats the first interior columns of `right`, and the
            // left border of `right` the last interior columns of `here`; likewise downwards.
            EXPECT_NEAR(SquareTexelUv(p, 1020 + k, 500)[0], SquareTexelUv(r, 4 + k, 500)[0], kUvTolerance);
            EXPECT_NEAR(SquareTexelUv(r, k, 500)[0], SquareTexelUv(p, 1016 + k, 500)[0], kUvTolerance);
            EXPECT_NEAR(SquareTexelUv(p, 500, 1020 + k)[1], SquareTexelUv(d, 500, 4 + k)[1], kUvTolerance);
            // Going down must not move u: both pages are in the same column, so column 500 has the
            // same u in each.
            EXPECT_NEAR(SquareTexelUv(p, 500, 1020 + k)[0], SquareTexelUv(d, 500, 1020 + k)[0], kUvTolerance);
        }
    }
}

TEST(TerrainPageLayout, EachPageIsTiledByItsFourChildrenOneLevelDown)
{
    for (uint32_t mip = 1; mip <= kVirtualTopMip; ++mip)
    {
        const uint32_t side = PagesPerSide(mip);
        // The last page again. At level 4 it is (1, 1), and its children at level 3, with 4 pages
        // to a side, are index 2 * 4 + 2 = 10 for the top left and 3 * 4 + 3 = 15 for the bottom
        // right.
        const PagePosition parent = PageOf({side * side - 1, mip});
        const uint32_t childSide = PagesPerSide(mip - 1);
        const UvRect whole = PageUvRect(parent);
        const UvRect topLeft = PageUvRect(PageOf({2 * parent.y * childSide + 2 * parent.x, mip - 1}));
        const UvRect bottomRight =
            PageUvRect(PageOf({(2 * parent.y + 1) * childSide + 2 * parent.x + 1, mip - 1}));
        EXPECT_EQ(topLeft.u0, whole.u0) << mip;
        EXPECT_EQ(topLeft.v0, whole.v0) << mip;
        EXPECT_EQ(bottomRight.u1, whole.u1) << mip;
        EXPECT_EQ(bottomRight.v1, whole.v1) << mip;
        // The two diagonal children meet at the parent's centre. Together with the outer edges
        // above, this fixes the split without looking at the other two children.
        EXPECT_EQ(topLeft.u1, bottomRight.u0) << mip;
    }
}

TEST(TerrainPageLayout, RenderedPagesMoveFromPendingInOrder)
{
    VirtualTextureZeponent vt;
    // A page handed over earlier and not yet taken by a job. It must stay in front, so the pending
    // pages have to be appended and not put in its place.
    vt.rendered = {{7, 0}};
    vt.pending = {{0, 5}, {43, 2}, {1023, 0}};
    MoveRenderedPages(vt);
    EXPECT_TRUE(vt.pending.empty());
    ASSERT_EQ(vt.rendered.size(), 4u);
    const uint32_t indices[] = {7, 0, 43, 1023};
    const uint32_t mips[] = {0, 5, 2, 0};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(vt.rendered[i].index, indices[i]) << i;
        EXPECT_EQ(vt.rendered[i].mip, mips[i]) << i;
    }
    // With nothing pending a second call must change nothing; handing the same pages over twice
    // would leave duplicates here.
    MoveRenderedPages(vt);
    EXPECT_EQ(vt.rendered.size(), 4u);
}

} // namespace
