#include "ExpectThrowMessage.hpp"
#include "GpuFixture.hpp"

#include "FramePlan.hpp"
#include "PassIds.hpp"
#include "SwapChainRules.hpp"
#include "ZeDevice.hpp"
#include "ZeRenderPass.hpp"
#include "ZeSwapChain.hpp"
#include "ZeTexture.hpp"

#include <GLFW/glfw3.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Zetorvin;
using ZetorvinTest::ExpectThrowMessage;

namespace
{
constexpr VkExtent2D RenderExtent{1920, 1080};
constexpr VkExtent2D ShadowExtent{4096, 4096};

size_t CountOccurrences(const std::string& text, const std::string& line)
{
    size_t count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

std::vector<VkImage> SwapChainImages(ZeDevice& device, VkSwapchainKHR swapChain)
{
    uint32_t count = 0;
    vkGetSwapchainImagesKHR(device.device, swapChain, &count, nullptr);
    std::vector<VkImage> images(count);
    vkGetSwapchainImagesKHR(device.device, swapChain, &count, images.data());
    return images;
}

} // namespace

class SwapChain : public ZetorvinTest::GpuTest
{
protected:
    VkExtent2D WindowExtent()
    {
        return {static_cast<uint32_t>(Settings().width), static_cast<uint32_t>(Settings().height)};
    }

    std::shared_ptr<ZeSwapChain> Make(std::shared_ptr<ZeSwapChain> old = nullptr)
    {
        return std::make_shared<ZeSwapChain>(Device(), WindowExtent(), RenderExtent, ShadowExtent,
                                             std::move(old));
    }

    // The thirteen render passes for the swap chain's formats and the framebuffers of the nine
    // passes that own them, the way the renderer sets them up.
    void MakePassesAndFramebuffers(ZeSwapChain& swapChain)
    {
        renderPasses.clear();
        for (uint32_t passId : RenderPassIds)
        {
            const PassFormats formats = GetPassFormats(passId, swapChain.colorFormat, swapChain.depthFormat);
            renderPasses[passId] =
                std::make_unique<ZeRenderPass>(Device(), formats.color, formats.depth, passId);
        }
        for (const FramebufferPlan& plan : FramebufferPlans)
            swapChain.CreateFramebuffers(renderPasses[plan.passId]->renderPass, plan.attachments);
    }

