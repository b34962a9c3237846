// What the image decoder decides from a file's bytes and header before it decodes a texel, and
// when the image reader asks for the working folder.
#include "TestImages.hpp"

#include "ImageDecode.hpp"
#include "TextureRules.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Zetorvin;
using namespace ZetorvinTest;

namespace
{
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

const char* const cutShort16 = "it is cut short: it holds less than the 16 x 16 image its header describes";
} // namespace

TEST(ImageCheck, EachFaultIsFoundFromTheBytesAndTheHeaderWithItsReason)
{
    const std::vector<uint8_t> tga = EncodeTga(16, 16, 4, Uniform(16, 16, 4, 0xFF204060u), false);
    const std::vector<uint8_t> png = EncodePng(16, 16, 3, Uniform(16, 16, 3, 0x00204060u));
    std::vector<uint8_t> zeroHighPng = png;
    zeroHighPng[20] = zeroHighPng[21] = zeroHighPng[22] = zeroHighPng[23] = 0; // IHDR height
    struct Case
    {
        const char* label;
        std::vector<uint8_t> bytes;
        uint32_t maxDimension;
        ImageFault fault;
        const char* reason;
        uint32_t statedWidth, statedHeight;
    };
    const Case cases[] = {
        {"sound TGA", tga, 16, ImageFault::None, "", 16, 16},
        {"sound PNG", png, 16, ImageFault::None, "", 16, 16},
        {"empty", {}, 16, ImageFault::Empty, "it is empty", 0, 0},
        {"words", Bytes("not an image\n"), 16, ImageFault::Unreadable, "unknown image type", 0, 0},
        // The header reader alone would say "unknown image type"; the loader's reason is kept.
        {"PNG of zero height", zeroHighPng, 16, ImageFault::Unreadable, "0-pixel image", 0, 0},
        {"TGA header only", Cut(tga, 18), 16, ImageFault::CutShort, cutShort16, 16, 16},
        {"TGA short by a texel", Cut(tga, tga.size() - 4), 16, ImageFault::CutShort, cutShort16, 16, 16},
        {"PNG cut in its data", Cut(png, png.size() - 20), 16, ImageFault::CutShort, cutShort16, 16, 16},
        {"PNG cut inside its header", Cut(png, 20), 16, ImageFault::CutShort,
         "it is cut short inside its header", 0, 0},
        // A header of 16385 x 16385 texels in 18 bytes holds none of them: cut short, whatever the limit.
        {"run-length header alone", Cut(UniformRunLengthTga(16385, 1), 18), 16384, ImageFault::CutShort,
         "it is cut short: it holds less than the 16385 x 1 image its header describes", 16385, 1},
        {"wider than the limit", UniformRunLengthTga(16385, 1), 16384, ImageFault::TooLarge,
         "is 16385 x 1 texels, beyond the device's limit of 16384 x 16384", 16385, 1},
        {"taller than the limit", UniformRunLengthTga(1, 16385), 16384, ImageFault::TooLarge,
         "is 1 x 16385 texels, beyond the device's limit of 16384 x 16384", 1, 16385},
        {"at the limit", UniformRunLengthTga(16384, 1), 16384, ImageFault::None, "", 16384, 1},
        {"sound TGA a texel over a small limit", tga, 15, ImageFault::TooLarge,
         "is 16 x 16 texels, beyond the device's limit of 15 x 15", 16, 16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const ImageCheck check = CheckImageFile(c.bytes, c.maxDimension);
        EXPECT_EQ(check.fault, c.fault);
        EXPECT_EQ(check.reason, c.reason);
        EXPECT_EQ(check.stated.width, c.statedWidth);
        EXPECT_EQ(check.stated.height, c.statedHeight);
    }
}

// Ten megabytes of run-length packets describe 16385 x 16385 texels, a gigabyte decoded: the
// header alone refuses them, and the decode leaves the texels as they were.
TEST(ImageCheck, RunLengthFileBeyondTheLimitIsRefusedBeforeItsTexelsAreDecoded)
{
    const std::vector<uint8_t> bytes = UniformRunLengthTga(16385, 16385);
    ASSERT_LT(bytes.size(), 11u << 20);
    std::vector<uint32_t> texels(2, 7u);
    ImageCheck refusal;
    EXPECT_FALSE(DecodeImageAppend(bytes, true, texels, &refusal, 16384));
    EXPECT_EQ(refusal.fault, ImageFault::TooLarge);
    EXPECT_EQ(refusal.reason, "is 16385 x 16385 texels, beyond the device's limit of 16384 x 16384");
    EXPECT_EQ(texels, std::vector<uint32_t>(2, 7u));
}

TEST(ImageCheck, DecodeGivesTheCheckOrTheDecodersReasonAndLeavesTexelsAlone)
{
    std::vector<uint8_t> brokenZlib = EncodePng(16, 16, 4, Uniform(16, 16, 4, 0xFF204060u));
    brokenZlib[41] = brokenZlib[42] = 0xFF; // the zlib header, after the signature, IHDR and IDAT's head
    std::vector<uint32_t> texels(1, 9u);
    ImageCheck refusal;
    EXPECT_FALSE(DecodeImageAppend(brokenZlib, false, texels, &refusal));
    EXPECT_EQ(refusal.fault, ImageFault::Unreadable);
    EXPECT_EQ(refusal.reason, "bad zlib header");
    EXPECT_FALSE(DecodeImageAppend(std::vector<uint8_t>{}, false, texels, &refusal));
    EXPECT_EQ(refusal.fault, ImageFault::Empty);
    EXPECT_EQ(texels, std::vector<uint32_t>(1, 9u));

    const auto decoded = DecodeImageAppend(UniformRunLengthTga(3, 2), false, texels, &refusal, 3);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 3u);
    EXPECT_EQ(decoded->channels, 4u);
    EXPECT_EQ(texels.size(), 7u);
    EXPECT_EQ(texels.back(), 0xFF607080u); // the file's BGRA bytes 60 70 80 FF, red in the lowest byte
}

