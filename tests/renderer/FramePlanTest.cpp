// The frame's fixed tables: submission chain, pass table, render-pass formats.
#include "FramePlan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
using namespace Zetorvin;

// Following the waits from the pass that waits for nothing, each pass to the one that waits for
// it, gives the order in which the chain lets the GPU run the frame.
std::vector<uint32_t> ChainOrder()
{
    std::vector<uint32_t> chain;
    for (uint32_t pass = 1; pass <= kPassCount; ++pass)
        if (GetPassWait(pass)->first)
            chain.push_back(pass);
    if (chain.size() != 1)
        return chain;
    while (chain.size() <= kPassCount)
    {
        std::vector<uint32_t> next;
        for (uint32_t pass = 1; pass <= kPassCount; ++pass)
            if (!GetPassWait(pass)->first && GetPassWait(pass)->predecessor == chain.back())
                next.push_back(pass);
        if (next.size() != 1)
            break; // the chain ends, or forks
        chain.push_back(next.front());
    }
    return chain;
}

TEST(FramePlan, WaitsChainThePassesInTheOrderTheyAreSubmitted)
{
    const std::vector<uint32_t> frame{15, 16, 2, 4, 1, 13, 12, 5, 6, 7, 8, 11, 10, 9, 3, 14};
    EXPECT_EQ(ChainOrder(), frame);
    EXPECT_EQ(std::vector<uint32_t>(kFrameOrder.begin(), kFrameOrder.end()), frame)
        << "the renderer submits in the order the waits chain";
}

TEST(FramePlan, WaitStagesHoldBackWhatEachPassFirstDoes)
{
    constexpr VkPipelineStageFlags fragment = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    constexpr VkPipelineStageFlags colorOutput = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    for (uint32_t pass = 1; pass <= kPassCount; ++pass)
    {
        SCOPED_TRACE(pass);
        const std::optional<PassWait> wait = GetPassWait(pass);
        ASSERT_TRUE(wait.has_value());
        // The first pass has nothing to wait for; only the compute slot runs on the compute queue.
        EXPECT_EQ(wait->first, pass == VisibilityPass);
        EXPECT_EQ(wait->computeQueue, pass == ComputePass);
        if (pass == CopyPass)
        {
            EXPECT_EQ(wait->stage, VK_PIPELINE_STAGE_TRANSFER_BIT)
                << "its copies read the main pass's output";
        }
        else if (pass == ComputePass || pass == VisibilityPass)
        {
            EXPECT_EQ(wait->stage, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT);
        }
        else if (GetPassDraw(pass).hasRenderPass)
        {
            EXPECT_TRUE(wait->stage == fragment || wait->stage == colorOutput) << wait->stage;
        }
    }
    // Of the two passes that write the acquired image, the first in the chain also waits for
    // its acquisition, before it writes colour.
    const std::vector<uint32_t> chain = ChainOrder();
    const auto writesImage = [](uint32_t pass) { return GetPassDraw(pass).extent == PassExtent::SwapChain; };
    const auto firstWriter = std::find_if(chain.begin(), chain.end(), writesImage);
    ASSERT_NE(firstWriter, chain.end());
    for (uint32_t pass = 1; pass <= kPassCount; ++pass)
        EXPECT_EQ(GetPassWait(pass)->waitsForAcquire, pass == *firstWriter) << pass;
    EXPECT_EQ(GetPassWait(*firstWriter)->stage, colorOutput);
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