    // Records every framebuffer-owning pass (and the two that borrow framebuffers, the sorted
    // and UI passes) for one acquired image, each over exactly the extent its framebuffer must
    // have, submits and presents. The validation layer refuses a render area larger than the
    // framebuffer and a framebuffer larger than its views, so this checks the sizes as well.
    void RenderOneFrame(ZeSwapChain& swapChain)
    {
        VkDevice device = Device().device;
        swapChain.CreateSyncObjects(AcquirePass);
        swapChain.CreateSyncObjects(UIPass);
        const VkSemaphore acquired = swapChain.GetSemaphore(AcquirePass);
        const VkSemaphore rendered = swapChain.GetSemaphore(UIPass);
        const VkFence done = swapChain.GetFence(UIPass);
        ASSERT_EQ(vkAcquireNextImageKHR(device, swapChain.swapChain, UINT64_MAX, acquired, VK_NULL_HANDLE,
                                        &swapChain.imageIndex),
                  VK_SUCCESS);
        const uint32_t image = swapChain.imageIndex;
        ASSERT_LT(image, swapChain.GetImageCount());

        VkCommandBufferAllocateInfo allocate{};
        allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
        allocate.commandPool = Device().commandPool;
        allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        allocate.commandBufferCount = 1;
        VkCommandBuffer commands = VK_NULL_HANDLE;
        ASSERT_EQ(vkAllocateCommandBuffers(device, &allocate, &commands), VK_SUCCESS);
        VkCommandBufferBeginInfo begin{};
        begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
        vkBeginCommandBuffer(commands, &begin);

        const auto pass =
            [&](uint32_t passId, uint32_t framebufferOwner, uint32_t clearCount, VkExtent2D extent)
        {
            std::vector<VkClearValue> clears(clearCount);
            for (VkClearValue& clear : clears)
                clear.color = {{0.0f, 0.0f, 0.0f, 1.0f}};
            if (passId == MainPass)
                clears[2].depthStencil = {1.0f, 0};
            if (passId == ShadowPass)
                clears[0].depthStencil = {1.0f, 0};
            VkRenderPassBeginInfo info{};
            info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
            info.renderPass = renderPasses[passId]->renderPass;
            info.framebuffer =
                swapChain.framebuffers.at(renderPasses[framebufferOwner]->renderPass).at(image);
            info.renderArea = {{0, 0}, extent};
            info.clearValueCount = clearCount;
            info.pClearValues = clears.data();
            vkCmdBeginRenderPass(commands, &info, VK_SUBPASS_CONTENTS_INLINE);
            vkCmdEndRenderPass(commands);
        };
        const VkExtent2D swapExtent = swapChain.swapChainExtent;
        pass(ShadowPass, ShadowPass, 1, ShadowExtent);
        pass(MainPass, MainPass, 3, RenderExtent);
        HandMainTargetsToTheLoadPass(swapChain, commands, image);
        pass(SortedPass, SortedPass, 0, RenderExtent);
        pass(VisibilityPass, VisibilityPass, 1, {120, 67});
        pass(BloomDownHalfPass, BloomDownHalfPass, 1, {960, 540});
        pass(BloomDownQuarterPass, BloomDownQuarterPass, 1, {480, 270});
        pass(BloomDownEighthPass, BloomDownEighthPass, 1, {240, 135});
        pass(BloomDownSixteenthPass, BloomDownSixteenthPass, 1, {120, 67});
        pass(BloomUpEighthPass, BloomDownEighthPass, 1, {240, 135});
        pass(BloomUpQuarterPass, BloomDownQuarterPass, 1, {480, 270});
        pass(BloomUpHalfPass, BloomDownHalfPass, 1, {960, 540});
        pass(PostProcessPass, PostProcessPass, 1, swapExtent);
        pass(UIPass, PostProcessPass, 0, swapExtent);
        ASSERT_EQ(vkEndCommandBuffer(commands), VK_SUCCESS);

        const VkPipelineStageFlags waitStage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
        VkSubmitInfo submit{};
        submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
        submit.waitSemaphoreCount = 1;
        submit.pWaitSemaphores = &acquired;
        submit.pWaitDstStageMask = &waitStage;
        submit.commandBufferCount = 1;
        submit.pCommandBuffers = &commands;
        submit.signalSemaphoreCount = 1;
        submit.pSignalSemaphores = &rendered;
        vkResetFences(device, 1, &done);
        ASSERT_EQ(vkQueueSubmit(Device().graphicsQueue, 1, &submit, done), VK_SUCCESS);
        swapChain.WaitForFence(done);

        VkPresentInfoKHR present{};
        present.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
        present.waitSemaphoreCount = 1;
        present.pWaitSemaphores = &rendered;
        present.swapchainCount = 1;
        present.pSwapchains = &swapChain.swapChain;
        present.pImageIndices = &image;
        const VkResult presented = vkQueuePresentKHR(Device().presentQueue, &present);
        EXPECT_TRUE(presented == VK_SUCCESS || presented == VK_SUBOPTIMAL_KHR) << presented;
        vkDeviceWaitIdle(device);
        vkFreeCommandBuffers(device, Device().commandPool, 1, &commands);
    }

