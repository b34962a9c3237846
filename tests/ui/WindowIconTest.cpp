// Decoding of the window icon's pixels.
#include "TestImages.hpp"

#include "ImageDecode.hpp"
#include "WindowIcon.hpp"

#include <gtest/gtest.h>

namespace
{
using namespace Zetorvin;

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
    ASSERT_EQ(flipped[0], 0xFFFF0000u) << "flipped: blue first";

    const std::optional<IconImage> icon = LoadIconImage(path);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 2u);
    EXPECT_EQ(icon->height, 2u);
    ASSERT_EQ(icon->texels.size(), 4u);
    EXPECT_EQ(icon->texels[0], 0xFF0000FFu) << "red top row first";
    EXPECT_EQ(icon->texels[3], 0xFFFF0000u);
    EXPECT_FALSE(LoadIconImage(folder.File("missing.tga")));
}

} // namespace
