// Decoding of the window icon's pixels.
#include "TestImages.hpp"

#include "ImageDecode.hpp"
#include "WindowIcon.hpp"

#include <gtest/gtest.h>

namespace
{
using namespace Zetorvin;

// The flipped load runs first on purpose: it shows that LoadIconImage gets its row order from its
// own request and not from the call before it. With the two swapped, the test could pass without
// proving that.
TEST(WindowIcon, RowsComeTopFirstWhateverTheLastTextureLoadAskedFor)
{
    ZetorvinTest::ScratchFolder folder("ui-icon");
    // Top row red, bottom row blue; TGA stores bottom-up, the decoder hands rows top first.
    std::vector<uint8_t> texels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    const std::string path = folder.File("icon.tga");
    ZetorvinTest::WriteBytes(path, ZetorvinTest::EncodeTga(2, 2, 4, texels, false));
    std::vector<uint32_t> flipped;
    // A texture load leaves the decoder flipping.
    ASSERT_TRUE(DecodeImageAppend(*ReadImageFile(path), true, flipped));
    // The bytes R, G, B, A read as one little-endian word put red lowest, so opaque blue is
    // 0xFFFF0000 and opaque red 0xFF0000FF.
    ASSERT_EQ(flipped[0], 0xFFFF0000u) << "flipped: blue first";

    const std::optional<IconImage> icon = LoadIconImage(path);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 2u);
    EXPECT_EQ(icon->height, 2u);
    ASSERT_EQ(icon->texels.size(), 4u);
    EXPECT_EQ(icon->texels[0], 0xFF0000FFu) << "red top row first";
    EXPECT_EQ(icon->texels[3], 0xFFFF0000u);
    // A file that is not there gives an empty optional, not an exception.
    EXPECT_FALSE(LoadIconImage(folder.File("missing.tga")));
}

TEST(WindowIcon, LargerThanTheWindowTakesIsScaledDownKeepingItsShapeAndColour)
{
    auto image = [](uint32_t width, uint32_t height)
    {
        IconImage icon;
        icon.width = width;
        icon.height = height;
        icon.texels.assign(size_t(width) * height, 0xFF3080C0u); // opaque, one colour
        return icon;
    };
    // The longer side comes down to 256 and the other follows in proportion: 1000x250 gives 250 *
    // 256 / 1000 = 64. For 4097x1 the short side would fall below one texel, so it is held at 1.
    // Sizes already within 256, such as 200x48, are not enlarged.
    const struct
    {
        uint32_t width, height, fittedWidth, fittedHeight;
    } cases[] = {{4096, 4096, 256, 256}, {2048, 2048, 256, 256}, {1000, 250, 256, 64}, {300, 600, 128, 256},
                 {4097, 1, 256, 1},      {256, 256, 256, 256},   {200, 48, 200, 48}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const IconImage fitted = FitIconImage(image(c.width, c.height));
        EXPECT_EQ(fitted.width, c.fittedWidth);
        EXPECT_EQ(fitted.height, c.fittedHeight);
        ASSERT_EQ(fitted.texels.size(), size_t(c.fittedWidth) * c.fittedHeight);
        for (const uint32_t texel :
             {fitted.texels.front(), fitted.texels[fitted.texels.size() / 2], fitted.texels.back()})
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(int(texel >> (8 * channel) & 0xFF), int(0xFF3080C0u >> (8 * channel) & 0xFF), 1)
                    << "channel " << channel;
    }
    // Halving a two-column image averages its columns: red and blue give their mixture.
    IconImage halves;
    halves.width = 512;
    halves.height = 2;
    // The width is even, so the parity of i is that of the column in both rows.
    for (uint32_t i = 0; i < 1024; ++i)
        halves.texels.push_back(i % 2 == 0 ? 0xFF0000FFu : 0xFFFF0000u);
    const IconImage mixed = FitIconImage(std::move(halves));
    ASSERT_EQ(mixed.width, 256u);
    ASSERT_EQ(mixed.height, 1u);
    // Each result texel covers two red and two blue ones. Averaging the stored bytes would give at
    // most 0x80, which the strict comparison rejects; half intensity in linear light encodes to
    // about 0xBC.
    EXPECT_GT(mixed.texels[100] & 0xFF, 0x80u) << "red, in linear light";
    EXPECT_GT(mixed.texels[100] >> 16 & 0xFF, 0x80u) << "blue, in linear light";
}

} // namespace
