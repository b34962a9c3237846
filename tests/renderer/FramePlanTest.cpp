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

// What each pass first does with what its predecessor left: the stage where that happens is the
// one its submission must wait at (an earlier stage only holds back more than needed; a later
// one lets the read start before the writes are visible).
enum class FirstUse
{
    Nothing,        // the first pass of the frame
    ComputeSlot,    // the compute slot's barriers, before any stage
    FragmentSample, // a fragment shader samples a target or map the pass before wrote
    Transfer,       // a copy reads the predecessor's target
    AttachmentLoad, // the render pass loads the predecessor's target as its colour attachment
};

VkPipelineStageFlags StageOf(FirstUse use)
{
    switch (use)
    {
    case FirstUse::Nothing:
    case FirstUse::ComputeSlot:
        return VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT;
    case FirstUse::FragmentSample:
        return VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    case FirstUse::Transfer:
        return VK_PIPELINE_STAGE_TRANSFER_BIT;
    case FirstUse::AttachmentLoad:
        return VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
    }
    return 0;
}

TEST(FramePlan, EachPassWaitsAtTheStageWhereItFirstReadsItsPredecessorsOutput)
{
    struct Row
    {
        uint32_t pass;
        FirstUse use;
    };
    const Row rows[] = {
        {15, FirstUse::Nothing},        {16, FirstUse::Transfer}, // copies the visibility target to host
                                                                  // memory
        {2, FirstUse::ComputeSlot},                               // moves the atlas that pass 16's job fed
        {4, FirstUse::FragmentSample},                            // the shadow pass
        {1, FirstUse::FragmentSample},                            // the main pass samples the shadow map
        {13, FirstUse::Transfer},                                 // copies the main targets
        {12, FirstUse::FragmentSample},                           // the sorted pass samples the copies
        {5, FirstUse::FragmentSample}, // each bloom pass samples the previous target
        {6, FirstUse::FragmentSample},  {7, FirstUse::FragmentSample},  {8, FirstUse::FragmentSample},
        {11, FirstUse::FragmentSample}, {10, FirstUse::FragmentSample}, {9, FirstUse::FragmentSample},
        {3, FirstUse::FragmentSample},  // the final post-process samples the bloom result
        {14, FirstUse::AttachmentLoad}, // the UI pass draws over the final image
    };
    ASSERT_EQ(std::size(rows), kPassCount);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.pass);
        const std::optional<PassWait> wait = GetPassWait(row.pass);
        ASSERT_TRUE(wait.has_value());
        EXPECT_EQ(wait->first, row.use == FirstUse::Nothing);
        EXPECT_EQ(wait->computeQueue, row.use == FirstUse::ComputeSlot);
        EXPECT_EQ(wait->stage, StageOf(row.use));
    }
    // Of the two passes that write the acquired image, the first in the chain also waits for
    // its acquisition, before it first writes it as a colour attachment.
    const std::vector<uint32_t> chain = ChainOrder();
    const auto writesImage = [](uint32_t pass) { return GetPassDraw(pass).extent == PassExtent::SwapChain; };
    const auto firstWriter = std::find_if(chain.begin(), chain.end(), writesImage);
    ASSERT_NE(firstWriter, chain.end());
    for (uint32_t pass = 1; pass <= kPassCount; ++pass)
        EXPECT_EQ(GetPassWait(pass)->waitsForAcquire, pass == *firstWriter) << pass;
    EXPECT_EQ(GetPassWait(*firstWriter)->acquireStage, VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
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
    // The post-process chain is recorded in the order it is submitted: the passes of the frame
    // from the first bloom pass to the final post-process.
    const auto begin = std::find(kFrameOrder.begin(), kFrameOrder.end(), kPostProcessChain.front());
    const auto end = std::find(kFrameOrder.begin(), kFrameOrder.end(), kPostProcessChain.back());
    ASSERT_NE(end, kFrameOrder.end());
    EXPECT_TRUE(std::equal(begin, end + 1, kPostProcessChain.begin(), kPostProcessChain.end()));
    EXPECT_EQ(kPostProcessChain.front(), BloomDownHalfPass);
    EXPECT_EQ(kPostProcessChain.back(), PostProcessPass);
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

} // namespace
