#include "ExpectThrowMessage.hpp"
#include "GpuFixture.hpp"

#include "ClearedFrame.hpp"
#include "FramePlan.hpp"
#include "PassIds.hpp"
#include "SwapChainRules.hpp"
#include "ZeDevice.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"
#include "ZeTexture.hpp"

#include <GLFW/glfw3.h>

#include <memory>
#include <stdexcept>
#include <string>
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

    // The renderer, with the swap chain it made for the test's window: its render passes, its
    // framebuffers, its pass table and its copy pass are what the frames below run through.
    ZeRenderer& MakeRenderer()
    {
        renderer = std::make_unique<ZeRenderer>(Settings(), Device(), ShadowExtent);
        return *renderer;
    }

    // The renderer takes over a swap chain built by the test (from its own, so that the surface
    // has one current swap chain) and makes its framebuffers and sync objects.
    void Adopt(std::shared_ptr<ZeSwapChain> swapChain)
    {
        renderer->swapChain = std::move(swapChain);
        renderer->CreateFramebuffers();
        renderer->CreateSyncObjects();
    }

    // One whole frame of the renderer with nothing drawn: every drawing pass begins its render
    // pass on its framebuffer at the extent of its render area (the layer refuses a render area
    // larger than the framebuffer and a framebuffer larger than its views, so this checks the
    // sizes as well), the copy pass hands the main targets back, and the image is presented.
    void RenderFrame()
    {
        glfwPollEvents();
        ASSERT_TRUE(renderer->BeginFrame());
        RecordClearedFrame(*renderer);
        renderer->EndFrame();
    }

    std::unique_ptr<ZeRenderer> renderer;

    void TearDown() override
    {
        if (renderer)
            vkDeviceWaitIdle(Device().device);
        renderer.reset();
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
    // The main colours keep their catalogue format on every surface; the swap-chain views and
    // the main depth take what the swap chain chose.
    EXPECT_EQ(swapChain->sceneAttachments.at(MainColorAttachment)[0]->details.info.format,
              static_cast<uint32_t>(VK_FORMAT_R8G8B8A8_SRGB));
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
    ZeRenderer& frame = MakeRenderer();
    ZeSwapChain& swapChain = *frame.swapChain;
    EXPECT_EQ(swapChain.framebuffers.size(), FramebufferPlans.size());
    for (const FramebufferPlan& plan : FramebufferPlans)
    {
        const auto& list = swapChain.framebuffers.at(frame.GetRenderPassHandle(plan.passId));
        EXPECT_EQ(list.size(), swapChain.GetImageCount()) << "pass " << plan.passId;
        for (VkFramebuffer framebuffer : list)
            EXPECT_NE(framebuffer, VK_NULL_HANDLE);
    }
    // A second request for a render pass keeps the framebuffers it has.
    const VkRenderPass main = frame.GetRenderPassHandle(MainPass);
    const std::vector<VkFramebuffer> before = swapChain.framebuffers.at(main);
    swapChain.CreateFramebuffers(main, FramebufferPlans[1].attachments);
    EXPECT_EQ(swapChain.framebuffers.at(main), before);

    // Ids that are no attachment are skipped; an empty list is refused.
    const VkRenderPass ui = frame.GetRenderPassHandle(UIPass);
    const uint32_t withUnknown[] = {SwapChainImageAttachment, 42};
    swapChain.CreateFramebuffers(ui, withUnknown);
    EXPECT_EQ(swapChain.framebuffers.at(ui).size(), swapChain.GetImageCount());
    ExpectThrowMessage([&] { swapChain.CreateFramebuffers(frame.GetRenderPassHandle(ShadowPass), {}); },
                       "ZETORVIN ERROR::Failed to create Framebuffer(s)!");

    for (uint32_t i = 0; i < swapChain.GetImageCount() + 1; ++i)
        RenderFrame();
    EXPECT_EQ(swapChain.GetAttachmentExtent(MainColorAttachment).width, 1920u);
    EXPECT_EQ(swapChain.GetAttachmentExtent(SwapChainImageAttachment).width, WindowExtent().width);
}

// A window taller than the render size: the swap-chain framebuffers follow the window, the main
// ones stay at the render size (views larger than a framebuffer are fine, the reverse is not).
TEST_F(SwapChain, SwapChainFramebuffersFollowTheWindow)
{
    context.reset();
    context = std::make_unique<ZetorvinTest::TestContext>(1800, 1150);
    MakeRenderer();
    EXPECT_EQ(renderer->swapChain->swapChainExtent.height, 1150u);
    RenderFrame();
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
    MakeRenderer();
    std::shared_ptr<ZeSwapChain> old = std::move(renderer->swapChain);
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
    Adopt(fresh);
    RenderFrame();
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
    MakeRenderer();
    {
        std::shared_ptr<ZeSwapChain> swapChain = std::move(renderer->swapChain);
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
    MakeRenderer();
    RenderFrame();
}