    // What the copy pass leaves behind: the main targets in the load pass's initial layouts.
    void HandMainTargetsToTheLoadPass(ZeSwapChain& swapChain, VkCommandBuffer commands, uint32_t image)
    {
        std::vector<VkImageMemoryBarrier> barriers;
        for (uint32_t id : {MainColorAttachment, SecondColorAttachment, DepthAttachment})
        {
            VkImageMemoryBarrier barrier{};
            barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
            barrier.srcAccessMask =
                VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
            barrier.dstAccessMask =
                VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
            barrier.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
            barrier.newLayout = id == DepthAttachment ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL
                                                      : VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
            barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
            barrier.image = swapChain.GetAttachmentImage(id, image);
            const VkImageAspectFlags aspect =
                id == DepthAttachment ? VK_IMAGE_ASPECT_DEPTH_BIT : VK_IMAGE_ASPECT_COLOR_BIT;
            barrier.subresourceRange = {aspect, 0, 1, 0, 1};
            barriers.push_back(barrier);
        }
        vkCmdPipelineBarrier(commands, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT, VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT,
                             0, 0, nullptr, 0, nullptr, static_cast<uint32_t>(barriers.size()),
                             barriers.data());
    }

    // Render passes are destroyed after the swap chain in every test (members outlive locals).
    std::unordered_map<uint32_t, std::unique_ptr<ZeRenderPass>> renderPasses;

