/*
 * Checks the swap-chain rules with plain numbers and hand-built Vulkan structs, so these tests
 * create no window, device or swap chain. The first tests take one rule at a time and compare its
 * result with a small table of inputs and expected outputs. The two format tests at the end join
 * the rules together: a surface format is chosen from an offered list, then given both to the pass
 * formats and to the attachment descriptions. Those two come from separate functions, and a change
 * to one alone shows up there as a mismatch. The tests share no mutable state and can run in any
 * order.
 */
#include "SwapChainRules.hpp"
#include "FramePlan.hpp"
#include "PassIds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Zetorvin;

namespace
{
constexpr VkColorSpaceKHR SrgbNonLinear = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
constexpr VkColorSpaceKHR ExtendedLinear = VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT;

// The default image counts are fillers for the extent cases, which do not look at them; the image
// count test passes its own.
VkSurfaceCapabilitiesKHR Capabilities(VkExtent2D current, VkExtent2D minimum, VkExtent2D maximum,
                                      uint32_t minImages = 2, uint32_t maxImages = 8)
{
    // Value-initialised, so the fields not set below are zero instead of indeterminate.
    VkSurfaceCapabilitiesKHR capabilities{};
    capabilities.currentExtent = current;
    capabilities.minImageExtent = minimum;
    capabilities.maxImageExtent = maximum;
    capabilities.minImageCount = minImages;
    capabilities.maxImageCount = maxImages;
    return capabilities;
}
} // namespace

// A format counts as a match only together with its colour space, so both halves of the pair are
// compared. In the fourth row the first offer has the preferred format but the extended linear
// space, and the second offer wins. In the last row no offer is in the sRGB space, and the first
// is returned unchanged.
TEST(SurfaceFormat, PrefersTheFrameFormatThenKeepsSrgb)
{
    struct Case
    {
        const char* name;
        std::vector<VkSurfaceFormatKHR> offered;
        VkSurfaceFormatKHR expected;
    };
    const std::vector<Case> cases = {
        {"frame format second wins over B8G8R8A8_SRGB first",
         {{VK_FORMAT_B8G8R8A8_SRGB, SrgbNonLinear}, {VK_FORMAT_R8G8B8A8_SRGB, SrgbNonLinear}},
         {VK_FORMAT_R8G8B8A8_SRGB, SrgbNonLinear}},
        {"only B8G8R8A8_UNORM is taken as it is",
         {{VK_FORMAT_B8G8R8A8_UNORM, SrgbNonLinear}},
         {VK_FORMAT_B8G8R8A8_UNORM, SrgbNonLinear}},
        {"lavapipe order: an sRGB format after a UNORM one is preferred",
         {{VK_FORMAT_B8G8R8A8_UNORM, SrgbNonLinear}, {VK_FORMAT_B8G8R8A8_SRGB, SrgbNonLinear}},
         {VK_FORMAT_B8G8R8A8_SRGB, SrgbNonLinear}},
        {"frame format in another colour space is not the frame format",
         {{VK_FORMAT_R8G8B8A8_SRGB, ExtendedLinear}, {VK_FORMAT_B8G8R8A8_SRGB, SrgbNonLinear}},
         {VK_FORMAT_B8G8R8A8_SRGB, SrgbNonLinear}},
        {"nothing sRGB in the sRGB colour space: the first offered, colour space kept",
         {{VK_FORMAT_R8G8B8A8_SRGB, ExtendedLinear}, {VK_FORMAT_R16G16B16A16_SFLOAT, ExtendedLinear}},
         {VK_FORMAT_R8G8B8A8_SRGB, ExtendedLinear}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto chosen = ChooseSurfaceFormat(c.offered);
        // An assertion that ends the test here, because the lines below dereference the optional
        // and that is undefined when it is empty.
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->format, c.expected.format);
        EXPECT_EQ(chosen->colorSpace, c.expected.colorSpace);
    }
    // With nothing offered there is no fallback format: the result is empty, and a caller has to
    // check it before use.
    EXPECT_FALSE(ChooseSurfaceFormat({}).has_value());
}

