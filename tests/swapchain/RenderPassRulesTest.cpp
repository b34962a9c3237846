/*
 * Checks the render-pass descriptions as plain data, with no device: each test calls a Describe
 * function and compares the returned attachments, references and dependencies with literal tables.
 * Three helpers do the comparing, one for each of those parts, and the layout aliases keep the
 * tables short. Colour-only passes get their final layout from ColorPassFinalLayout, so those
 * tests cover the choice by pass id as well as the description built from it. The expected layouts
 * also record how passes hand images on, so changing one pass's final layout can affect the pass
 * that takes the image next.
 */
#include "RenderPassRules.hpp"
#include "LayoutNames.hpp"
#include "PassIds.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace Zetorvin;

namespace
{
using namespace ZetorvinTest::Layouts;

// The two formats differ, so a description that swapped its colour and depth arguments would fail
// the format comparison.
constexpr VkFormat Color = VK_FORMAT_B8G8R8A8_SRGB;
constexpr VkFormat Depth = VK_FORMAT_D32_SFLOAT;

// Holds just the attachment properties that vary between passes; ExpectAttachments fixes the rest.
// The tables fill it by position, and the two layouts share a type, so swapping them still
// compiles.
struct Expected
{
    VkFormat format;
    VkAttachmentLoadOp load;
    VkImageLayout initialLayout;
    VkImageLayout finalLayout;
};

void ExpectAttachments(const RenderPassDescription& pass, const std::vector<Expected>& expected)
{
    // The count is asserted first so that the loop cannot index past the end. A failed ASSERT
    // returns from this helper only, and the calling test carries on.
    ASSERT_EQ(pass.attachments.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "attachment " << i);
        const VkAttachmentDescription& a = pass.attachments[i];
        EXPECT_EQ(a.flags, 0u);
        EXPECT_EQ(a.format, expected[i].format);
        EXPECT_EQ(a.samples, VK_SAMPLE_COUNT_1_BIT);
        EXPECT_EQ(a.loadOp, expected[i].load);
        // Storing is expected for depth too: without it the contents would be undefined for a
        // later pass that loads them or a copy that reads them.
        EXPECT_EQ(a.storeOp, VK_ATTACHMENT_STORE_OP_STORE);
        // loadOp and storeOp govern colour and depth; stencil has its own pair, and no pass here
        // keeps stencil values.
        EXPECT_EQ(a.stencilLoadOp, VK_ATTACHMENT_LOAD_OP_DONT_CARE);
        EXPECT_EQ(a.stencilStoreOp, VK_ATTACHMENT_STORE_OP_DONT_CARE);
        EXPECT_EQ(a.initialLayout, expected[i].initialLayout);
        EXPECT_EQ(a.finalLayout, expected[i].finalLayout);
    }
}

// Slot i must point at attachment i, which puts the colour attachments first. With a count of 2
// they take indices 0 and 1, leaving 2 for depth.
void ExpectColorReferences(const RenderPassDescription& pass, uint32_t count)
{
    ASSERT_EQ(pass.colorReferences.size(), count);
    for (uint32_t i = 0; i < count; ++i)
    {
        EXPECT_EQ(pass.colorReferences[i].attachment, i);
        EXPECT_EQ(pass.colorReferences[i].layout, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    }
}

// Vulkan structs have no equality operator, so the fields are compared singly, which also makes a
// failure name the mask that differs.
void ExpectDependency(const VkSubpassDependency& d, const VkSubpassDependency& expected)
{
    EXPECT_EQ(d.srcSubpass, expected.srcSubpass);
    EXPECT_EQ(d.dstSubpass, expected.dstSubpass);
    EXPECT_EQ(d.srcStageMask, expected.srcStageMask);
    EXPECT_EQ(d.dstStageMask, expected.dstStageMask);
    EXPECT_EQ(d.srcAccessMask, expected.srcAccessMask);
    EXPECT_EQ(d.dstAccessMask, expected.dstAccessMask);
    EXPECT_EQ(d.dependencyFlags, expected.dependencyFlags);
}

constexpr VkAttachmentLoadOp Clear = VK_ATTACHMENT_LOAD_OP_CLEAR;
constexpr VkAttachmentLoadOp Load = VK_ATTACHMENT_LOAD_OP_LOAD;
constexpr VkPipelineStageFlags ColorOutput = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
constexpr VkAccessFlags ColorWrite = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT;
constexpr VkPipelineStageFlags FragmentAndColor = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT | ColorOutput;
constexpr VkAccessFlags ColorReadWrite = VK_ACCESS_COLOR_ATTACHMENT_READ_BIT | ColorWrite;
// The two-target passes clear or load and write depth as well, so the depth tests' stages and
// accesses are part of their dependency.
constexpr VkPipelineStageFlags ColorAndDepth =
    ColorOutput | VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
// Used on the source side, where only earlier writes have to be made available. The destination
// mask below adds reads, because loading an attachment, blending and depth testing all read it.
constexpr VkAccessFlags ColorAndDepthWrite = ColorWrite | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
constexpr VkAccessFlags ColorAndDepthReadWrite = ColorReadWrite |
                                                 VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT |
                                                 VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
} // namespace

