#include "GpuFixture.hpp"
#include "TestImages.hpp"

#include "TextureRules.hpp"
#include "ZeDevice.hpp"
#include "ZeTexture.hpp"

#include <filesystem>
#include <functional>

using namespace Zetorvin;
using namespace ZetorvinTest;

namespace
{
// Both prefixes are compared as part of the whole message, so a changed character in the engine's
// text fails these tests.
constexpr const char* LoadFailure = "ZETORVIN ERROR::Failed to load Texture File!";
constexpr const char* CreateFailure = "ZETORVIN ERROR::Failed to Create Image!";

const char* const cutShort16 = "it is cut short: it holds less than the 16 x 16 image its header describes";

// Takes the bytes by value, so the caller's vector stays whole. Callers pass a keep below the
// size; a larger one would pad with zeros instead of cutting.
std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// A 16 x 16 image with enough variety that run-length packets stay short.
std::vector<uint8_t> Noise(int width, int height)
{
    // Four bytes per texel, whatever channel count is encoded from it. The cast comes first so
    // that the product is computed in size_t and a wide image cannot overflow int.
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4);
    // The fixed seed gives the same bytes on every run, so a truncated file is always cut at the
    // same place in the same data.
    uint32_t state = 12345;
    for (uint8_t& byte : texels)
    {
        // Unsigned arithmetic wraps modulo 2^32, which is what this generator relies on.
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after very short
        // periods.
        byte = static_cast<uint8_t>(state >> 24);
    }
    return texels;
}

struct BadFile
{
    const char* label;
    // No function: no file at all. `maxDimension` is the device's limit for the kind's files.
    std::function<std::vector<uint8_t>(uint32_t maxDimension)> bytes;
    uint32_t kind;
    const char* message;          // null: the size check's message, with the file's size and the limit
    const char* reason = nullptr; // behind the load message's path, where one is known
};

// The longest side of a file texture of the kind on this device: cube faces have their own limit.
uint32_t FileLimit(ZeDevice& device, uint32_t kind)
{
    const VkPhysicalDeviceLimits& limits = device.properties.limits;
    return kind == 5 ? limits.maxImageDimensionCube : limits.maxImageDimension2D;
}

// The limit of an image of the kind's usage and format on this device.
VkExtent3D ExtentLimit(ZeDevice& device, uint32_t kind, VkFormat format)
{
    // An unknown kind makes value() throw, so callers pass only kinds that have a usage.
    const TextureKindUsage usage = UsageForKind(kind).value();
    VkImageFormatProperties properties{};
    // The query uses the kind's own image type, usage and flags, since a device may report a
    // different extent for each combination. If it fails, the expectation is recorded and the
    // extent returned stays zero.
    EXPECT_EQ(vkGetPhysicalDeviceImageFormatProperties(device.physicalDevice, format, usage.imageType,
                                                       VK_IMAGE_TILING_OPTIMAL, usage.usage,
                                                       usage.createFlags, &properties),
              VK_SUCCESS);
    return properties.maxExtent;
}

// Builds the full refusal text. With a limit of 16384 x 16384, a name "a" and an image of 16385 x
// 1, it ends in "[a] is 16385 x 1 texels, beyond the device's limit of 16384 x 16384".
std::string SizeFailure(const std::string& name, uint32_t width, uint32_t height, VkExtent3D limit)
{
    return std::string(CreateFailure) + " [" + name + "] is " + std::to_string(width) + " x " +
           std::to_string(height) + " texels, beyond the device's limit of " + std::to_string(limit.width) +
           " x " + std::to_string(limit.height);
}