// Width and height are clamped separately. A 10 by 900 window with a minimum of 640 by 480 gives
// 640 by 900: only the width is raised. When the surface states its own size, the window is
// ignored: 800 by 600 wins over 1600 by 900.
TEST(SwapExtent, CurrentExtentUnlessTheSwapChainDecides)
{
    struct Case
    {
        const char* name;
        VkSurfaceCapabilitiesKHR capabilities;
        VkExtent2D window;
        VkExtent2D expected;
    };
    // Vulkan's special value for a surface that leaves its size to the swap chain. The second row
    // sets it in the width only, with a height of 5, and still expects the window to be used, so
    // the width alone decides.
    const uint32_t any = 0xFFFFFFFFu;
    const std::vector<Case> cases = {
        {"surface decides", Capabilities({800, 600}, {1, 1}, {4096, 4096}), {1600, 900}, {800, 600}},
        {"window above the maximum", Capabilities({any, 5}, {1, 1}, {1000, 800}), {1600, 900}, {1000, 800}},
        {"window below the minimum",
         Capabilities({any, any}, {640, 480}, {4096, 4096}),
         {10, 900},
         {640, 900}},
        {"window inside the limits",
         Capabilities({any, any}, {1, 1}, {4096, 4096}),
         {1600, 900},
         {1600, 900}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const VkExtent2D extent = ChooseSwapExtent(c.capabilities, c.window);
        EXPECT_EQ(extent.width, c.expected.width);
        EXPECT_EQ(extent.height, c.expected.height);
    }
}

// A maximum of 0 means in Vulkan that there is no upper limit, so it must not be used as a cap:
// minimum 2 with maximum 0 gives 3. With a real limit the extra image is dropped when it does not
// fit: minimum 2 and maximum 2 stay at 2, while minimum 3 and maximum 8 give 4.
TEST(ImageCount, OneAboveTheMinimumWithinTheMaximum)
{
    struct Case
    {
        uint32_t minImages, maxImages, expected;
    };
    for (const Case& c : std::vector<Case>{{2, 0, 3}, {2, 2, 2}, {3, 0, 4}, {3, 8, 4}, {1, 1, 1}})
    {
        SCOPED_TRACE(testing::Message() << "min " << c.minImages << " max " << c.maxImages);
        EXPECT_EQ(ChooseImageCount(Capabilities({1, 1}, {1, 1}, {1, 1}, c.minImages, c.maxImages)),
                  c.expected);
    }
}

TEST(DepthFormat, FirstCandidateThatCanBeADepthAttachment)
{
    // Stands in for the device's format query. The list is captured by value because the returned
    // lambda outlives this call and its parameter.
    const auto supporting = [](std::vector<VkFormat> supported)
    {
        // The return type is spelled out because the two returns below have different types, one
        // an integer from the bitwise or and the other the enum itself, and deduction would fail.
        return [supported](VkFormat format) -> VkFormatFeatureFlags
        {
            for (VkFormat s : supported)
                if (s == format)
                    return VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT |
                           VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT;
            // An unsupported format still reports a feature, so a rule that only tested for a
            // non-zero result would pick the wrong candidate.
            return VK_FORMAT_FEATURE_SAMPLED_IMAGE_BIT;
        };
    };
    // D24 is listed first but D32 is expected: the order of preference belongs to the rule, not to
    // the list of supported formats.
    EXPECT_EQ(ChooseDepthFormat(supporting({VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D32_SFLOAT})),
              VK_FORMAT_D32_SFLOAT);
    EXPECT_EQ(ChooseDepthFormat(supporting({VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D32_SFLOAT_S8_UINT})),
              VK_FORMAT_D32_SFLOAT_S8_UINT);
    EXPECT_EQ(ChooseDepthFormat(supporting({VK_FORMAT_D24_UNORM_S8_UINT})), VK_FORMAT_D24_UNORM_S8_UINT);
    // D16 is reported here as usable for depth, yet the result is empty because it is not among
    // the candidates.
    EXPECT_FALSE(ChooseDepthFormat(supporting({VK_FORMAT_D16_UNORM})).has_value());
}

// Bloom sizes are the render size divided by 2, 4, 8 and 16 with the fraction dropped: 1080 / 16
// is 67.5 and becomes 67. Ids 0 and 11 name no attachment and get the swap-chain extent here,
// whereas describing them as attachments throws.
TEST(AttachmentExtent, FollowsTheTableOfTargets)
{
    const AttachmentExtents extents{{1920, 1080}, {4096, 4096}, {1600, 900}};
    struct Case
    {
        uint32_t id;
        VkExtent2D expected;
    };
    const std::vector<Case> cases = {
        {MainColorAttachment, {1920, 1080}},
        {DepthAttachment, {1920, 1080}},
        {SecondColorAttachment, {1920, 1080}},
        {ShadowAttachment, {4096, 4096}},
        {SwapChainImageAttachment, {1600, 900}},
        {BloomHalfAttachment, {960, 540}},
        {BloomQuarterAttachment, {480, 270}},
        {BloomEighthAttachment, {240, 135}},
        {BloomSixteenthAttachment, {120, 67}},
        {VisibilityAttachment, {120, 67}},
        {0, {1600, 900}},
        {11, {1600, 900}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "attachment " << c.id);
        const VkExtent2D extent = AttachmentExtent(c.id, extents);
        EXPECT_EQ(extent.width, c.expected.width);
        EXPECT_EQ(extent.height, c.expected.height);
    }
}

TEST(AttachmentFormat, OnlyTheSwapChainViewsAndTheMainDepthFollowTheSwapChain)
{
    // Both chosen formats differ from the catalogue formats passed as the second argument below,
    // so returning the wrong one of the three cannot go unnoticed.
    const VkFormat color = VK_FORMAT_R5G6B5_UNORM_PACK16;
    const VkFormat depth = VK_FORMAT_D32_SFLOAT_S8_UINT;
    EXPECT_EQ(AttachmentFormat(SwapChainImageAttachment, VK_FORMAT_R8G8B8A8_SRGB, color, depth), color);
    EXPECT_EQ(AttachmentFormat(DepthAttachment, VK_FORMAT_D32_SFLOAT, color, depth), depth);
    // The scene's own targets keep their catalogue formats, the two main colours among them.
    for (uint32_t id : {MainColorAttachment, SecondColorAttachment, BloomHalfAttachment})
        EXPECT_EQ(AttachmentFormat(id, VK_FORMAT_R8G8B8A8_SRGB, color, depth), VK_FORMAT_R8G8B8A8_SRGB) << id;
    EXPECT_EQ(AttachmentFormat(ShadowAttachment, VK_FORMAT_D16_UNORM, color, depth), VK_FORMAT_D16_UNORM);
    EXPECT_EQ(AttachmentFormat(VisibilityAttachment, VK_FORMAT_R8G8B8A8_UNORM, color, depth),
              VK_FORMAT_R8G8B8A8_UNORM);
}

TEST(AttachmentDescription, EntryExtentChannelsFormatAndStaging)
{
    const AttachmentExtents extents{{1920, 1080}, {4096, 4096}, {800, 600}};
    const VkFormat color = VK_FORMAT_B8G8R8A8_SRGB, depth = VK_FORMAT_D32_SFLOAT_S8_UINT;
    // Several attachments share one catalogue entry, so the entry name does not identify a target.
    // The swap-chain image and the bloom targets all use "PostProcess" and differ in size, and
    // only the swap-chain image takes the surface's format.
    struct Case
    {
        uint32_t id;
        const char* entry;
        uint32_t kind, width, height, channels;
        VkFormat format;
        bool keepStaging;
    };
    const std::vector<Case> cases = {
        {MainColorAttachment, "Main", 7, 1920, 1080, 4, VK_FORMAT_R8G8B8A8_SRGB, false},
        {DepthAttachment, "DepthBuffer", 2, 1920, 1080, 1, depth, false},
        {SecondColorAttachment, "Main", 7, 1920, 1080, 4, VK_FORMAT_R8G8B8A8_SRGB, false},
        {ShadowAttachment, "Shadow", 2, 4096, 4096, 1, VK_FORMAT_D16_UNORM, false},
        {SwapChainImageAttachment, "PostProcess", 8, 800, 600, 4, color, false},
        {BloomHalfAttachment, "PostProcess", 8, 960, 540, 4, VK_FORMAT_R8G8B8A8_SRGB, false},
        {BloomQuarterAttachment, "PostProcess", 8, 480, 270, 4, VK_FORMAT_R8G8B8A8_SRGB, false},
        {BloomEighthAttachment, "PostProcess", 8, 240, 135, 4, VK_FORMAT_R8G8B8A8_SRGB, false},
        {BloomSixteenthAttachment, "PostProcess", 8, 120, 67, 4, VK_FORMAT_R8G8B8A8_SRGB, false},
        {VisibilityAttachment, "Visibility", 7, 120, 67, 4, VK_FORMAT_R8G8B8A8_UNORM, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "attachment " << c.id);
        const RenderTargetInfo d = DescribeAttachment(c.id, extents, color, depth);
        EXPECT_EQ(d.info.name, c.entry);
        EXPECT_EQ(d.info.kind, c.kind);
        EXPECT_EQ(d.width, c.width);
        EXPECT_EQ(d.height, c.height);
        EXPECT_EQ(d.channels, c.channels);
        EXPECT_EQ(d.info.format, static_cast<uint32_t>(c.format));
        EXPECT_EQ(d.mipLevels, 1u);
        EXPECT_EQ(d.info.generateMips, 0);
        EXPECT_EQ(d.keepStaging, c.keepStaging);
    }
    // The ids just below and just above the valid range are refused, so no caller gets a
    // description with made-up values.
    EXPECT_THROW(DescribeAttachment(0, extents, color, depth), std::runtime_error);
    EXPECT_THROW(DescribeAttachment(11, extents, color, depth), std::runtime_error);
}

namespace
{
// What surfaces offer: a 16-bit desktop (under VNC, say) only R5G6B5, lavapipe's X11 surface
// B8G8R8A8 in UNORM and sRGB, a 30-bit desktop A2B10G10R10, and the frame's own format.
const std::vector<std::vector<VkSurfaceFormatKHR>> kSurfaces = {
    {{VK_FORMAT_R5G6B5_UNORM_PACK16, SrgbNonLinear}},
    {{VK_FORMAT_B8G8R8A8_UNORM, SrgbNonLinear}, {VK_FORMAT_B8G8R8A8_SRGB, SrgbNonLinear}},
    {{VK_FORMAT_R8G8B8A8_SRGB, SrgbNonLinear}},
    {{VK_FORMAT_A2B10G10R10_UNORM_PACK32, SrgbNonLinear}},
};
const VkFormat kDepthChoices[] = {VK_FORMAT_D32_SFLOAT, VK_FORMAT_D24_UNORM_S8_UINT};

// The framebuffer plan of the pass whose framebuffers a pass begins on.
const FramebufferPlan& FramebuffersOf(uint32_t passId)
{
    // A pass without framebuffers of its own names another pass here, and the lookup goes by that
    // owner.
    const uint32_t owner = GetPassDraw(passId).framebufferOwner;
    const auto plan = std::find_if(FramebufferPlans.begin(), FramebufferPlans.end(),
                                   [&](const FramebufferPlan& p) { return p.passId == owner; });
    // Reached only when the pass table names an owner that has no plan. Throwing makes the running
    // test fail with the pass number instead of reading past the end of the table.
    if (plan == FramebufferPlans.end())
        throw std::logic_error("no framebuffers for pass " + std::to_string(passId));
    // Refers to the entry in the plan table itself, not to a copy.
    return *plan;
}

// Judged by the owner's targets, so a pass that borrows its framebuffers is counted too, as the UI
// pass is.
bool WritesTheSwapChainImage(uint32_t passId)
{
    const auto& ids = FramebuffersOf(passId).attachments;
    return std::find(ids.begin(), ids.end(), SwapChainImageAttachment) != ids.end();
}
} // namespace

// Every drawing pass begins on framebuffers (its own or, for the upsampling and UI passes, those
// of the pass whose targets it draws into) whose targets have its render pass's formats, on
// every surface and with every depth format the choice can return.
TEST(FormatAgreement, EveryFramebufferMatchesItsRenderPassOnEverySurface)
{
    const AttachmentExtents extents{{1920, 1080}, {4096, 4096}, {800, 600}};
    for (const auto& surface : kSurfaces)
        for (VkFormat depth : kDepthChoices)
        {
            // Dereferenced without a check because every list in kSurfaces offers at least one
            // format. The UNORM and sRGB pair gives B8G8R8A8_SRGB; the lists with one entry give
            // that entry.
            const VkFormat color = ChooseSurfaceFormat(surface)->format;
            for (uint32_t passId : RenderPassIds)
            {
                SCOPED_TRACE(testing::Message() << "pass " << passId << " surface format " << color
                                                << " depth format " << depth);
                const PassFormats pass = GetPassFormats(passId, color, depth);
                for (uint32_t id : FramebuffersOf(passId).attachments)
                {
                    const auto format =
                        static_cast<VkFormat>(DescribeAttachment(id, extents, color, depth).info.format);
                    // Main depth and shadow are the two depth targets and are held against the
                    // pass's depth format, all others against its colour format. Vulkan requires a
                    // framebuffer's views to have the formats its render pass declares.
                    const bool isDepth = id == DepthAttachment || id == ShadowAttachment;
                    EXPECT_EQ(format, isDepth ? pass.depth : pass.color) << "attachment " << id;
                }
            }
        }
}

// Only the passes that write the swap-chain image take its format; every other pass and target
// is the same on every surface, so the copy pass copies the main colour (8 bits per channel,
// RGBA, as "Main" and the copy target are) into a target of its own format, and the main depth
// into a copy made in the chosen depth format.
TEST(FormatAgreement, OnlyTheSwapChainPassesTakeTheSurfaceFormat)
{
    const AttachmentExtents extents{{1920, 1080}, {4096, 4096}, {800, 600}};
    const VkFormat depth = VK_FORMAT_D24_UNORM_S8_UINT;
    for (const auto& surface : kSurfaces)
    {
        const VkFormat color = ChooseSurfaceFormat(surface)->format;
        SCOPED_TRACE(testing::Message() << "surface format " << color);
        // Filled in the order of RenderPassIds, and the comparison after the loop depends on that
        // order as well as on the contents.
        std::vector<uint32_t> swapChainPasses;
        for (uint32_t passId : RenderPassIds)
        {
            const PassFormats pass = GetPassFormats(passId, color, depth);
            if (WritesTheSwapChainImage(passId))
            {
                swapChainPasses.push_back(passId);
                EXPECT_EQ(pass.color, color) << "pass " << passId;
                continue;
            }
            // What the pass is made for does not depend on the surface.
            const PassFormats elsewhere = GetPassFormats(passId, VK_FORMAT_R16G16B16A16_SFLOAT, depth);
            // The second query uses a colour format that no list in kSurfaces offers, so a pass
            // that handed the surface format through would give two different results on each
            // surface.
            EXPECT_EQ(pass.color, elsewhere.color) << "pass " << passId;
        }
        EXPECT_EQ(swapChainPasses, (std::vector<uint32_t>{PostProcessPass, UIPass}));

        for (uint32_t id = FirstAttachmentId; id <= LastAttachmentId; ++id)
        {
            const RenderTargetInfo d = DescribeAttachment(id, extents, color, depth);
            // The two ids are tested before the entry names. The swap-chain image has the
            // "PostProcess" entry, so going by name first would expect the fixed sRGB format of
            // the bloom targets for it.
            const uint32_t expected = id == SwapChainImageAttachment ? uint32_t(color)
                                      : id == DepthAttachment        ? uint32_t(depth)
                                      : d.info.name == "Main"        ? uint32_t(VK_FORMAT_R8G8B8A8_SRGB)
                                      : d.info.name == "Shadow"      ? uint32_t(VK_FORMAT_D16_UNORM)
                                      : d.info.name == "Visibility"  ? uint32_t(VK_FORMAT_R8G8B8A8_UNORM)
                                                                     : uint32_t(VK_FORMAT_R8G8B8A8_SRGB);
            EXPECT_EQ(d.info.format, expected) << "attachment " << id;
        }
        // The main and sorted passes draw into the main colours, the copy reads them.
        EXPECT_EQ(GetPassFormats(MainPass, color, depth).color, VK_FORMAT_R8G8B8A8_SRGB);
        EXPECT_EQ(GetPassFormats(MainPass, color, depth).depth, depth);
    }
}
