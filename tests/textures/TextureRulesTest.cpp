/*
 * Checks the rules behind texture creation on plain values, without a Vulkan device: what usage,
 * view and format a kind gets, how long a mip chain is, what a render target starts with, and
 * whether TGA and PNG bytes are whole. Expected results are written out as numbers. The fill and
 * clear rules belong together: RenderTargetFillTexel gives a 32-bit pattern, and
 * RenderTargetClearValue turns such a pattern into a clear value or into nothing. The tests share
 * no changing state, so they can run in any order.
 */
#include "TextureRules.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

using namespace Zetorvin;

TEST(TextureKinds, EachKindMakesItsUsageAspectViewAndLayers)
{
    struct Row
    {
        uint32_t kind;
        VkImageUsageFlags usage;
        VkImageAspectFlags aspect;
        VkImageViewType view;
        VkImageCreateFlags flags;
        uint32_t layers;
        VkFormat format;
    };
    const VkImageViewType flat = VK_IMAGE_VIEW_TYPE_2D;
    const VkImageAspectFlags colour = VK_IMAGE_ASPECT_COLOR_BIT;
    // The usage numbers are sums of Vulkan's usage bits. 7 is transfer source 1, transfer
    // destination 2 and sampled 4; 15 adds storage 8, 23 adds colour attachment 16 and 39 adds
    // depth/stencil attachment 32. Only kind 5 has a cube view, which needs the cube-compatible
    // flag and six layers.
    for (const Row& row : {Row{0, 7, colour, flat, 0, 1, VK_FORMAT_R8G8B8A8_SRGB},
                           Row{1, 15, colour, flat, 0, 1, VK_FORMAT_R8G8B8A8_SRGB},
                           Row{2, 39, VK_IMAGE_ASPECT_DEPTH_BIT, flat, 0, 1, VK_FORMAT_R8G8B8A8_SRGB},
                           Row{3, 23, colour, flat, 0, 1, VK_FORMAT_R8G8B8A8_UNORM},
                           Row{4, 23, colour, flat, 0, 1, VK_FORMAT_R8G8B8A8_UNORM},
                           Row{5, 23, colour, VK_IMAGE_VIEW_TYPE_CUBE, VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT, 6,
                               VK_FORMAT_R8G8B8A8_SRGB},
                           Row{7, 23, colour, flat, 0, 1, VK_FORMAT_R8G8B8A8_SRGB},
                           Row{8, 23, colour, flat, 0, 1, VK_FORMAT_R8G8B8A8_SRGB}})
    {
        SCOPED_TRACE(row.kind);
        const auto usage = UsageForKind(row.kind);
        ASSERT_TRUE(usage.has_value());
        EXPECT_EQ(usage->usage, row.usage);
        EXPECT_EQ(usage->aspectMask, row.aspect);
        EXPECT_EQ(usage->imageType, VK_IMAGE_TYPE_2D);
        EXPECT_EQ(usage->viewType, row.view);
        EXPECT_EQ(usage->createFlags, row.flags);
        EXPECT_EQ(usage->layerCount, row.layers);
        EXPECT_EQ(usage->defaultFormat, row.format);
    }
    // Kind 6 lies between accepted kinds, so a plain upper limit would let it through; it must
    // give an empty result just as numbers past the end do.
    for (uint32_t refused : {6u, 9u, 0xFFFFFFFFu})
        EXPECT_FALSE(UsageForKind(refused).has_value()) << refused;
}

TEST(TextureKinds, FormatZeroIsTheKindsDefaultAndAnyOtherIsKept)
{
    const TextureKindUsage normalMap = *UsageForKind(3);
    EXPECT_EQ(ResolveFormat(TextureInfo{"n", 3, 1, 0, 0, 0}, normalMap), VK_FORMAT_R8G8B8A8_UNORM);
    // An explicit format wins even where it differs from the kind's default: 126 is kept for kind
    // 2, whose default is R8G8B8A8_SRGB.
    EXPECT_EQ(ResolveFormat(TextureInfo{"d", 2, 0, 3, 126, 0}, *UsageForKind(2)), VK_FORMAT_D32_SFLOAT);
    EXPECT_EQ(ResolveFormat(TextureInfo{"g", 0, 1, 0, 43, 1}, *UsageForKind(0)), VK_FORMAT_R8G8B8A8_SRGB);
}