const std::vector<BadFile>& BadFiles()
{
    static const std::vector<BadFile> files = {
        {"missing", nullptr, 0, LoadFailure},
        {"a folder", nullptr, 0, LoadFailure, "it is a folder"},
        {"empty", [](uint32_t) { return std::vector<uint8_t>{}; }, 0, LoadFailure, "it is empty"},
        {"not an image", [](uint32_t) { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'}; }, 0,
         LoadFailure, "unknown image type"},
        {"TGA header only",
         [](uint32_t) { return Truncated(EncodeTga(16, 16, 4, Noise(16, 16), false), 18); }, 0, LoadFailure,
         cutShort16},
        {"truncated TGA",
         [](uint32_t)
         {
             auto full = EncodeTga(16, 16, 4, Noise(16, 16), false);
             return Truncated(full, full.size() - 40);
         },
         0, LoadFailure, cutShort16},
        {"truncated run-length TGA",
         [](uint32_t)
         {
             auto full = EncodeTga(16, 16, 4, Noise(16, 16), true);
             return Truncated(full, full.size() / 2);
         },
         0, LoadFailure, cutShort16},
        {"TGA of 13 bits per pixel",
         [](uint32_t)
         {
             auto bytes = EncodeTga(16, 16, 4, Noise(16, 16), false);
             bytes[16] = 13;
             return bytes;
         },
         0, LoadFailure, "unknown image type"},
        {"TGA of zero width",
         [](uint32_t)
         {
             auto bytes = EncodeTga(16, 16, 4, Noise(16, 16), false);
             bytes[12] = bytes[13] = 0;
             return bytes;
         },
         0, LoadFailure, "unknown image type"},
        {"truncated PNG",
         [](uint32_t)
         {
             auto full = EncodePng(16, 16, 4, Noise(16, 16));
             return Truncated(full, full.size() / 2);
         },
         4, LoadFailure, cutShort16},
        {"PNG cut inside its header",
         [](uint32_t) { return Truncated(EncodePng(16, 16, 4, Noise(16, 16)), 20); }, 4, LoadFailure,
         "it is cut short inside its header"},
        {"PNG with a broken zlib stream",
         [](uint32_t)
         {
             auto bytes = EncodePng(16, 16, 4, Noise(16, 16));
             // Signature (8), IHDR chunk (25), then the IDAT length and type (8): the zlib header.
             bytes[41] = 0xFF;
             bytes[42] = 0xFF;
             return bytes;
         },
         4, LoadFailure, "bad zlib header"},
        {"PNG of zero height",
         [](uint32_t)
         {
             auto bytes = EncodePng(16, 16, 4, Noise(16, 16));
             bytes[20] = bytes[21] = bytes[22] = bytes[23] = 0; // IHDR height
             return bytes;
         },
         4, LoadFailure, "0-pixel image"},
        // Formats the engine does not read, under its own names: the decoder's reason is given.
        {"a GIF",
         [](uint32_t)
         {
             const std::string gif(
                 "GIF89a\x01\0\x01\0\x80\0\0\xFF\xFF\xFF\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02"
                 "D\x01\0;",
                 35);
             return std::vector<uint8_t>(gif.begin(), gif.end());
         },
         0, LoadFailure, "unknown image type"},
        {"wider than the device allows",
         [](uint32_t maxDimension)
         { return EncodeTga(static_cast<int>(maxDimension) + 1, 1, 4, Noise(maxDimension + 1, 1), true); },
         0, nullptr},
        {"cube face wider than the device allows",
         [](uint32_t maxDimension)
         { return EncodeTga(static_cast<int>(maxDimension) + 1, 1, 4, Noise(maxDimension + 1, 1), true); },
         5, nullptr},
    };
    return files;
}
} // namespace

// Shared by the tests below. Each test gets its own fixture object, and with it its own folder
// member.
class BadTextureInput : public GpuTest
{
protected:
    ScratchFolder folder{"bad_textures"};
};

// Each bad file ends the load with the loader's message and leaves nothing behind: the layer
// reports any image, view, sampler or memory still alive when the device goes.
TEST_F(BadTextureInput, EveryBadFileGetsItsMessageAndNoHalfMadeTexture)
{
    ASSERT_LT(FileLimit(Device(), 0), 65535u) << "a TGA cannot describe an image beyond this device's limit";
    for (const BadFile& bad : BadFiles())
    {
        SCOPED_TRACE(bad.label);
        const uint32_t maxDimension = FileLimit(Device(), bad.kind);
        if (maxDimension >= 65535u)
            continue; // beyond what a TGA can describe
        const std::string path = folder.File(std::string(bad.label) + ".img");
        if (bad.bytes)
            WriteBytes(path, bad.bytes(maxDimension));
        if (std::string(bad.label) == "a folder")
            std::filesystem::create_directories(path);
        try
        {
            ZeTexture::Builder builder(Device(), TextureInfo{bad.label, bad.kind, 1, 0, 0, 0});
            builder.LoadFile(path, true);
            builder.SetUsageByType();
            ZeTexture texture(Device(), builder);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& error)
        {
            // A file that cannot be read or decoded is named in the message.
            const std::string expected =
                bad.message ? std::string(bad.message) + " [" + path + "]" +
                                  (bad.reason ? std::string(": ") + bad.reason : "")
                            : SizeFailure(path, maxDimension + 1, 1, {maxDimension, maxDimension, 1});
            EXPECT_EQ(error.what(), expected);
        }
    }
}

