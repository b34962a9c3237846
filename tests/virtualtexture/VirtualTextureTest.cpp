// The virtual texture's feedback decode, its encoding for the visibility shader, and the
// page placement and eviction of one analysis job, without threads or a device.
#include "FeedbackImage.hpp"

#include "VirtualTextureFrameSteps.hpp"
#include "VirtualTextureZeponent.hpp"
#include "ZeEntity.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using namespace Zetorvin;
using ZetorvinTest::FeedbackImage;

// Packs a texel with red in the lowest byte, the order in which FeedbackImage::Set() takes it
// apart. Each channel must be at most 255, as higher bits would run into the next one.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

// Runs one analysis on the calling thread, so its results can be checked as soon as it returns.
// The const_cast is needed because AnalyseFeedback() takes a pointer to mutable bytes. An empty
// image passes a size of 0 x 0, and its pointer may be null.
void RunJob(VirtualTextureZeponent& vt, const FeedbackImage& image)
{
    VirtualTextureZeponent::AnalyseFeedback(const_cast<uint8_t*>(image.bytes.data()), image.width,
                                            image.height, &vt);
}

uint32_t SlotOf(const VirtualTextureZeponent& vt, uint32_t key)
{
    // A missing page gives ~0u, which cannot be mistaken for a slot, as those run from 0 to 63.
    // The lookup uses find() so that asking does not insert an entry.
    const auto found = vt.resident.find(key);
    return found == vt.resident.end() ? ~0u : found->second;
}
} // namespace

TEST(VirtualTextureInit, StartsWithAllSlotsFreeNoPageAndTheFixedParameters)
{
    const VirtualTextureZeponent vt;
    EXPECT_TRUE(vt.requestTopPage);
    // Running sums of the pages per level: 1024, 256, 64, 16 and 4 lie before the single page of
    // level 5, whose key is therefore 1364. There are 1365 keys in all.
    EXPECT_EQ(vt.mipOffsets, (std::vector<uint32_t>{0, 1024, 1280, 1344, 1360, 1364}));
    ASSERT_EQ(vt.freeSlots.size(), 64u);
    // Stored in descending order because slots are taken from the back: slot 0 goes out first,
    // then 1. Evicted slots come back at the front, which makes the list a queue.
    for (uint32_t i = 0; i < 64; ++i)
        EXPECT_EQ(vt.freeSlots[i], 63 - i);
    EXPECT_TRUE(vt.pending.empty() && vt.rendered.empty() && vt.resident.empty());
    for (uint8_t byte : vt.pushConstants)
        EXPECT_EQ(byte, 0);

    // The GPU block, read as bytes: every entry zero, then the three vectors at 43680.
    const auto* block = reinterpret_cast<const uint8_t*>(&vt.PageTable());
    // 1365 entries of 32 bytes each make 43680. The shader reads this block by offset, so a change
    // in the size or order of the fields has to fail here.
    for (size_t i = 0; i < 43680; ++i)
        ASSERT_EQ(block[i], 0) << "byte " << i;
    // Copied out with memcpy, since reading floats through a byte pointer by a cast would break
    // the aliasing rules.
    float params[12];
    std::memcpy(params, block + 43680, sizeof(params));
    // The slot grid comes first and the page grid next. The fifth value is the border, and the
    // last four are the atlas size and the page square.
    const float expected[12] = {8, 8, 32, 32, 4, 5, 49152, 3072, 16384, 8192, 1024, 1024};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(params[i], expected[i]) << i;
}

TEST(VirtualTextureInit, TheRvtManagerEntityCarriesAnInitialisedComponent)
{
    const ZeEntity entity = ZeEntity::CreateRvtManager();
    EXPECT_EQ(entity.name, "RvtManager");
    ASSERT_TRUE(entity.virtualTexture);
    EXPECT_EQ(entity.virtualTexture->freeSlots.size(), 64u);
    EXPECT_EQ(entity.virtualTexture->mipOffsets.size(), 6u);
}

