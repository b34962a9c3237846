// The reference-picture comparison: what counts as a differing pixel and how the share is taken.
#include "ImageCompare.hpp"

#include <gtest/gtest.h>

using ZetorvinTest::CompareImages;
using ZetorvinTest::RgbaImage;

namespace
{
RgbaImage Filled(uint32_t width, uint32_t height, uint8_t value)
{
    // The cast comes first so that the whole product is computed in size_t and not in 32 bits.
    return {width, height, std::vector<uint8_t>(size_t(width) * height * 4, value)};
}
} // namespace

TEST(ImageCompare, ToleranceIsPerChannelAndInclusive)
{
    struct Case
    {
        size_t channel;
        int delta;
        bool differs;
    };
    // With a tolerance of 5, a distance of 5 still matches and 6 differs, in both directions.
    // Channel 3 shows that alpha counts too.
    const Case cases[] = {{0, 5, false}, {0, 6, true}, {1, -5, false},
                          {2, -6, true}, {3, 6, true}, {3, 5, false}};
    for (const Case& c : cases)
    {
        const RgbaImage a = Filled(4, 2, 100);
        RgbaImage b = a;
        // Changes one channel of pixel 3, the last of the first row; values from 94 to 106 fit a
        // byte without wrapping.
        b.pixels[3 * 4 + c.channel] = uint8_t(100 + c.delta);
        const auto result = CompareImages(a, b, 5);
        EXPECT_EQ(result.differing, c.differs ? 1u : 0u) << "channel " << c.channel << " delta " << c.delta;
        EXPECT_EQ(result.total, 8u);
        ASSERT_EQ(result.diff.pixels.size(), a.pixels.size());
        // The difference picture stays opaque at this pixel even when alpha is the channel that
        // differs.
        EXPECT_EQ(result.diff.pixels[3 * 4 + 3], 255);
    }
}

TEST(ImageCompare, FractionCountsPixelsNotChannels)
{
    const RgbaImage a = Filled(10, 10, 0);
    RgbaImage b = a;
    for (size_t c = 0; c < 4; ++c)
        b.pixels[c] = 200; // one pixel, every channel off
    // Pixel 99 is the last one, and 7 is above the tolerance of 5. Two of 100 pixels differ, hence
    // 0.02.
    b.pixels[99 * 4 + 1] = 7;
    const auto result = CompareImages(a, b, 5);
    EXPECT_EQ(result.differing, 2u);
    EXPECT_DOUBLE_EQ(result.Fraction(), 0.02);
    EXPECT_EQ(result.diff.pixels[0], 255); // 200 scaled up, clamped
    // The difference of 7 is scaled by 8 to 56.
    EXPECT_EQ(result.diff.pixels[99 * 4 + 1], 56);
}

TEST(ImageCompare, DifferentSizesDifferEverywhere)
{
    // All bytes are equal, so only the size can cause the difference. The total comes from the
    // larger picture: 4 * 5 = 20.
    const auto result = CompareImages(Filled(4, 4, 9), Filled(4, 5, 9), 5);
    EXPECT_EQ(result.total, 20u);
    EXPECT_EQ(result.differing, 20u);
    EXPECT_DOUBLE_EQ(result.Fraction(), 1.0);
}