TEST_F(BadTextureInput, UnusableKindsAndUngatheredBuildersAreRefused)
{
    // One valid texel is enough for every case: the file itself loads, so a refusal can only come
    // from the kind or from missing data.
    WriteBytes(folder.File("dot.tga"), EncodeTga(1, 1, 4, Uniform(1, 1, 4, 0xFFFFFFFFu), false));
    struct Case
    {
        uint32_t kind;
        bool load;
        const char* message;
    };
    for (const Case& c :
         {Case{9, true, "ZETORVIN ERROR::Unknown Texture Type!"},
          Case{
              6, true,
              "ZETORVIN ERROR::Texture Type 6 is not supported: a cube view needs a cube-compatible image of "
              "six layers (use Type 5)!"},
          // A cube map from one file has one face where six are needed.
          Case{5, true, "ZETORVIN ERROR::Details or Data have not been properly gathered"},
          Case{0, false, "ZETORVIN ERROR::Details or Data have not been properly gathered"}})
    {
        try
        {
            ZeTexture::Builder builder(Device(), TextureInfo{"dot.tga", c.kind, 1, 0, 0, 0});
            if (c.load)
                builder.LoadFile(folder.File("dot.tga"), true);
            // Zeroes the sizes explicitly, so the case does not depend on what a fresh builder
            // holds. No LoadFile has run, so there are no pixels either.
            if (!c.load)
                builder.details.width = builder.details.height = builder.details.channels = 0;
            builder.SetUsageByType();
            ZeTexture texture(Device(), builder);
            ADD_FAILURE() << "kind " << c.kind << " accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), c.message) << "kind " << c.kind;
        }
    }
}

TEST_F(BadTextureInput, RenderTargetBeyondTheDeviceOrInAFormatItCannotMakeIsRefusedCleanly)
{
    RenderTargetInfo tooWide;
    // One texel too wide, while the height of 4 is well within bounds, so only the width can cause
    // the refusal.
    tooWide.width = Device().properties.limits.maxImageDimension2D + 1;
    tooWide.height = 4;
    tooWide.channels = 4;
    tooWide.info = TextureInfo{"Copy", 7, 1, 3, 43, 0};
    // A depth target left at the kind's colour default cannot be a depth attachment.
    RenderTargetInfo colourDepth = tooWide;
    // From here on the copies are small. A width of 16 also marks them as the ones refused for
    // their format when the expected message is chosen below.
    colourDepth.width = 16;
    colourDepth.info = TextureInfo{"CopyDepth", 2, 1, 3, 0, 0};
    // A storage image in an sRGB format, which the device does not offer for storage.
    RenderTargetInfo srgbStorage = colourDepth;
    srgbStorage.info = TextureInfo{"TerrainRVT", 1, 1, 3, VK_FORMAT_R8G8B8A8_SRGB, 0};
    for (const RenderTargetInfo& description : {tooWide, colourDepth, srgbStorage})
    {
        SCOPED_TRACE(description.info.name);
        VkImageFormatProperties properties{};
        // Of the three descriptions only the storage one can be legal on some devices, so the
        // query is made for that kind alone and the other two are always tested.
        if (description.info.kind == 1 &&
            vkGetPhysicalDeviceImageFormatProperties(Device().physicalDevice, VK_FORMAT_R8G8B8A8_SRGB,
                                                     VK_IMAGE_TYPE_2D, VK_IMAGE_TILING_OPTIMAL, 15, 0,
                                                     &properties) == VK_SUCCESS)
            continue; // this device can store into sRGB images
        try
        {
            CreateRenderTargetTexture(Device(), description);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& error)
        {
            // The one beyond the device's limit says by how much; the others cannot be made at all.
            const std::string expected =
                description.width > 16
                    ? SizeFailure(description.info.name, description.width, description.height,
                                  ExtentLimit(Device(), 7, VK_FORMAT_R8G8B8A8_SRGB))
                    : CreateFailure;
            EXPECT_EQ(error.what(), expected);
        }
    }
}