    void TearDown() override
    {
        renderPasses.clear();
        GpuTest::TearDown();
    }
};

// Every attachment exists in one copy per swap-chain image, with the format of the render pass
// it is used with; the swap-chain copies wrap exactly the swap chain's images.
TEST_F(SwapChain, EveryAttachmentInEveryCopy)
{
    const auto swapChain = Make();
    const std::vector<VkImage> images = SwapChainImages(Device(), swapChain->swapChain);
    ASSERT_GE(images.size(), 3u);
    EXPECT_EQ(swapChain->GetImageCount(), images.size());
    EXPECT_TRUE(IsSrgbFormat(swapChain->colorFormat)) << swapChain->colorFormat;
    EXPECT_EQ(swapChain->depthFormat, VK_FORMAT_D32_SFLOAT);
    EXPECT_EQ(swapChain->swapChainExtent.width, WindowExtent().width);
    EXPECT_EQ(swapChain->swapChainExtent.height, WindowExtent().height);
    EXPECT_EQ(swapChain->sceneAttachments.size(), 5u);
    EXPECT_EQ(swapChain->postProcessAttachments.size(), 5u);

    const AttachmentExtents extents{RenderExtent, ShadowExtent, swapChain->swapChainExtent};
    for (uint32_t id = FirstAttachmentId; id <= LastAttachmentId; ++id)
    {
        SCOPED_TRACE(testing::Message() << "attachment " << id);
        const auto& map =
            IsSceneAttachment(id) ? swapChain->sceneAttachments : swapChain->postProcessAttachments;
        ASSERT_TRUE(map.contains(id));
        const auto& copies = map.at(id);
        ASSERT_EQ(copies.size(), images.size());
        const RenderTargetInfo expected =
            DescribeAttachment(id, extents, swapChain->colorFormat, swapChain->depthFormat);
        for (uint32_t copy = 0; copy < copies.size(); ++copy)
        {
            const ZeTexture& texture = *copies[copy];
            EXPECT_EQ(texture.details.width, expected.width);
            EXPECT_EQ(texture.details.height, expected.height);
            EXPECT_EQ(texture.details.info.format, expected.info.format);
            EXPECT_NE(texture.handles.view, VK_NULL_HANDLE);
            EXPECT_NE(texture.handles.sampler, VK_NULL_HANDLE);
            EXPECT_EQ(texture.handles.staging != nullptr, id == VisibilityAttachment);
            EXPECT_EQ(texture.imageNotOwned, id == SwapChainImageAttachment);
            if (id == SwapChainImageAttachment)
                EXPECT_EQ(texture.handles.image, images[copy]);
            else
                EXPECT_NE(texture.handles.memory, VK_NULL_HANDLE);
            if (copy > 0)
            {
                EXPECT_NE(texture.handles.image, copies[copy - 1]->handles.image);
            }
        }
    }
    // The formats pair up with the render passes.
    EXPECT_EQ(swapChain->sceneAttachments.at(MainColorAttachment)[0]->details.info.format,
              static_cast<uint32_t>(swapChain->colorFormat));
    EXPECT_EQ(swapChain->postProcessAttachments.at(SwapChainImageAttachment)[0]->details.info.format,
              static_cast<uint32_t>(swapChain->colorFormat));
    EXPECT_EQ(swapChain->sceneAttachments.at(DepthAttachment)[0]->details.info.format,
              static_cast<uint32_t>(swapChain->depthFormat));
}

// The nine framebuffer-owning passes get one framebuffer per image; a whole frame over them is
// recorded, submitted and presented without a validation report. The main framebuffers are the
// render size although the window is smaller.
TEST_F(SwapChain, FramebuffersOfEveryPassRenderAFrame)
{
    const auto swapChain = Make();
    MakePassesAndFramebuffers(*swapChain);
    EXPECT_EQ(swapChain->framebuffers.size(), FramebufferPlans.size());
    for (const FramebufferPlan& plan : FramebufferPlans)
    {
        const auto& list = swapChain->framebuffers.at(renderPasses[plan.passId]->renderPass);
        EXPECT_EQ(list.size(), swapChain->GetImageCount()) << "pass " << plan.passId;
        for (VkFramebuffer framebuffer : list)
            EXPECT_NE(framebuffer, VK_NULL_HANDLE);
    }
    // A second request for a render pass keeps the framebuffers it has.
    const VkRenderPass main = renderPasses[MainPass]->renderPass;
    const std::vector<VkFramebuffer> before = swapChain->framebuffers.at(main);
    swapChain->CreateFramebuffers(main, FramebufferPlans[1].attachments);
    EXPECT_EQ(swapChain->framebuffers.at(main), before);

    // Ids that are no attachment are skipped; an empty list is refused.
    const VkRenderPass ui = renderPasses[UIPass]->renderPass;
    const uint32_t withUnknown[] = {SwapChainImageAttachment, 42};
    swapChain->CreateFramebuffers(ui, withUnknown);
    EXPECT_EQ(swapChain->framebuffers.at(ui).size(), swapChain->GetImageCount());
    ExpectThrowMessage([&] { swapChain->CreateFramebuffers(renderPasses[ShadowPass]->renderPass, {}); },
                       "ZETORVIN ERROR::Failed to create Framebuffer(s)!");

    for (uint32_t frame = 0; frame < swapChain->GetImageCount() + 1; ++frame)
        RenderOneFrame(*swapChain);
    EXPECT_EQ(swapChain->GetAttachmentExtent(MainColorAttachment).width, 1920u);
    EXPECT_EQ(swapChain->GetAttachmentExtent(SwapChainImageAttachment).width, WindowExtent().width);
}

// A window taller than the render size: the swap-chain framebuffers follow the window, the main
// ones stay at the render size (views larger than a framebuffer are fine, the reverse is not).
TEST_F(SwapChain, SwapChainFramebuffersFollowTheWindow)
{
    context.reset();
    context = std::make_unique<ZetorvinTest::TestContext>(1800, 1150);
    const auto swapChain = Make();
    EXPECT_EQ(swapChain->swapChainExtent.height, 1150u);
    MakePassesAndFramebuffers(*swapChain);
    RenderOneFrame(*swapChain);
}

TEST_F(SwapChain, PrintsThePresentModeOncePerConstruction)
{
    testing::internal::CaptureStdout();
    auto first = Make();
    const std::string firstOutput = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountOccurrences(firstOutput, "Present Mode:: V-Sync\n"), 1u) << firstOutput;

    testing::internal::CaptureStdout();
    auto second = Make(std::move(first));
    const std::string secondOutput = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountOccurrences(secondOutput, "Present Mode:: V-Sync\n"), 1u) << secondOutput;
}