TEST(ImageCheck, FileLimitIsTheCubeLimitForCubeFacesAndThe2DLimitOtherwise)
{
    VkPhysicalDeviceLimits limits{};
    limits.maxImageDimension2D = 16384;
    limits.maxImageDimensionCube = 32768;
    EXPECT_EQ(FileImageDimensionLimit(limits, 5), 32768u);
    for (uint32_t kind : {0u, 1u, 3u, 4u, 6u, 9u})
        EXPECT_EQ(FileImageDimensionLimit(limits, kind), 16384u) << kind;
}

TEST(ImageCheck, OversizeIsEitherSideBeyondItsLimit)
{
    EXPECT_EQ(OversizeReason(16384, 16384, 16384, 16384), "");
    EXPECT_EQ(OversizeReason(16385, 2, 16384, 8192),
              "is 16385 x 2 texels, beyond the device's limit of 16384 x 8192");
    EXPECT_EQ(OversizeReason(2, 8193, 16384, 8192),
              "is 2 x 8193 texels, beyond the device's limit of 16384 x 8192");
}

// Only the reason of a failed read names the working folder; a read that succeeds, or fails for
// another reason, never asks for it, and a folder that cannot be had leaves it unnamed.
TEST(ImageFileRead, AsksForTheWorkingFolderOnlyToNameItWhereResourcesAreMissing)
{
    ScratchFolder folder("image_read");
    const std::string present = folder.File("dot.tga");
    WriteBytes(present, EncodeTga(1, 1, 4, Uniform(1, 1, 4, 0xFFFFFFFFu), false));
    int asked = 0;
    const WorkingFolderSource counted = [&asked]
    {
        ++asked;
        return std::string("/the/run/folder");
    };
    std::string reason = "untouched";
    EXPECT_TRUE(ReadImageFile(present, &reason, counted));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(ReadImageFile(folder.File("missing.tga"), &reason, counted));
    EXPECT_EQ(reason, "");
    EXPECT_FALSE(ReadImageFile(folder.path.string(), &reason, counted));
    EXPECT_EQ(reason, "it is a folder");
    EXPECT_EQ(asked, 0);

    EXPECT_FALSE(ReadImageFile("NoSuchFolderHere/Textures/dot.tga", &reason, counted));
    EXPECT_EQ(reason, "no NoSuchFolderHere/ folder in the working folder /the/run/folder");
    EXPECT_EQ(asked, 1);

    const WorkingFolderSource unreadable = []() -> std::string
    { throw std::runtime_error("ZETORVIN ERROR::Failed to read the working directory!"); };
    EXPECT_FALSE(ReadImageFile("NoSuchFolderHere/Textures/dot.tga", &reason, unreadable));
    EXPECT_EQ(reason, "no NoSuchFolderHere/ folder in the working folder");
}
