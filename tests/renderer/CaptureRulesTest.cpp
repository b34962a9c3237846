// What a present capture decides without a GPU: the swap chain's usage, the channel order of
// each format it can copy, and the PNG it writes.
#include "CaptureRules.hpp"
#include "TestFiles.hpp"

#include "FileSizeLimit.hpp"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace
{
using namespace Zetorvin;

TEST(CaptureRules, TransferSourceIsAskedForOnlyWhenTheSurfaceOffersIt)
{
    constexpr VkImageUsageFlags base = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    EXPECT_EQ(SwapChainImageUsage(0), base);
    EXPECT_EQ(SwapChainImageUsage(VK_IMAGE_USAGE_TRANSFER_SRC_BIT), base | VK_IMAGE_USAGE_TRANSFER_SRC_BIT);
    // Other offered usages are not taken on.
    EXPECT_EQ(SwapChainImageUsage(VK_IMAGE_USAGE_STORAGE_BIT | VK_IMAGE_USAGE_SAMPLED_BIT), base);
}

TEST(CaptureRules, EachFormatBecomesRgbaWithOpaqueAlpha)
{
    // One texel whose bytes in memory are 10, 20, 30, 40.
    const std::vector<uint8_t> texel{10, 20, 30, 40};
    struct Case
    {
        VkFormat format;
        std::vector<uint8_t> rgba;
    };
    const Case cases[] = {
        {VK_FORMAT_B8G8R8A8_SRGB, {30, 20, 10, 255}},
        {VK_FORMAT_B8G8R8A8_UNORM, {30, 20, 10, 255}},
        {VK_FORMAT_R8G8B8A8_SRGB, {10, 20, 30, 255}},
        {VK_FORMAT_R8G8B8A8_UNORM, {10, 20, 30, 255}},
        {VK_FORMAT_A8B8G8R8_SRGB_PACK32, {10, 20, 30, 255}},
        {VK_FORMAT_A8B8G8R8_UNORM_PACK32, {10, 20, 30, 255}},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(IsCapturableFormat(c.format)) << c.format;
        EXPECT_EQ(ToRgba(c.format, texel, 1, 1), c.rgba) << c.format;
    }
}

TEST(CaptureRules, KeepsPixelOrderOverAWholeImage)
{
    // 3 × 2 texels in B, G, R, A order, numbered row by row.
    std::vector<uint8_t> bgra;
    for (uint8_t p = 0; p < 6; ++p)
        bgra.insert(bgra.end(), {uint8_t(p * 3 + 2), uint8_t(p * 3 + 1), uint8_t(p * 3), 7});
    const std::vector<uint8_t> rgba = ToRgba(VK_FORMAT_B8G8R8A8_SRGB, bgra, 3, 2);
    ASSERT_EQ(rgba.size(), 24u);
    for (size_t p = 0; p < 6; ++p)
    {
        EXPECT_EQ(rgba[p * 4 + 0], p * 3) << p;
        EXPECT_EQ(rgba[p * 4 + 1], p * 3 + 1) << p;
        EXPECT_EQ(rgba[p * 4 + 2], p * 3 + 2) << p;
        EXPECT_EQ(rgba[p * 4 + 3], 255) << p;
    }
}

TEST(CaptureRules, RefusesOtherFormatsAndMismatchedSizes)
{
    const std::vector<uint8_t> eight(8, 0);
    for (VkFormat format : {VK_FORMAT_A2B10G10R10_UNORM_PACK32, VK_FORMAT_R16G16B16A16_SFLOAT,
                            VK_FORMAT_R5G6B5_UNORM_PACK16, VK_FORMAT_UNDEFINED})
    {
        EXPECT_FALSE(IsCapturableFormat(format)) << format;
        EXPECT_THROW(ToRgba(format, eight, 2, 1), std::runtime_error) << format;
    }
    EXPECT_THROW(ToRgba(VK_FORMAT_B8G8R8A8_SRGB, eight, 3, 1), std::runtime_error);
    EXPECT_THROW(ToRgba(VK_FORMAT_B8G8R8A8_SRGB, eight, 1, 1), std::runtime_error);
}

TEST(CaptureRules, WritesAPngThatDecodesToTheSamePixels)
{
    namespace fs = std::filesystem;
    const fs::path path =
        fs::temp_directory_path() / ("zetorvin-capture-" + std::to_string(getpid()) + ".png");
    CapturedImage image{3, 2, {}};
    for (uint8_t i = 0; i < 24; ++i)
        image.pixels.push_back(i % 4 == 3 ? 255 : uint8_t(i * 10));
    WritePng(path.string(), image);

    int width = 0, height = 0, channels = 0;
    stbi_set_flip_vertically_on_load(0);
    stbi_uc* decoded = stbi_load(path.string().c_str(), &width, &height, &channels, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + 24), image.pixels);
    stbi_image_free(decoded);
    fs::remove(path);

    try
    {
        WritePng("/nonexistent-folder/frame.png", image);
        ADD_FAILURE() << "no failure";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(
            error.what(),
            "ZETORVIN ERROR::Failed to write /nonexistent-folder/frame.png: No such file or directory");
    }
    EXPECT_THROW(WritePng(path.string(), CapturedImage{2, 2, std::vector<uint8_t>(12, 0)}),
                 std::runtime_error);
    EXPECT_FALSE(fs::exists(path));
}
// A picture that PNG cannot squeeze much: 64 x 64 pseudo-random pixels (some 16 KB encoded).
CapturedImage NoisyImage()
{
    CapturedImage image{64, 64, {}};
    uint32_t state = 12345;
    for (size_t i = 0; i < size_t(64) * 64 * 4; ++i)
    {
        state = state * 1664525u + 1013904223u;
        image.pixels.push_back(i % 4 == 3 ? 255 : uint8_t(state >> 24));
    }
    return image;
}

// A write that fails is reported with the file and the reason, never as success; a picture
// already there stays whole, and no part-written file is left beside it.
TEST(CaptureRules, AFailedWriteRaisesNamingTheFileAndLeavesNoCutFile)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("zetorvin-capture-fail-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "a folder");
    const fs::path picture = folder / "reference.png";
    std::ofstream(picture, std::ios::binary) << "the picture before";

    struct Case
    {
        std::string path;
        std::string reason;
        size_t fileLimit; // bytes a file may grow to (a full disk); 0: no limit
    };
    const Case cases[] = {
        // A device: written in place, its every write checked.
        {"/dev/full", "No space left on device", 0},
        {picture.string(), "File too large", 4096},
        {(folder / "a folder").string(), "Is a directory", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        std::string message;
        {
            std::optional<ZetorvinTest::FileSizeLimit> limit;
            if (c.fileLimit != 0)
                limit.emplace(c.fileLimit);
            try
            {
                WritePng(c.path, NoisyImage());
            }
            catch (const std::runtime_error& error)
            {
                message = error.what();
            }
        }
        EXPECT_EQ(message, "ZETORVIN ERROR::Failed to write " + c.path + ": " + c.reason);
        const std::string kept = ZetorvinTest::ReadFileText(picture);
        EXPECT_TRUE(kept == "the picture before") << "the picture is now " << kept.size() << " bytes";
        size_t entries = 0;
        for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder))
            ++entries;
        EXPECT_EQ(entries, 2u) << "a file was left behind";
    }
    // Without the limit the same picture replaces the old one.
    WritePng(picture.string(), NoisyImage());
    EXPECT_GT(ZetorvinTest::ReadFileText(picture).size(), 4096u);
    fs::remove_all(folder);
}
} // namespace