TEST(MipChains, FullCountIsFloorLog2OfTheLongerSidePlusOne)
{
    // log2(1920) is about 10.9, so the count is 10 + 1 = 11, and swapping the sides changes
    // nothing. A side of 7 gives 2 + 1 = 3, where rounding up would give 4. Size 0 has no
    // logarithm and gives 0 levels.
    EXPECT_EQ(FullMipCount(1920, 1080), 11u);
    EXPECT_EQ(FullMipCount(16384, 8192), 15u);
    EXPECT_EQ(FullMipCount(1080, 1920), 11u);
    EXPECT_EQ(FullMipCount(1, 1), 1u);
    EXPECT_EQ(FullMipCount(8, 1), 4u);
    EXPECT_EQ(FullMipCount(7, 7), 3u);
    EXPECT_EQ(FullMipCount(0, 0), 0u);
}

TEST(MipChains, SingleLevelViewsNeverPointPastTheChain)
{
    using Levels = std::array<uint32_t, 4>;
    // There are four entries whatever the chain's length, each held to the last level: with 3
    // levels they are 0, 1, 2, 2. A count of 0 has to act like 1, because 0 - 1 in unsigned
    // arithmetic would wrap and hold nothing back.
    EXPECT_EQ(SingleLevelViewLevels(11), (Levels{0, 1, 2, 3}));
    EXPECT_EQ(SingleLevelViewLevels(4), (Levels{0, 1, 2, 3}));
    EXPECT_EQ(SingleLevelViewLevels(3), (Levels{0, 1, 2, 2}));
    EXPECT_EQ(SingleLevelViewLevels(1), (Levels{0, 0, 0, 0}));
    EXPECT_EQ(SingleLevelViewLevels(0), (Levels{0, 0, 0, 0}));
}

TEST(RenderTargetContent, AllOnesExceptFloatDepthWhichStartsAtOne)
{
    EXPECT_EQ(RenderTargetFillTexel(VK_FORMAT_R8G8B8A8_SRGB), 0xFFFFFFFFu);
    EXPECT_EQ(RenderTargetFillTexel(VK_FORMAT_R8G8B8A8_UNORM), 0xFFFFFFFFu);
    // Normalised depth reads all ones as its largest value, 65535 / 65535 = 1.0 for D16. The same
    // bits in a float format would be a NaN, so those formats get the bits of 1.0f, 0x3F800000.
    EXPECT_EQ(RenderTargetFillTexel(VK_FORMAT_D16_UNORM), 0xFFFFFFFFu);
    EXPECT_EQ(RenderTargetFillTexel(VK_FORMAT_D24_UNORM_S8_UINT), 0xFFFFFFFFu) << "24 bits of ones: 1.0";
    EXPECT_EQ(std::bit_cast<float>(RenderTargetFillTexel(VK_FORMAT_D32_SFLOAT)), 1.0f);
    EXPECT_EQ(std::bit_cast<float>(RenderTargetFillTexel(VK_FORMAT_D32_SFLOAT_S8_UINT)), 1.0f)
        << "its depth aspect is a float too";
}

// A barrier on a combined depth/stencil image that names only one aspect (or the colour aspect)
// is invalid; each depth format the swap chain may choose must get the aspects it has.
TEST(LayoutTransitions, EveryAspectOfTheFormatMovesTogether)
{
    constexpr VkImageAspectFlags depth = VK_IMAGE_ASPECT_DEPTH_BIT, stencil = VK_IMAGE_ASPECT_STENCIL_BIT;
    const std::pair<VkFormat, VkImageAspectFlags> cases[] = {
        {VK_FORMAT_D16_UNORM, depth},
        {VK_FORMAT_X8_D24_UNORM_PACK32, depth},
        {VK_FORMAT_D32_SFLOAT, depth},
        {VK_FORMAT_S8_UINT, stencil},
        {VK_FORMAT_D16_UNORM_S8_UINT, depth | stencil},
        {VK_FORMAT_D24_UNORM_S8_UINT, depth | stencil},
        {VK_FORMAT_D32_SFLOAT_S8_UINT, depth | stencil},
        {VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_ASPECT_COLOR_BIT},
        {VK_FORMAT_B8G8R8A8_UNORM, VK_IMAGE_ASPECT_COLOR_BIT},
    };
    for (const auto& [format, aspects] : cases)
        EXPECT_EQ(FormatAspects(format), aspects) << "format " << format;
}