TEST(FeedbackDecode, BlueGivesTheLevelInItsBands)
{
    const struct
    {
        // The level is B / 51 rounded to nearest: 25 / 51 = 0.49 gives 0 and 26 / 51 = 0.51 gives
        // 1. Each pair holds the two ends of a band.
        uint32_t b, mip;
    } bands[] = {{0, 0},   {25, 0},  {26, 1},  {76, 1},  {77, 2},  {127, 2},
                 {128, 3}, {178, 3}, {179, 4}, {229, 4}, {230, 5}, {255, 5}};
    for (const auto& band : bands)
    {
        // With red and green at zero the page is (0, 0), so the key is the level's first one and
        // depends on blue alone.
        const auto decoded = DecodeFeedbackPixel(Rgba(0, 0, band.b, 128));
        ASSERT_TRUE(decoded) << band.b;
        EXPECT_EQ(decoded->key, kFirstPageKey[band.mip]) << band.b;
        EXPECT_EQ(decoded->request.mip, static_cast<float>(band.mip)) << band.b;
    }
}

// Only alpha from 1 to 254 is a request. The test takes the values right beside both ends, so the
// limits cannot drift by one.
TEST(FeedbackDecode, AlphaZeroOrFullRequestsNothing)
{
    EXPECT_FALSE(DecodeFeedbackPixel(Rgba(10, 10, 0, 0)));
    EXPECT_FALSE(DecodeFeedbackPixel(Rgba(10, 10, 0, 255)));
    EXPECT_TRUE(DecodeFeedbackPixel(Rgba(10, 10, 0, 1)));
    EXPECT_TRUE(DecodeFeedbackPixel(Rgba(10, 10, 0, 254)));
}

TEST(FeedbackDecode, FarEdgeValuesRequestTheLastPageOfTheRowOrColumn)
{
    // At level 0, R 252 to 255 rounds to x = 32, past the row: it must not become page (0, y + 1).
    for (uint32_t r = 252; r <= 255; ++r)
    {
        // 252 * 32 / 255 = 31.6, which rounds to 32. Left as it is, the key would be 32, the first
        // page of the next row.
        const auto decoded = DecodeFeedbackPixel(Rgba(r, 0, 0, 128));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->key, 31u) << r;
        EXPECT_EQ(decoded->request.x, 31.0f);
        const auto row5 = DecodeFeedbackPixel(Rgba(r, 160, 0, 128)); // y = 20
        ASSERT_TRUE(row5);
        // In row 20 the right key is 671. An unlimited x would give 672, which is page (0, 21) and
        // a valid key, so the mistake would go unnoticed without this check.
        EXPECT_EQ(row5->key, 20u * 32 + 31) << r;
    }
    EXPECT_EQ(DecodeFeedbackPixel(Rgba(251, 0, 0, 128))->key, 31u); // 31.498 rounds to 31
    EXPECT_EQ(DecodeFeedbackPixel(Rgba(0, 255, 0, 128))->key, 31u * 32);

    // Every level: R = G = 255 is the level's last page, never a neighbour or nothing.
    for (uint32_t mip = 0; mip < 6; ++mip)
    {
        const uint32_t side = PagesPerSide(mip);
        // 51 * mip is the exact blue value of the level, in the middle of its rounding band.
        const auto decoded = DecodeFeedbackPixel(Rgba(255, 255, 51 * mip, 128));
        ASSERT_TRUE(decoded) << mip;
        EXPECT_EQ(decoded->key, kFirstPageKey[mip] + side * side - 1) << mip;
        EXPECT_EQ(decoded->request.x, static_cast<float>(side - 1));
        EXPECT_EQ(decoded->request.y, static_cast<float>(side - 1));
        // Full red with no green must stay in the first row. This tells a limit on each axis from
        // a limit on the finished key, which the corner alone could not do.
        const auto right = DecodeFeedbackPixel(Rgba(255, 0, 51 * mip, 128));
        EXPECT_EQ(right->key, kFirstPageKey[mip] + side - 1) << mip;
    }
}

// With one page to a side, 128 / 255 rounds up to 1 and has to be brought back to 0; 127 rounds
// down to 0 by itself. Both halves of each axis are covered.
TEST(FeedbackDecode, EveryTexelAtLevelFiveRequestsTheTopPage)
{
    for (uint32_t r : {0u, 127u, 128u, 255u})
        for (uint32_t g : {0u, 127u, 128u, 255u})
        {
            const auto decoded = DecodeFeedbackPixel(Rgba(r, g, 255, 100));
            ASSERT_TRUE(decoded) << r << "," << g;
            EXPECT_EQ(decoded->key, kTopPageKey);
            EXPECT_EQ(decoded->request.x, 0.0f);
            EXPECT_EQ(decoded->request.y, 0.0f);
        }
}

