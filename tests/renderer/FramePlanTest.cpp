// The frame's fixed tables: submission chain, pass table, render-pass formats.
#include "FramePlan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace
{
using namespace Zetorvin;

TEST(FramePlan, PredecessorTableMatchesTheSubmissionOrderAndStages)
{
    struct Row
    {
        uint32_t pass;
        uint32_t predecessor;
        VkPipelineStageFlags stage;
    };
    constexpr VkPipelineStageFlags F = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    constexpr VkPipelineStageFlags C = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    constexpr VkPipelineStageFlags T = VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    const Row rows[] = {{1, 4, F},
                        {2, 16, T},
                        {3, 9, C},
                        {4, 2, F},
                        {5, 12, C},
                        {6, 5, C},
                        {7, 6, C},
                        {8, 7, C},
                        {9, 10, C},
                        {10, 11, C},
                        {11, 8, C},
                        {12, 13, F},
                        {13, 1, VK_PIPELINE_STAGE_TRANSFER_BIT},
                        {14, 3, C},
                        {16, 15, C}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.pass);
        const auto wait = GetPassWait(row.pass);
        ASSERT_TRUE(wait.has_value());
        EXPECT_FALSE(wait->first);
        EXPECT_EQ(wait->predecessor, row.predecessor);
        EXPECT_EQ(wait->stage, row.stage);
        EXPECT_EQ(wait->waitsForAcquire, row.pass == 3) << "only the final post-process waits for the image";
        EXPECT_EQ(wait->computeQueue, row.pass == 2) << "only the compute slot goes to the compute queue";
    }
    const auto first = GetPassWait(15);
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->first);
    EXPECT_EQ(first->stage, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT);

    // The table, fixed on its own, agrees with the submission order: each pass follows its
    // predecessor, and every pass is somebody's predecessor except the last one (14).
    for (size_t i = 1; i < kFrameOrder.size(); ++i)
        EXPECT_EQ(GetPassWait(kFrameOrder[i])->predecessor, kFrameOrder[i - 1]) << kFrameOrder[i];
    EXPECT_EQ(kFrameOrder.front(), 15u);
    EXPECT_EQ(kFrameOrder.back(), 14u);
}

TEST(FramePlan, PassIdsOutsideOneToSixteenHaveNoWaitEntry)
{
    for (uint32_t pass : {0u, 17u, 100u, 0xFFFFFFFFu})
        EXPECT_FALSE(GetPassWait(pass).has_value()) << pass;
}

TEST(FramePlan, OrdersCoverEverySixteenPassesOnce)
{
    for (const auto& order : {kFrameOrder, kCommandBufferOrder})
    {
        std::set<uint32_t> seen(order.begin(), order.end());
        EXPECT_EQ(seen.size(), 16u);
        EXPECT_EQ(*seen.begin(), 1u);
        EXPECT_EQ(*seen.rbegin(), 16u);
    }
    const std::array<uint32_t, 8> chain{5, 6, 7, 8, 11, 10, 9, 3};
    EXPECT_EQ(kPostProcessChain, chain);
}

TEST(FramePlan, PassTableExtentsFramebufferOwnersAndClears)
{
    const VkExtent2D render{1920, 1080}, swap{1600, 900}, shadow{4096, 4096};
    struct Row
    {
        uint32_t pass;
        uint32_t owner;
        VkExtent2D extent;
        uint32_t colorClears;
        bool depthClear;
    };
    const Row rows[] = {
        {1, 1, {1920, 1080}, 2, true}, {3, 3, {1600, 900}, 1, false},    {4, 4, {4096, 4096}, 0, true},
        {5, 5, {960, 540}, 1, false},  {6, 6, {480, 270}, 1, false},     {7, 7, {240, 135}, 1, false},
        {8, 8, {120, 67}, 1, false},   {9, 5, {960, 540}, 1, false},     {10, 6, {480, 270}, 1, false},
        {11, 7, {240, 135}, 1, false}, {12, 12, {1920, 1080}, 0, false}, {14, 3, {1600, 900}, 0, false},
        {15, 15, {120, 67}, 1, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.pass);
        const PassDraw draw = GetPassDraw(row.pass);
        EXPECT_TRUE(draw.hasRenderPass);
        EXPECT_EQ(draw.framebufferOwner, row.owner);
        const VkExtent2D extent = ResolvePassExtent(draw, render, swap, shadow);
        EXPECT_EQ(extent.width, row.extent.width);
        EXPECT_EQ(extent.height, row.extent.height);
        EXPECT_EQ(draw.colorClears, row.colorClears);
        EXPECT_EQ(draw.depthClear, row.depthClear);
    }
    for (uint32_t pass : {2u, 13u, 16u})
    {
        const PassDraw draw = GetPassDraw(pass);
        EXPECT_FALSE(draw.hasRenderPass) << pass;
        EXPECT_EQ(ResolvePassExtent(draw, render, swap, shadow).width, 0u);
    }
    EXPECT_FALSE(GetPassDraw(0).hasRenderPass);
    EXPECT_FALSE(GetPassDraw(17).hasRenderPass);

    // Every framebuffer owner named by the table owns framebuffers of its own.
    for (uint32_t pass : RenderPassIds)
    {
        const uint32_t owner = GetPassDraw(pass).framebufferOwner;
        EXPECT_TRUE(std::any_of(FramebufferPlans.begin(), FramebufferPlans.end(),
                                [owner](const FramebufferPlan& plan) { return plan.passId == owner; }))
            << pass;
    }
}

TEST(FramePlan, RenderPassFormatsFollowTheSwapChainWhereTheyMeetIt)
{
    const VkFormat color = VK_FORMAT_B8G8R8A8_SRGB, depth = VK_FORMAT_D32_SFLOAT;
    for (uint32_t pass : {1u, 12u})
    {
        EXPECT_EQ(GetPassFormats(pass, color, depth).color, color);
        EXPECT_EQ(GetPassFormats(pass, color, depth).depth, depth);
    }
    for (uint32_t pass : {3u, 14u})
    {
        EXPECT_EQ(GetPassFormats(pass, color, depth).color, color);
        EXPECT_EQ(GetPassFormats(pass, color, depth).depth, VK_FORMAT_UNDEFINED);
    }
    EXPECT_EQ(GetPassFormats(4, color, depth).color, VK_FORMAT_UNDEFINED);
    EXPECT_EQ(GetPassFormats(4, color, depth).depth, VK_FORMAT_D16_UNORM);
    EXPECT_EQ(GetPassFormats(15, color, depth).color, VK_FORMAT_R8G8B8A8_UNORM);
    for (uint32_t pass = 5; pass <= 11; ++pass)
        EXPECT_EQ(GetPassFormats(pass, color, depth).color, VK_FORMAT_R8G8B8A8_SRGB) << pass;
}

} // namespace