// Sampling needs a view of one aspect, a framebuffer all of them: only a combined depth/stencil
// attachment needs a second view.
TEST(TextureViews, CombinedDepthStencilAttachmentsGetAViewOfEveryAspect)
{
    constexpr VkImageAspectFlags depth = VK_IMAGE_ASPECT_DEPTH_BIT, stencil = VK_IMAGE_ASPECT_STENCIL_BIT;
    constexpr VkImageUsageFlags attachment =
        VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
    // The arguments are the format, the aspect of the sampling view and the image's usage. A value
    // comes back when a depth/stencil attachment's format has more aspects than the sampling view
    // covers; an empty result means no second view is needed.
    EXPECT_EQ(AttachmentViewAspects(VK_FORMAT_D24_UNORM_S8_UINT, depth, attachment), depth | stencil);
    EXPECT_EQ(AttachmentViewAspects(VK_FORMAT_D32_SFLOAT_S8_UINT, depth, attachment), depth | stencil);
    EXPECT_FALSE(AttachmentViewAspects(VK_FORMAT_D32_SFLOAT, depth, attachment));
    EXPECT_FALSE(AttachmentViewAspects(VK_FORMAT_D16_UNORM, depth, attachment));
    EXPECT_FALSE(AttachmentViewAspects(VK_FORMAT_D24_UNORM_S8_UINT, depth, VK_IMAGE_USAGE_SAMPLED_BIT))
        << "a sampled-only image is never an attachment";
    EXPECT_FALSE(AttachmentViewAspects(VK_FORMAT_R8G8B8A8_SRGB, VK_IMAGE_ASPECT_COLOR_BIT,
                                       VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT));
}

TEST(Samplers, EntrySettingsAndTheChainLengthReachTheSampler)
{
    // The entry's one filter sets both magnification and minification, and its one address mode
    // sets all three axes; 11 is the mip count and 16 the anisotropy limit.
    const VkSamplerCreateInfo info =
        MakeSamplerInfo(TextureInfo{"Heightmap_H.tga", 4, VK_FILTER_NEAREST, 3, 0, 1}, 11, 16.0f);
    EXPECT_EQ(info.magFilter, VK_FILTER_NEAREST);
    EXPECT_EQ(info.minFilter, VK_FILTER_NEAREST);
    // Blending between mip levels stays linear even though the entry asks for nearest filtering.
    EXPECT_EQ(info.mipmapMode, VK_SAMPLER_MIPMAP_MODE_LINEAR);
    EXPECT_EQ(info.addressModeU, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER);
    EXPECT_EQ(info.addressModeV, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER);
    EXPECT_EQ(info.addressModeW, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER);
    EXPECT_EQ(info.anisotropyEnable, VK_TRUE);
    EXPECT_EQ(info.maxAnisotropy, 16.0f);
    EXPECT_EQ(info.compareEnable, VK_FALSE);
    EXPECT_EQ(info.minLod, 0.0f);
    // The last level is 10, so a limit of 11 leaves the whole chain within reach.
    EXPECT_EQ(info.maxLod, 11.0f);
    EXPECT_EQ(info.borderColor, VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK);
    EXPECT_EQ(info.unnormalizedCoordinates, VK_FALSE);
}