// A coordinate is stored as x * 255 / side, rounded, and a level as 51 times its number. Alpha is
// 128, well inside the range that counts as a request.
TEST(FeedbackEncode, GivesTheDocumentedTexels)
{
    EXPECT_EQ(EncodeFeedbackPixel(0, 0, 0), Rgba(0, 0, 0, 128));
    EXPECT_EQ(EncodeFeedbackPixel(31, 1, 0), Rgba(247, 8, 0, 128));    // 247.03, 7.97
    EXPECT_EQ(EncodeFeedbackPixel(1, 1, 4), Rgba(128, 128, 204, 128)); // 127.5 rounds up
    EXPECT_EQ(EncodeFeedbackPixel(3, 2, 3), Rgba(191, 128, 153, 128)); // 191.25, 127.5
    EXPECT_EQ(EncodeFeedbackPixel(0, 0, 5), Rgba(0, 0, 255, 128));
}

// Covers all 1365 pages. Rounding to 8 bits moves a coordinate by at most half a step, which at
// level 0 is 0.5 * 32 / 255, about 0.06 of a page, far from the half page that would change the
// result.
TEST(FeedbackEncode, EveryPageDecodesBackToItself)
{
    for (uint32_t mip = 0; mip < 6; ++mip)
    {
        const uint32_t side = PagesPerSide(mip);
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
            {
                const auto decoded = DecodeFeedbackPixel(EncodeFeedbackPixel(x, y, mip));
                ASSERT_TRUE(decoded);
                ASSERT_EQ(decoded->key, kFirstPageKey[mip] + side * y + x) << x << "," << y << " @" << mip;
                ASSERT_EQ(decoded->request.x, static_cast<float>(x));
                ASSERT_EQ(decoded->request.y, static_cast<float>(y));
                ASSERT_EQ(decoded->request.mip, static_cast<float>(mip));
            }
    }
}

TEST(FeedbackAnalysis, AnAbsentComponentOrAnEmptyImageIsHarmless)
{
    // Without a component there is nothing to update, so the call has to return before touching
    // either pointer.
    VirtualTextureZeponent::AnalyseFeedback(nullptr, 4, 4, nullptr);
    VirtualTextureZeponent vt;
    // A null image is acceptable with a size of 0 x 0, because there is no texel to read.
    VirtualTextureZeponent::AnalyseFeedback(nullptr, 0, 0, &vt);
    // Still the first job: the top page is requested and placed.
    EXPECT_FALSE(vt.requestTopPage);
    EXPECT_EQ(SlotOf(vt, kTopPageKey), 0u);
}

TEST(FeedbackAnalysis, TheFirstJobPlacesTheTopPageInSlotZero)
{
    VirtualTextureZeponent vt;
    RunJob(vt, FeedbackImage(0, 0));
    const VirtualPage& top = vt.PageTable().pages[kTopPageKey];
    EXPECT_EQ(top.slotX, 0u);
    EXPECT_EQ(top.slotY, 0u);
    EXPECT_EQ(top.mip, 5u);
    // The page has a slot but no content yet. It becomes valid only when a later job finds it
    // among the rendered pages.
    EXPECT_EQ(top.valid, 0u);
    ASSERT_EQ(vt.pending.size(), 1u);
    // A pending entry holds the index within its level, here 0, not the table key 1364.
    EXPECT_EQ(vt.pending[0].index, 0u);
    EXPECT_EQ(vt.pending[0].mip, 5u);
    EXPECT_EQ(vt.freeSlots.size(), 63u);

    // Later jobs ask for it only from the feedback, and it is never evicted.
    MoveRenderedPages(vt);
    // The page was handed over, so this job marks it valid. It is absent from the feedback here
    // and must still keep its slot.
    RunJob(vt, FeedbackImage(0, 0));
    EXPECT_TRUE(vt.pending.empty());
    EXPECT_EQ(SlotOf(vt, kTopPageKey), 0u);
    EXPECT_EQ(vt.PageTable().pages[kTopPageKey].valid, 1u);
}