// Built from an old one (which still exists and still owns its attachments, framebuffers and
// sync objects), a swap chain starts at frame 0 with no frame started, and lets the old object
// go at the end of construction.
TEST_F(SwapChain, RebuiltFromAnOldOneHandsItOver)
{
    auto old = Make();
    MakePassesAndFramebuffers(*old);
    old->CreateSyncObjects(AcquirePass);
    old->currentFrame = 1;
    old->previousFrame = 0;
    old->imageIndex = 2;
    old->frameStarted = true;
    std::weak_ptr<ZeSwapChain> watch = old;

    glfwSetWindowSize(Settings().window, 640, 360);
    glfwPollEvents();
    Settings().width = 640;
    Settings().height = 360;
    const auto fresh = Make(old);
    EXPECT_EQ(fresh->oldSwapChain, nullptr);
    EXPECT_EQ(old.use_count(), 1); // only the test holds it now
    EXPECT_EQ(fresh->currentFrame, 0u);
    EXPECT_EQ(fresh->previousFrame, 0u);
    EXPECT_EQ(fresh->imageIndex, 0u);
    EXPECT_EQ(fresh->previousImageIndex, 0u);
    EXPECT_FALSE(fresh->frameStarted);
    EXPECT_TRUE(fresh->framebuffers.empty());
    EXPECT_TRUE(fresh->semaphores.empty());
    EXPECT_TRUE(fresh->fences.empty());
    EXPECT_NE(fresh->swapChain, old->swapChain);

    old.reset();
    EXPECT_TRUE(watch.expired());
    MakePassesAndFramebuffers(*fresh);
    RenderOneFrame(*fresh);
}

// The old handle is handed over as the one being replaced, which retires it. Neither the driver
// nor the layer refuses a second swap chain on the surface, but the layer does track which one
// was retired and reports an acquisition from it; nothing else would show a missing hand-over.
TEST_F(SwapChain, HandsTheOldHandleOverAndRetiresIt)
{
    if (!ZetorvinTest::ValidationLayerRequested())
        GTEST_SKIP() << "validation layer not requested by the environment";
    auto old = Make();
    const VkSwapchainKHR oldHandle = old->swapChain;
    const auto fresh = Make(old);
    ZetorvinTest::TakeNewValidationMessages();

    VkFenceCreateInfo fenceInfo{};
    fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
    VkFence acquired = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateFence(Device().device, &fenceInfo, nullptr, &acquired), VK_SUCCESS);
    uint32_t index = 0;
    const VkResult result =
        vkAcquireNextImageKHR(Device().device, oldHandle, 0, VK_NULL_HANDLE, acquired, &index);
    if (result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR)
        vkWaitForFences(Device().device, 1, &acquired, VK_TRUE, UINT64_MAX);
    vkDestroyFence(Device().device, acquired, nullptr);
    const std::string reported = ZetorvinTest::TakeNewValidationMessages();
    EXPECT_NE(reported.find("retired"), std::string::npos) << reported;
}

// Destruction releases every attachment (the wrapped swap-chain images with only their views
// and samplers: destroying one of them would be reported) and every Vulkan object.
TEST_F(SwapChain, DestructionReleasesEverything)
{
    std::vector<std::weak_ptr<ZeTexture>> textures;
    {
        auto swapChain = Make();
        MakePassesAndFramebuffers(*swapChain);
        for (uint32_t passId = 0; passId <= LastPassId; ++passId)
            swapChain->CreateSyncObjects(passId);
        for (const auto* map : {&swapChain->sceneAttachments, &swapChain->postProcessAttachments})
            for (const auto& [id, copies] : *map)
                for (const auto& texture : copies)
                    textures.push_back(texture);
        EXPECT_EQ(textures.size(), 10u * swapChain->GetImageCount());
    }
    for (const auto& texture : textures)
        EXPECT_TRUE(texture.expired());
}