TEST_F(BadTextureInput, MipChainsThatCannotBeBuiltAreRefusedBeforeAnythingIsMade)
{
    // Fixes everything the cases share, so that each one differs only in kind, format, extent and
    // mip settings.
    auto describe = [](uint32_t kind, uint32_t format, uint32_t width, uint32_t height, uint32_t mipLevels,
                       uint8_t generateMips)
    {
        RenderTargetInfo description;
        description.width = width;
        description.height = height;
        description.channels = 4;
        description.mipLevels = mipLevels;
        description.info = TextureInfo{"Copy", kind, 0, 3, format, generateMips};
        return description;
    };
    struct Case
    {
        const char* label;
        RenderTargetInfo description;
        const char* message;
    };
    // Each description breaks one rule. Four levels fit a 64 x 32 extent, so the depth case fails
    // on blitting and not on its length; the cube case asks for one level but sets generateMips,
    // which requests a chain for six layers.
    const Case cases[] = {
        // 64 x 32 halves into seven levels; an eighth has no extent.
        {"longer chain than the extent", describe(7, VK_FORMAT_R8G8B8A8_SRGB, 64, 32, 8, 0), CreateFailure},
        {"depth with a chain", describe(2, VK_FORMAT_D32_SFLOAT, 64, 32, 4, 0),
         "ZETORVIN ERROR::Texture Format does not support Linear blitting!"},
        {"cube with a full chain", describe(5, VK_FORMAT_R8G8B8A8_SRGB, 16, 16, 1, 1),
         "ZETORVIN ERROR::Mip chains are made for single-layer images only!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        try
        {
            CreateRenderTargetTexture(Device(), c.description);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // The full chain itself is still made.
    EXPECT_EQ(CreateRenderTargetTexture(Device(), describe(7, VK_FORMAT_R8G8B8A8_SRGB, 64, 32, 7, 0))
                  ->details.mipLevels,
              7u);
}

TEST_F(BadTextureInput, ViewsOfLevelsOrSlotsThatDoNotExistAreRefused)
{
    RenderTargetInfo description;
    description.width = description.height = 8;
    description.channels = 4;
    description.info = TextureInfo{"Copy", 7, 1, 3, 43, 0};
    // No image is made in this test. The requests must be refused from the level count and the
    // slot count alone, before the device is asked for a view.
    ZeTexture::Builder builder(Device(), description);
    builder.SetUsageByType();
    struct Case
    {
        int32_t mip;
        bool singleLevel;
        size_t slots;
    };
    // One level; no single-level slots, then the texture's four.
    for (const Case& c :
         {Case{1, false, 0}, Case{-1, false, 0}, Case{0, true, 0}, Case{4, true, 4}, Case{-1, true, 4}})
    {
        // Sets the number of single-level slots directly. With four slots the valid indices are 0
        // to 3, so level 4 is one past the end and -1 lies before the start.
        builder.handles.mipViews.assign(c.slots, VK_NULL_HANDLE);
        EXPECT_THROW(builder.CreateImageView(c.mip, c.singleLevel), std::runtime_error)
            << "mip " << c.mip << (c.singleLevel ? " single" : " main") << ", " << c.slots << " slots";
    }
    // Removes the four null slots left by the last case before the builder goes out of scope.
    builder.handles.mipViews.clear();
}

// Ten megabytes of run-length data that describe more texels a side than the device takes are
// refused from the header: the load itself fails and nothing is decoded (decoding would take
// 16385 x 16385 x 4 bytes twice over before the image was refused).
TEST_F(BadTextureInput, FileBeyondTheDeviceIsRefusedFromItsHeaderBeforeATexelIsDecoded)
{
    const uint32_t maxDimension = FileLimit(Device(), 0);
    ASSERT_LT(maxDimension, 65535u) << "a TGA cannot describe an image beyond this device's limit";
    const uint32_t side = maxDimension + 1;
    const std::string path = folder.File("run-length.tga");
    WriteBytes(path, UniformRunLengthTga(static_cast<uint16_t>(side), static_cast<uint16_t>(side)));
    ZeTexture::Builder builder(Device(), TextureInfo{"run-length.tga", 0, 1, 0, 0, 0});
    try
    {
        builder.LoadFile(path, true);
        ADD_FAILURE() << "decoded";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_EQ(error.what(), SizeFailure(path, side, side, {maxDimension, maxDimension, 1}));
    }
    EXPECT_TRUE(builder.pixels.empty());
}