namespace
{
// An 18-byte TGA header: image type, width, height, bits per pixel, optional id and colour map.
std::vector<uint8_t> TgaHeader(uint8_t type, uint16_t width, uint16_t height, uint8_t bits,
                               uint8_t idLength = 0, uint16_t mapLength = 0, uint8_t mapBits = 0)
{
    // Two-byte fields are stored low byte first, so a width of 300 (0x012C) becomes 0x2C, 0x01.
    // The colour-map flag in the second byte follows from mapLength, so the two cannot disagree.
    return {idLength,
            static_cast<uint8_t>(mapLength ? 1 : 0),
            type,
            0,
            0,
            static_cast<uint8_t>(mapLength),
            static_cast<uint8_t>(mapLength >> 8),
            mapBits,
            0,
            0,
            0,
            0,
            static_cast<uint8_t>(width),
            static_cast<uint8_t>(width >> 8),
            static_cast<uint8_t>(height),
            static_cast<uint8_t>(height >> 8),
            bits,
            0};
}

// The left side is taken by value, so `signature + header` works on a copy and the named pieces
// can be reused in later expressions.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(TgaCompleteness, PixelDataMustCoverTheHeadersPromise)
{
    struct Case
    {
        const char* label;
        std::vector<uint8_t> bytes;
        bool complete;
    };
    // After the 18-byte header come the id, the colour map and the pixels. The 3x1 grey image with
    // a 4-byte id needs 4 + 3 = 7 bytes, so 6 fall short. The mapped one needs 2 x 3 bytes of map
    // and 2 indices, 8 in all. In run-length data a packet's high bit marks a repeat and its low 7
    // bits plus 1 count the texels, so 0x83 repeats 4. A layout that cannot be measured counts as
    // complete, which leaves the verdict to the decoder.
    const std::vector<Case> cases = {
        {"short header", std::vector<uint8_t>(17, 0), false},
        {"raw 2x2 RGBA, all there", TgaHeader(2, 2, 2, 32) + std::vector<uint8_t>(16, 9), true},
        {"raw 2x2 RGBA, one byte short", TgaHeader(2, 2, 2, 32) + std::vector<uint8_t>(15, 9), false},
        {"raw grey 3x1 with a 4-byte id", TgaHeader(3, 3, 1, 8, 4) + std::vector<uint8_t>(7, 1), true},
        {"raw grey 3x1, id eats the data", TgaHeader(3, 3, 1, 8, 4) + std::vector<uint8_t>(6, 1), false},
        {"colour-mapped 2x1 with a 2-entry 24-bit map",
         TgaHeader(1, 2, 1, 8, 0, 2, 24) + std::vector<uint8_t>(8, 0), true},
        {"colour-mapped, map cut", TgaHeader(1, 2, 1, 8, 0, 2, 24) + std::vector<uint8_t>(5, 0), false},
        // One repeat packet of 4 texels (0x83 + one RGB value) covers a 2x2 image.
        {"run-length, one repeat packet", TgaHeader(10, 2, 2, 24) + std::vector<uint8_t>{0x83, 1, 2, 3},
         true},
        {"run-length, packet value cut", TgaHeader(10, 2, 2, 24) + std::vector<uint8_t>{0x83, 1, 2}, false},
        // Two raw packets of 2 texels each (0x01 + two RGB values).
        {"run-length, two raw packets",
         TgaHeader(10, 2, 2, 24) + std::vector<uint8_t>{1, 1, 1, 1, 2, 2, 2, 1, 3, 3, 3, 4, 4, 4}, true},
        {"run-length, second packet missing",
         TgaHeader(10, 2, 2, 24) + std::vector<uint8_t>{1, 1, 1, 1, 2, 2, 2}, false},
        {"zero-sized raw image", TgaHeader(2, 0, 0, 32), true}, // the decoder refuses it
        {"not a layout we measure", TgaHeader(0x6C, 5, 5, 32), true},
        // Another format's file: its first byte is no id length to measure by, and the decoder
        // gives the reason it refuses the file.
        {"a GIF's first bytes",
         {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TgaDataComplete(c.bytes), c.complete) << c.label;
}

TEST(PngCompleteness, ChunksMustRunWholeUpToTheEnd)
{
    const std::vector<uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // `length` is what the chunk claims and `present` how much data really follows, so a test can
    // make the two disagree.
    auto chunk = [](const char* type, uint32_t length, size_t present)
    {
        std::vector<uint8_t> bytes(8 + present + 4, 0); // length, type, data and CRC
        for (int i = 0; i < 4; ++i)
        {
            // PNG lengths are big-endian: 13 is stored as 0, 0, 0, 13.
            bytes[i] = static_cast<uint8_t>(length >> (24 - 8 * i));
            bytes[4 + i] = static_cast<uint8_t>(type[i]);
        }
        return bytes;
    };
    const auto header = chunk("IHDR", 13, 13);
    const auto end = chunk("IEND", 0, 0);
    // The CRCs are left at zero and the stream still counts as complete: chunk boundaries are
    // judged, not checksums.
    EXPECT_TRUE(PngChunksComplete(signature + header + chunk("IDAT", 5, 5) + end));
    EXPECT_TRUE(PngChunksComplete(signature + header + end + std::vector<uint8_t>{1, 2, 3}))
        << "trailing bytes";
    EXPECT_FALSE(PngChunksComplete(signature + header + chunk("IDAT", 5, 5))) << "no IEND";
    EXPECT_FALSE(PngChunksComplete(signature + header + chunk("IDAT", 0x7FFFFFF0u, 5) + end))
        << "giant length";
    // In 32-bit arithmetic 0xFFFFFFFF + 12 wraps round to 11, which would look as if the chunk
    // fitted, so the length must be compared in a way that cannot wrap.
    EXPECT_FALSE(PngChunksComplete(signature + header + chunk("IDAT", 0xFFFFFFFFu, 5) + end))
        << "length overflow";
    auto cut = signature + header + chunk("IDAT", 5, 5) + end;
    cut.pop_back();
    EXPECT_FALSE(PngChunksComplete(cut)) << "IEND's CRC cut";
    EXPECT_FALSE(PngChunksComplete(header + end)) << "no signature";
}

TEST(TgaCompleteness, PngSignatureIsRecognised)
{
    EXPECT_TRUE(IsPngData(std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}));
    EXPECT_FALSE(IsPngData(std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}));
    EXPECT_FALSE(IsPngData(TgaHeader(2, 1, 1, 32)));
}

// The device clear must leave exactly the texels the 32-bit fill would have: each format's
// reading of the same bits.
TEST(RenderTargetContent, ClearValueReadsTheFillAsTheFormatStoresIt)
{
    const auto depth = [](VkFormat format, uint32_t fill)
    { return RenderTargetClearValue(format, fill)->depthStencil; };
    EXPECT_EQ(depth(VK_FORMAT_D32_SFLOAT, RenderTargetFillTexel(VK_FORMAT_D32_SFLOAT)).depth, 1.0f);
    EXPECT_EQ(depth(VK_FORMAT_D32_SFLOAT_S8_UINT, RenderTargetFillTexel(VK_FORMAT_D32_SFLOAT_S8_UINT)).depth,
              1.0f);
    EXPECT_EQ(depth(VK_FORMAT_D24_UNORM_S8_UINT, 0xFFFFFFFFu).depth, 1.0f);
    EXPECT_EQ(depth(VK_FORMAT_D16_UNORM, 0xFFFFFFFFu).depth, 1.0f);
    // A middle value shows the scale: the low 16 bits, 32768, are divided by 65535, not by 65536.
    EXPECT_EQ(depth(VK_FORMAT_D16_UNORM, 0x00008000u).depth, 32768.0f / 65535.0f);
    EXPECT_EQ(depth(VK_FORMAT_D24_UNORM_S8_UINT, 0x00FFFFFFu).stencil, 0u);

    const auto colour = [](VkFormat format, uint32_t fill)
    {
        const VkClearColorValue value = RenderTargetClearValue(format, fill)->color;
        // VkClearColorValue is a union without a comparison operator, so its floats are copied
        // into an array that EXPECT_EQ can compare.
        return std::array<float, 4>{value.float32[0], value.float32[1], value.float32[2], value.float32[3]};
    };
    using Rgba = std::array<float, 4>;
    EXPECT_EQ(colour(VK_FORMAT_R8G8B8A8_SRGB, 0xFFFFFFFFu), (Rgba{1.0f, 1.0f, 1.0f, 1.0f}));
    // Bytes in memory order: the first is red in RGBA formats and blue in BGRA ones.
    EXPECT_EQ(colour(VK_FORMAT_R8G8B8A8_UNORM, 0xFF0000FFu), (Rgba{1.0f, 0.0f, 0.0f, 1.0f}));
    // In memory the bytes are FF 00 00 FF and the first is blue. A clear colour is given as red,
    // green, blue, alpha whatever the format, so that 1.0 moves to the third place.
    EXPECT_EQ(colour(VK_FORMAT_B8G8R8A8_UNORM, 0xFF0000FFu), (Rgba{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(colour(VK_FORMAT_B8G8R8A8_SRGB, 0x00000000u), (Rgba{0.0f, 0.0f, 0.0f, 0.0f}));

    // What a clear cannot promise to reproduce byte for byte keeps the upload.
    EXPECT_FALSE(RenderTargetClearValue(VK_FORMAT_R8G8B8A8_SRGB, 0xFF808080u));
    // All ones would be a NaN in these float channels, and the result must be empty.
    EXPECT_FALSE(RenderTargetClearValue(VK_FORMAT_R32G32B32A32_SFLOAT, 0xFFFFFFFFu));
    EXPECT_FALSE(RenderTargetClearValue(VK_FORMAT_R16G16B16A16_SFLOAT, 0xFFFFFFFFu));
}