TEST_F(SwapChain, AttachmentImageInfosAndImages)
{
    const auto swapChain = Make();
    const uint32_t last = swapChain->GetImageCount() - 1;

    const VkDescriptorImageInfo shadow = swapChain->GetAttachmentImageInfo(ShadowAttachment, last);
    const ZeTexture& shadowTexture = *swapChain->sceneAttachments.at(ShadowAttachment)[last];
    EXPECT_EQ(shadow.sampler, shadowTexture.handles.sampler);
    EXPECT_EQ(shadow.imageView, shadowTexture.handles.view);
    EXPECT_EQ(shadow.imageLayout, VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL);

    const VkDescriptorImageInfo bloom = swapChain->GetAttachmentImageInfo(BloomEighthAttachment, 0);
    EXPECT_EQ(bloom.imageView, swapChain->postProcessAttachments.at(BloomEighthAttachment)[0]->handles.view);
    EXPECT_EQ(bloom.imageLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);

    for (uint32_t id : {0u, 5u, 11u})
    {
        const VkDescriptorImageInfo none = swapChain->GetAttachmentImageInfo(id, 0);
        EXPECT_EQ(none.sampler, VK_NULL_HANDLE) << id;
        EXPECT_EQ(none.imageView, VK_NULL_HANDLE) << id;
        EXPECT_EQ(none.imageLayout, VK_IMAGE_LAYOUT_UNDEFINED) << id;
    }

    // No copy beyond the swap chain's images is ever handed out.
    ExpectThrowMessage([&] { swapChain->GetAttachmentImageInfo(MainColorAttachment, last + 1); },
                       "ZETORVIN ERROR::Attachment copy does not exist!");
    ExpectThrowMessage([&] { swapChain->GetAttachmentImage(DepthAttachment, last + 1); },
                       "ZETORVIN ERROR::Attachment copy does not exist!");

    EXPECT_EQ(swapChain->GetAttachmentImage(VisibilityAttachment, 1),
              swapChain->sceneAttachments.at(VisibilityAttachment)[1]->handles.image);
    for (uint32_t id : {0u, 5u, 6u, 11u})
        ExpectThrowMessage([&] { swapChain->GetAttachmentImage(id, 0); },
                           "ZETORVIN ERROR::Attachment has no image of its own!");
}

TEST_F(SwapChain, SyncObjectsPerPassAndFrameIndex)
{
    const auto swapChain = Make();
    ExpectThrowMessage([&] { swapChain->GetSemaphore(MainPass); },
                       "ZETORIVN ERROR::Semaphores do not exist for this Pass");
    ExpectThrowMessage([&] { swapChain->GetFence(MainPass); },
                       "ZETORIVN ERROR::Fences do not exist for this Pass");

    swapChain->CreateSyncObjects(MainPass);
    const VkSemaphore semaphore0 = swapChain->GetSemaphore(MainPass);
    const VkFence fence0 = swapChain->GetFence(MainPass);
    swapChain->currentFrame = 1;
    EXPECT_NE(swapChain->GetSemaphore(MainPass), semaphore0);
    EXPECT_NE(swapChain->GetFence(MainPass), fence0);
    // Asking again keeps the objects the pass has.
    swapChain->CreateSyncObjects(MainPass);
    swapChain->currentFrame = 0;
    EXPECT_EQ(swapChain->GetSemaphore(MainPass), semaphore0);
    EXPECT_EQ(swapChain->semaphores.at(MainPass).size(), 2u);
}

// A construction that fails part-way (a shadow map beyond the device's image limits) raises and
// leaves nothing behind: the surface is free for the next swap chain, and the layer reports no
// object left alive when the device goes.
TEST_F(SwapChain, FailedConstructionLeavesNothingBehind)
{
    const uint32_t tooLarge = Device().properties.limits.maxImageDimension2D * 2;
    EXPECT_THROW(ZeSwapChain(Device(), WindowExtent(), RenderExtent, {tooLarge, tooLarge}),
                 std::runtime_error);
    const auto swapChain = Make();
    MakePassesAndFramebuffers(*swapChain);
    RenderOneFrame(*swapChain);
}