TEST(FeedbackAnalysis, CoarseLevelsAreServedFirstAndSlotsGoOutInOrder)
{
    VirtualTextureZeponent vt;
    // The requests are put in neither key nor level order, so the order of placement must come
    // from the job. The four texels left at zero request nothing.
    FeedbackImage image(4, 2);
    image.Request(0, 3, 2, 0); // level 0, key 67
    image.Request(1, 1, 0, 0); // level 0, key 1
    image.Request(5, 0, 0, 1); // level 1, key 1024
    image.Request(7, 1, 1, 4); // level 4, key 1363
    RunJob(vt, image);

    // Top page, then level 4, level 1 and level 0 by increasing index.
    const uint32_t expected[][2] = {{kTopPageKey, 0}, {1363, 1}, {1024, 2}, {1, 3}, {67, 4}};
    ASSERT_EQ(vt.pending.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        const uint32_t key = expected[i][0];
        EXPECT_EQ(SlotOf(vt, key), expected[i][1]) << key;
        EXPECT_EQ(vt.pending[i].mip, vt.PageTable().pages[key].mip);
        // Index plus level offset gives the key back, which shows that `pending` and the table
        // describe the same page.
        EXPECT_EQ(vt.pending[i].index + vt.mipOffsets[vt.pending[i].mip], key);
    }
    const VirtualPage& page = vt.PageTable().pages[67];
    EXPECT_EQ(page.pageX, 3);
    EXPECT_EQ(page.pageY, 2);
    // Slot 4 lies in column 4 of row 0, as a row holds 8 slots.
    EXPECT_EQ(page.slotX, 4u);
    EXPECT_EQ(page.slotY, 0u);
}

TEST(FeedbackAnalysis, WhenSlotsRunOutTheLowestKeysOfALevelWin)
{
    VirtualTextureZeponent vt;
    // 70 requests and the top page compete for 64 slots. The top page takes slot 0, which leaves
    // 63 for keys 0 to 62.
    FeedbackImage image(10, 7);
    for (int32_t n = 0; n < 70; ++n) // level-0 pages, keys 69 down to 0 in visiting order of texels
        image.Request(n, static_cast<uint32_t>(69 - n) % 32, static_cast<uint32_t>(69 - n) / 32, 0);
    RunJob(vt, image);
    EXPECT_TRUE(vt.freeSlots.empty());
    EXPECT_EQ(vt.pending.size(), 64u);
    EXPECT_EQ(SlotOf(vt, kTopPageKey), 0u);
    // Each key sits one slot further on, behind the top page. Since the texels ask in descending
    // order, this also shows that the order of texels has no influence.
    for (uint32_t key = 0; key < 63; ++key)
        EXPECT_EQ(SlotOf(vt, key), key + 1) << key;
    for (uint32_t key = 63; key < 70; ++key)
        EXPECT_FALSE(vt.resident.contains(key)) << key;
    const VirtualPage& last = vt.PageTable().pages[62];
    // Slot 63, the last one: 63 % 8 = 7 and 63 / 8 = 7.
    EXPECT_EQ(last.slotX, 7u);
    EXPECT_EQ(last.slotY, 7u);
}

TEST(FeedbackAnalysis, ThePendingLimitStopsPlacement)
{
    const struct
    {
        size_t alreadyPending;
        size_t placed;
    } cases[] = {{0, 3}, {63, 2}, {64, 1}, {65, 0}};
    for (const auto& c : cases)
    {
        VirtualTextureZeponent vt;
        // Filler entries that have no slot and are not resident, so resident.size() counts only
        // what this job placed.
        vt.pending.assign(c.alreadyPending, PageRef{});
        FeedbackImage image(2, 1);
        image.Request(0, 0, 0, 0);
        image.Request(1, 1, 0, 0);
        RunJob(vt, image);
        EXPECT_EQ(vt.pending.size() - c.alreadyPending, c.placed) << c.alreadyPending;
        EXPECT_EQ(vt.resident.size(), c.placed);
    }
}

TEST(FeedbackAnalysis, TwoTexelsOfOnePageMakeOneRequest)
{
    VirtualTextureZeponent vt;
    FeedbackImage image(3, 3);
    image.Request(0, 5, 6, 0);
    // 43 * 32 / 255 = 5.4 and 51 * 32 / 255 = 6.4 round to page (5, 6), and blue 10 to level 0.
    // The bytes differ from those of the first request, so duplicates have to be found by key and
    // not by texel value.
    image.Set(2, 2, Rgba(43, 51, 10, 7)); // also (5, 6) at level 0, another encoding
    RunJob(vt, image);
    EXPECT_EQ(vt.pending.size(), 2u); // the top page and one
    EXPECT_EQ(SlotOf(vt, 6 * 32 + 5), 1u);
    EXPECT_EQ(vt.resident.size(), 2u);
}