TEST(RenderPassDescription, MainClearsAllThreeAndLeavesThemForTheCopy)
{
    const RenderPassDescription pass = DescribeMainPass(Color, Depth);
    // Undefined lets the driver discard the old contents, which is acceptable only because all
    // three attachments are cleared.
    ExpectAttachments(pass, {{Color, Clear, Undefined, TransferSrc},
                             {Color, Clear, Undefined, TransferSrc},
                             {Depth, Clear, Undefined, TransferSrc}});
    ExpectColorReferences(pass, 2);
    ASSERT_TRUE(pass.depthReference.has_value());
    EXPECT_EQ(pass.depthReference->attachment, 2u);
    EXPECT_EQ(pass.depthReference->layout, DepthTarget);
    ASSERT_EQ(pass.dependencies.size(), 1u);
    ExpectDependency(pass.dependencies[0], {VK_SUBPASS_EXTERNAL, 0, ColorAndDepth, ColorAndDepth,
                                            ColorAndDepthWrite, ColorAndDepthReadWrite, 0});
}

TEST(RenderPassDescription, LoadContinuesOverTheMainResult)
{
    const RenderPassDescription pass = DescribeLoadPass(Color, Depth);
    // Loading needs a real initial layout, since starting from Undefined may discard the contents.
    // The main pass ends in TransferSrc, so the images must be moved to these layouts before this
    // pass begins.
    ExpectAttachments(pass, {{Color, Load, ColorTarget, ShaderRead},
                             {Color, Load, ColorTarget, ShaderRead},
                             {Depth, Load, DepthTarget, DepthTarget}});
    ExpectColorReferences(pass, 2);
    ASSERT_TRUE(pass.depthReference.has_value());
    EXPECT_EQ(pass.depthReference->attachment, 2u);
    ASSERT_EQ(pass.dependencies.size(), 1u);
    ExpectDependency(pass.dependencies[0], {VK_SUBPASS_EXTERNAL, 0, ColorAndDepth, ColorAndDepth,
                                            ColorAndDepthWrite, ColorAndDepthReadWrite, 0});
}

TEST(RenderPassDescription, VisibilityAndBloomDifferOnlyInTheFinalLayout)
{
    const RenderPassDescription visibility = DescribeColorPass(Color, ColorPassFinalLayout(VisibilityPass));
    const RenderPassDescription bloom = DescribeColorPass(Color, ColorPassFinalLayout(BloomDownHalfPass));
    ExpectAttachments(visibility, {{Color, Clear, Undefined, TransferSrc}});
    ExpectAttachments(bloom, {{Color, Clear, Undefined, ShaderRead}});
    for (const RenderPassDescription* pass : {&visibility, &bloom})
    {
        ExpectColorReferences(*pass, 1);
        EXPECT_FALSE(pass->depthReference.has_value());
        // The pass's submission waits at the fragment shader, where it first samples what the
        // pass before wrote: the dependency covers that stage and those reads, and the colour
        // writes and fragment reads that touched its target before.
        ASSERT_EQ(pass->dependencies.size(), 1u);
        ExpectDependency(pass->dependencies[0], {VK_SUBPASS_EXTERNAL, 0, FragmentAndColor, FragmentAndColor,
                                                 ColorWrite, VK_ACCESS_SHADER_READ_BIT | ColorReadWrite, 0});
    }
}

// The swap-chain image is never sampled: the final post-process leaves it as a colour target
// and the UI pass takes it from there.
TEST(RenderPassDescription, PresentDrawsOverTheFinalImageAndPresentsIt)
{
    ExpectAttachments(DescribeColorPass(Color, ColorPassFinalLayout(PostProcessPass)),
                      {{Color, Clear, Undefined, ColorTarget}});
    const RenderPassDescription pass = DescribePresentPass(Color);
    ExpectAttachments(pass, {{Color, Load, ColorTarget, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR}});
    ExpectColorReferences(pass, 1);
    EXPECT_FALSE(pass.depthReference.has_value());
    // A framebuffer can be used with a different pass only if the two are compatible: load
    // operations and layouts may differ, but dependencies may not.
    ASSERT_EQ(pass.dependencies.size(), 1u);
    // The same dependency as the final post-process's, whose framebuffers the pass begins on.
    ExpectDependency(pass.dependencies[0], {VK_SUBPASS_EXTERNAL, 0, FragmentAndColor, FragmentAndColor,
                                            ColorWrite, VK_ACCESS_SHADER_READ_BIT | ColorReadWrite, 0});
}

TEST(RenderPassDescription, ShadowIsDepthOnlyAndEndsReadOnly)
{
    const RenderPassDescription pass = DescribeShadowPass(VK_FORMAT_D16_UNORM);
    ExpectAttachments(
        pass, {{VK_FORMAT_D16_UNORM, Clear, Undefined, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL}});
    EXPECT_TRUE(pass.colorReferences.empty());
    ASSERT_TRUE(pass.depthReference.has_value());
    // With no colour attachments ahead of it, depth is index 0 here, not 2 as in the main pass.
    EXPECT_EQ(pass.depthReference->attachment, 0u);
    EXPECT_EQ(pass.depthReference->layout, DepthTarget);
    ASSERT_EQ(pass.dependencies.size(), 2u);
    // Entering the pass: earlier shader reads of the map must finish before the clear, which
    // happens in the early fragment tests, overwrites it.
    ExpectDependency(pass.dependencies[0],
                     {VK_SUBPASS_EXTERNAL, 0, VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT,
                      VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT, VK_ACCESS_SHADER_READ_BIT,
                      VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT, VK_DEPENDENCY_BY_REGION_BIT});
    // Leaving the pass: depth writes can last until the late fragment tests, so those must
    // complete and become visible before later fragment shaders sample the map.
    ExpectDependency(pass.dependencies[1],
                     {0, VK_SUBPASS_EXTERNAL, VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT,
                      VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT, VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT,
                      VK_ACCESS_SHADER_READ_BIT, VK_DEPENDENCY_BY_REGION_BIT});
}