TEST(FeedbackAnalysis, RenderedPagesBecomeValidAndKeepTheirSlots)
{
    VirtualTextureZeponent vt;
    FeedbackImage image(2, 1);
    image.Request(0, 2, 0, 0);
    image.Request(1, 1, 1, 2);
    RunJob(vt, image);
    // A copy, not a reference: the second job changes the table in place, and the slots from
    // before are needed for comparison.
    const VirtualPageTable before = vt.PageTable();
    // Takes the part of the device: the pages count as rendered, and the next job marks them
    // valid.
    MoveRenderedPages(vt);
    RunJob(vt, image);

    EXPECT_TRUE(vt.rendered.empty());
    EXPECT_TRUE(vt.pending.empty());
    // Page (2, 0) of level 0, page (1, 1) of level 2, which is index 1 * 8 + 1 = 9, and the top
    // page.
    for (uint32_t key : {2u, 1280u + 9u, kTopPageKey})
    {
        const VirtualPage& page = vt.PageTable().pages[key];
        EXPECT_EQ(page.valid, 1u) << key;
        EXPECT_EQ(page.slotX, before.pages[key].slotX) << key;
        EXPECT_EQ(page.slotY, before.pages[key].slotY) << key;
    }
}

TEST(FeedbackAnalysis, UnrequestedPagesGiveTheirSlotsBackToTheFront)
{
    VirtualTextureZeponent vt;
    FeedbackImage first(2, 1);
    first.Request(0, 0, 0, 0); // key 0 -> slot 1
    first.Request(1, 1, 0, 0); // key 1 -> slot 2
    RunJob(vt, first);
    MoveRenderedPages(vt);

    FeedbackImage second(1, 1);
    second.Request(0, 1, 0, 0);
    RunJob(vt, second);
    EXPECT_FALSE(vt.resident.contains(0));
    EXPECT_EQ(SlotOf(vt, 1), 2u);
    // The freed slot goes to the front, the end that is used last, so its old texels stay in the
    // atlas for as long as other slots are free.
    EXPECT_EQ(vt.freeSlots.front(), 1u);
    const VirtualPage& evicted = vt.PageTable().pages[0];
    EXPECT_EQ(evicted.valid, 0u);
    EXPECT_EQ(evicted.slotX, 1u); // the rest of the entry is left as it was
    EXPECT_EQ(vt.PageTable().pages[1].valid, 1u);
    EXPECT_TRUE(vt.resident.contains(kTopPageKey)); // not requested, never evicted

    // The freed slot is handed out only after every slot that was free before it.
    FeedbackImage third(63, 1);
    third.Request(0, 1, 0, 0);
    for (int32_t n = 1; n < 63; ++n)
        third.Request(n, static_cast<uint32_t>(n + 99) % 32, static_cast<uint32_t>(n + 99) / 32, 0);
    RunJob(vt, third);
    // Keys 100 to 160 take slots 3 to 63 in order, and key 161 gets slot 1. Key 1 stays in slot 2
    // and uses up none of them.
    EXPECT_EQ(SlotOf(vt, 100), 3u);
    EXPECT_EQ(SlotOf(vt, 160), 63u);
    EXPECT_EQ(SlotOf(vt, 161), 1u);
    EXPECT_TRUE(vt.freeSlots.empty());
}

TEST(FeedbackAnalysis, APagePlacedInTheJobBeforeIsEvictedWhenNoLongerRequested)
{
    VirtualTextureZeponent vt;
    FeedbackImage image(1, 1);
    image.Request(0, 0, 0, 4); // key 1360
    RunJob(vt, image);
    ASSERT_TRUE(vt.resident.contains(1360));
    MoveRenderedPages(vt);
    // One job without a request is enough for eviction; there is no period of grace for pages
    // placed just before.
    RunJob(vt, FeedbackImage(0, 0));
    EXPECT_FALSE(vt.resident.contains(1360));
    EXPECT_EQ(vt.PageTable().pages[1360].valid, 0u);
    // EvictPage() reports whether it removed something: false for a page that has already gone and
    // for a negative key, which must not be used as an index.
    EXPECT_FALSE(vt.EvictPage(1360));
    EXPECT_FALSE(vt.EvictPage(-1));
    EXPECT_TRUE(vt.EvictPage(static_cast<int32_t>(kTopPageKey))); // only the job spares it
}
