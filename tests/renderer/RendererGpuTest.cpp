// The sixteen-pass frame on lavapipe: construction, hundreds of recorded frames, timestamps,
// swap-chain re-creation on a real window resize, the copy pass and the feedback worker.
#include "GpuFixture.hpp"
#include "TextureReadback.hpp"
#include "XWindow.hpp"

#include "AssetCatalogue.hpp"
#include "FramePlan.hpp"
#include "RenderTargetInfo.hpp"
#include "SwapChainRules.hpp"
#include "ZeBuffer.hpp"
#include "ZeDescriptorPool.hpp"
#include "ZeDescriptorSetLayout.hpp"
#include "ZeDescriptorWriter.hpp"
#include "ZeDevice.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"
#include "ZeTexture.hpp"
#include "ZeWorker.hpp"

#include <GLFW/glfw3.h>
#include <stb_image.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
using namespace Zetorvin;
using namespace std::chrono_literals;

constexpr uint32_t kCopyMips = 11; // 1920 × 1080 down to 1 × 1

// What the application's loop records, reduced to render passes, timestamps and the copies:
// every pass of the frame in submission order.
struct FrameRecorder
{
    ZeRenderer& renderer;
    std::shared_ptr<ZeTexture> copyColor;
    std::shared_ptr<ZeTexture> copyDepth;
    // Called while pass 16 is recorded, like the application's worker hand-over.
    std::function<void(ZeRenderer&)> onReadBack;
    // Called inside the UI pass's render pass, where the application draws the logo and the UI,
    // and inside the main pass's, where it draws the opaque scene.
    std::function<void(VkCommandBuffer)> inUiPass;
    std::function<void(VkCommandBuffer)> inMainPass;

    explicit FrameRecorder(ZeDevice& device, ZeRenderer& owner) : renderer(owner)
    {
        RenderTargetInfo color{1920, 1080, 4, AssetCatalogue::mainTarget};
        color.mipLevels = kCopyMips;
        copyColor = CreateRenderTargetTexture(device, color);
        // Like the application's depth copy: the swap chain's depth format, whatever was chosen.
        RenderTargetInfo depth{1920, 1080, 1, AssetCatalogue::depthBufferTarget};
        depth.info.format = renderer.swapChain->depthFormat;
        copyDepth = CreateRenderTargetTexture(device, depth);
    }

    void RecordPasses()
    {
        for (uint32_t pass : renderer.frameOrder)
        {
            VkCommandBuffer cb = renderer.GetCommandBuffer(pass);
            switch (pass)
            {
            case ReadBackPass:
            {
                const ZeSwapChain& chain = *renderer.swapChain;
                const ZeTexture& visibility =
                    *chain.sceneAttachments.at(VisibilityAttachment)[chain.imageIndex];
                VkBufferImageCopy region{};
                region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
                region.imageExtent = {visibility.details.width, visibility.details.height, 1};
                vkCmdCopyImageToBuffer(cb, visibility.handles.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                                       visibility.handles.staging->buffer, 1, &region);
                renderer.WriteTimestamp(pass, false);
                if (onReadBack)
                    onReadBack(renderer);
                renderer.WriteTimestamp(pass, true);
                break;
            }
            case ComputePass:
                renderer.WriteTimestamp(pass, false);
                renderer.WriteTimestamp(pass, true);
                break;
            case CopyPass:
                renderer.CopyMainColorAndDepth(copyColor->handles.image, copyDepth->handles.image, kCopyMips);
                break;
            default:
                renderer.BeginRenderPass(pass);
                if (pass == UIPass && inUiPass)
                    inUiPass(cb);
                if (pass == MainPass && inMainPass)
                    inMainPass(cb);
                renderer.WriteTimestamp(pass, true);
                vkCmdEndRenderPass(cb);
            }
        }
    }

    // One loop iteration; false when the frame was skipped for a re-creation.
    bool Frame()
    {
        glfwPollEvents();
        if (!renderer.BeginFrame())
            return false;
        RecordPasses();
        renderer.EndFrame();
        return true;
    }
};

std::string Message(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "";
}

// The X window of the test's GLFW window (the only one on the test's private display).
std::string WindowId(const WindowSettings& settings)
{
    return ZetorvinTest::XWindowId(settings.title);
}

class RendererGpu : public ZetorvinTest::GpuTest
{
protected:
    void SetUp() override
    {
        GpuTest::SetUp();
        renderer = std::make_unique<ZeRenderer>(Settings(), Device(), VkExtent2D{1024, 1024});
    }
    void TearDown() override
    {
        vkDeviceWaitIdle(Device().device);
        renderer.reset();
        GpuTest::TearDown();
    }

    std::unique_ptr<ZeRenderer> renderer;
};

TEST_F(RendererGpu, ConstructionMakesEveryPassesBuffersQueriesAndRenderPasses)
{
    EXPECT_EQ(renderer->nextQuery, 32u);
    // Query pairs follow the order in which the command buffers are made: 1, 2, 4, 3, 5 … 16.
    const uint32_t queryStart[LastPassId + 1] = {0,  0,  2,  6,  4,  8,  10, 12, 14,
                                                 16, 18, 20, 22, 24, 26, 28, 30};
    for (uint32_t pass = FirstPassId; pass <= LastPassId; ++pass)
    {
        SCOPED_TRACE(pass);
        EXPECT_NE(renderer->commandBuffers[pass][0], VK_NULL_HANDLE);
        EXPECT_NE(renderer->commandBuffers[pass][1], VK_NULL_HANDLE);
        ASSERT_TRUE(renderer->queries.count(pass));
        EXPECT_EQ(renderer->queries.at(pass)->start, queryStart[pass]);
        EXPECT_EQ(renderer->queries.at(pass)->end, queryStart[pass] + 1);
        EXPECT_EQ(renderer->renderPasses.count(pass), GetPassDraw(pass).hasRenderPass ? 1u : 0u);
    }
    EXPECT_EQ(renderer->renderPasses.size(), 13u);
    EXPECT_EQ(renderer->frameOrder, std::vector<uint32_t>(kFrameOrder.begin(), kFrameOrder.end()));
    EXPECT_EQ(renderer->postProcessChain,
              std::vector<uint32_t>(kPostProcessChain.begin(), kPostProcessChain.end()));
    EXPECT_EQ(renderer->swapChain->framebuffers.size(), 9u);
    EXPECT_EQ(renderer->swapChain->semaphores.size(), 17u) << "the acquisition and every pass";
    EXPECT_FALSE(renderer->swapChainRecreated);
    EXPECT_EQ(renderer->frameCounter, 0u);
    for (VkQueryPool pool : renderer->queryPools)
        EXPECT_NE(pool, VK_NULL_HANDLE);
}

TEST_F(RendererGpu, PassesWithoutARenderPassAreRefused)
{
    for (uint32_t pass : {ComputePass, CopyPass, ReadBackPass})
        EXPECT_EQ(Message([&] { renderer->BeginRenderPass(pass); }),
                  "ZETORIVN ERROR:: RenderPass not associated with this Command Buffer")
            << pass;
    EXPECT_EQ(Message([&] { renderer->GetRenderPassHandle(0); }),
              "ZETORIVN ERROR:: RenderPass not associated with this Command Buffer");
    // Render passes exist only for the thirteen drawing passes; a failure is a runtime error
    // like every other of the renderer's.
    for (uint32_t pass : {0u, 2u, 13u, 16u, 17u})
    {
        EXPECT_THROW(renderer->CreateRenderPass(pass), std::runtime_error) << pass;
        EXPECT_EQ(Message([&] { renderer->CreateRenderPass(pass); }),
                  "ZETORIVN ERROR:: RenderPass not associated with this Command Buffer")
            << pass;
    }
    EXPECT_EQ(renderer->renderPasses.size(), 13u);
    EXPECT_FALSE(Message([&] { renderer->GetCommandBuffer(17); }).empty());
}

TEST_F(RendererGpu, SyncObjectsNeedTheFrameOrder)
{
    const std::vector<uint32_t> order = renderer->frameOrder;
    renderer->frameOrder.clear();
    EXPECT_EQ(Message([&] { renderer->CreateSyncObjects(); }),
              "ZETORIVN ERROR:: Cannot create Sync Objects until CommandBuffer List is created");
    renderer->frameOrder = order;
}

TEST_F(RendererGpu, APassOutsideTheTableStopsTheChainAfterThePassesBeforeIt)
{
    FrameRecorder recorder(Device(), *renderer);
    ASSERT_TRUE(recorder.Frame());
    for (uint32_t bad : {0u, 17u})
    {
        SCOPED_TRACE(bad);
        glfwPollEvents();
        ASSERT_TRUE(renderer->BeginFrame());
        recorder.RecordPasses();
        for (uint32_t pass = FirstPassId; pass <= LastPassId; ++pass)
            ASSERT_EQ(vkEndCommandBuffer(renderer->GetCommandBuffer(pass)), VK_SUCCESS);
        EXPECT_EQ(Message(
                      [&]
                      {
                          renderer->swapChain->SubmitPasses(renderer->activeCommandBuffers,
                                                            {VisibilityPass, bad}, renderer->workers);
                      }),
                  "ZETORVIN ERROR: CommandBuffer's Wait Command Buffer not specified");
        // The pass before it was submitted: its fence signals.
        EXPECT_EQ(vkWaitForFences(
                      Device().device, 1,
                      &renderer->swapChain->fences.at(VisibilityPass)[renderer->swapChain->currentFrame],
                      VK_TRUE, UINT64_MAX),
                  VK_SUCCESS);
        // The acquired image is never presented: re-create to start clean.
        vkDeviceWaitIdle(Device().device);
        renderer->RecreationSequence();
    }
}

TEST_F(RendererGpu, HundredsOfFramesAlternateTheFrameIndexAndTimeEveryPass)
{
    FrameRecorder recorder(Device(), *renderer);
    constexpr uint64_t kFrames = 300;
    for (uint64_t frame = 0; frame < kFrames; ++frame)
    {
        ASSERT_EQ(renderer->swapChain->currentFrame, frame % 2);
        ASSERT_TRUE(recorder.Frame()) << "frame " << frame;
        ASSERT_EQ(renderer->frameCounter, frame + 1);
        ASSERT_EQ(renderer->swapChain->previousFrame, frame % 2);
        ASSERT_FALSE(renderer->swapChain->frameStarted);
    }
    EXPECT_FALSE(renderer->swapChainRecreated);

    // Both pools hold a finished frame now; read them as the timing window does.
    timingSampleCounter = 0;
    timingHistoryIndex = 0;
    float total = 0.0f;
    for (uint32_t pass = FirstPassId; pass <= LastPassId; ++pass)
    {
        TimingStat stat("pass", false, false, pass);
        const float ms = renderer->GetPassTime(stat);
        // A pass's end stamp before its begin would wrap to an absurd span.
        EXPECT_LT(ms, 1000.0f) << pass;
        EXPECT_EQ(stat.lastMs, ms);
        total += ms;
    }
    // Clearing three 1920 × 1080 targets takes time.
    TimingStat main("main", false, false, MainPass);
    EXPECT_GT(renderer->GetPassTime(main), 0.0f);
    // Each pass began on the GPU only after its predecessor had ended: the span from the one's
    // end to the other's begin is never negative (it would wrap to an absurd one).
    for (size_t i = 1; i < renderer->frameOrder.size(); ++i)
    {
        const uint32_t pass = renderer->frameOrder[i], before = renderer->frameOrder[i - 1];
        EXPECT_LT(
            renderer->GetQueryTimeMs(renderer->queries.at(before)->end, renderer->queries.at(pass)->start),
            1000.0f)
            << "pass " << pass << " began before pass " << before << " ended";
    }
    // The span of the whole frame (begin of 15 to end of 14) holds every pass and the host
    // waits between them.
    TimingStat frame("frame", true, false, VisibilityPass, UIPass);
    const float frameMs = renderer->GetPassTime(frame);
    EXPECT_FLOAT_EQ(frameMs, frame.history[0] / 60.0f);
    EXPECT_GE(frame.history[0], total * 0.99f);
    TimingStat wait("wait", false, true, VisibilityPass, UIPass);
    EXPECT_LE(renderer->GetPassTime(wait), frame.history[0]);

    // Off the sampling frame nothing is read, the stored value is shown.
    timingSampleCounter = 7;
    frame.history[1] = 60.0f;
    EXPECT_FLOAT_EQ(renderer->GetPassTime(frame), frameMs);
    timingSampleCounter = 0;
}

TEST_F(RendererGpu, CopyPassFillsTheCopyTargetsMipChain)
{
    // The main pass leaves an orange (sRGB 255, 128, 0) main colour: the copy must carry it into
    // the copy target's levels channel for channel, whatever format the swap chain has.
    FrameRecorder recorder(Device(), *renderer);
    recorder.inMainPass = [](VkCommandBuffer cb)
    {
        VkClearAttachment clear{};
        clear.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
        clear.colorAttachment = 0;
        clear.clearValue.color = {{1.0f, 0.2140f, 0.0f, 1.0f}};
        const VkClearRect rect{{{0, 0}, {1920, 1080}}, 0, 1};
        vkCmdClearAttachments(cb, 1, &clear, 1, &rect);
    };
    ASSERT_TRUE(recorder.Frame());
    vkDeviceWaitIdle(Device().device);

    // Levels 0, 3 (240 × 135) and 10 (1 × 1): the copy and the blits down the chain.
    for (uint32_t level : {0u, 3u, 10u})
    {
        SCOPED_TRACE(level);
        const uint32_t width = std::max(1u, 1920u >> level), height = std::max(1u, 1080u >> level);
        const std::vector<uint8_t> bytes =
            ZetorvinTest::ReadBack(Device(), *recorder.copyColor, level, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4);
        const uint8_t* texels = bytes.data();
        size_t wrong = 0;
        for (uint32_t i = 0; i < width * height; ++i)
            wrong += texels[4 * i] != 255 || std::abs(int(texels[4 * i + 1]) - 128) > 1 ||
                     texels[4 * i + 2] != 0 || texels[4 * i + 3] != 255;
        EXPECT_EQ(wrong, 0u) << "texel 0: " << int(texels[0]) << "," << int(texels[1]) << ","
                             << int(texels[2]) << "," << int(texels[3]);
    }
}

TEST_F(RendererGpu, WindowResizedWithXdotoolRecreatesTheSwapChainAndKeepsRendering)
{
    FrameRecorder recorder(Device(), *renderer);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(recorder.Frame());
    const std::string id = WindowId(Settings());
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(std::system(("xdotool windowsize " + id + " 640 400").c_str()), 0);
    for (int i = 0; i < 200 && !Settings().framebufferResized; ++i)
    {
        glfwPollEvents();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(Settings().framebufferResized);

    const ZeSwapChain* before = renderer->swapChain.get();
    const uint64_t counted = renderer->frameCounter;
    const bool rendered = recorder.Frame();
    ASSERT_TRUE(renderer->swapChainRecreated);
    EXPECT_FALSE(Settings().framebufferResized);
    EXPECT_NE(renderer->swapChain.get(), before);
    // Re-created in EndFrame the new chain was advanced once; re-created by an out-of-date
    // acquisition the frame was skipped, uncounted, and the new chain starts at 0.
    EXPECT_EQ(renderer->swapChain->currentFrame, rendered ? 1u : 0u);
    EXPECT_EQ(renderer->frameCounter, counted + (rendered ? 1 : 0));

    const ZeSwapChain& chain = *renderer->swapChain;
    EXPECT_EQ(chain.swapChainExtent.width, 640u);
    EXPECT_EQ(chain.swapChainExtent.height, 400u);
    EXPECT_EQ(chain.framebuffers.size(), 9u);
    EXPECT_EQ(chain.semaphores.size(), 17u);
    EXPECT_EQ(chain.fences.size(), 17u);

    renderer->swapChainRecreated = false;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(recorder.Frame()) << i;
    EXPECT_FALSE(renderer->swapChainRecreated);
}

TEST_F(RendererGpu, ZeroSizedWindowBlocksRecreationUntilItHasASizeAgain)
{
    const std::string id = WindowId(Settings());
    ASSERT_FALSE(id.empty());
    Settings().width = 0; // as a minimising resize reports it
    std::thread restore(
        [id]
        {
            std::this_thread::sleep_for(300ms);
            std::system(("xdotool windowsize " + id + " 720 480").c_str());
        });
    const auto begin = std::chrono::steady_clock::now();
    renderer->RecreationSequence(); // waits in event waiting until the resize arrives
    const auto waited = std::chrono::steady_clock::now() - begin;
    restore.join();
    EXPECT_GE(waited, 250ms);
    EXPECT_EQ(renderer->swapChain->swapChainExtent.width, 720u);
    EXPECT_EQ(renderer->swapChain->swapChainExtent.height, 480u);
    EXPECT_TRUE(renderer->swapChainRecreated);

    FrameRecorder recorder(Device(), *renderer);
    for (int i = 0; i < 3; ++i)
        recorder.Frame();
}

// Closing a minimised window: the close request ends the wait for a size, nothing is re-created,
// and the loop can end as on any close request.
TEST_F(RendererGpu, ACloseRequestEndsTheWaitOfAZeroSizedWindow)
{
    const std::string id = WindowId(Settings());
    ASSERT_FALSE(id.empty());
    FrameRecorder recorder(Device(), *renderer);
    ASSERT_TRUE(recorder.Frame());
    const std::shared_ptr<ZeSwapChain> before = renderer->swapChain;
    renderer->swapChainRecreated = false;
    Settings().width = 0; // as a minimising resize reports it
    Settings().framebufferResized = true;
    std::atomic<bool> returned{false};
    std::thread desktop(
        [&returned, id]
        {
            std::this_thread::sleep_for(300ms);
            std::system((std::string(ZT_CLOSE_WINDOW) + " " + id).c_str()); // the close button
            // Should the request not end the wait, a size does, after a while: the test then
            // fails instead of hanging.
            for (int i = 0; i < 100 && !returned; ++i)
                std::this_thread::sleep_for(50ms);
            if (!returned)
                std::system(("xdotool windowsize " + id + " 720 480").c_str());
        });
    recorder.Frame(); // its end re-creates for the resize, and waits for a size
    returned = true;
    desktop.join();
    EXPECT_TRUE(glfwWindowShouldClose(Settings().window));
    EXPECT_EQ(renderer->swapChain.get(), before.get())
        << "the wait ended on a size, not on the close request";
    EXPECT_FALSE(renderer->swapChainRecreated);
}

// The re-creation releases the old swap chain and with it the read-back buffers: a feedback job
// still reading one must have finished first.
TEST_F(RendererGpu, RecreationWaitsForTheFeedbackJobReadingTheOldReadBackBuffer)
{
    renderer->AddWorker();
    FrameRecorder recorder(Device(), *renderer);
    ASSERT_TRUE(recorder.Frame());

    std::atomic<bool> started{false}, chainAliveAtEnd{false};
    std::atomic<uint32_t> checksum{0};
    recorder.onReadBack = [&](ZeRenderer& r)
    {
        ZeSwapChain& chain = *r.swapChain;
        const ZeTexture& visibility = *chain.sceneAttachments.at(VisibilityAttachment)[chain.imageIndex];
        const auto* pixels = static_cast<const uint8_t*>(visibility.handles.staging->mapped);
        const size_t size = visibility.details.width * visibility.details.height * 4;
        std::weak_ptr<ZeSwapChain> watch = r.swapChain;
        r.workers.front()->AssignJob(
            [&, pixels, size, watch]
            {
                started = true;
                std::this_thread::sleep_for(400ms); // longer than the re-creation takes
                uint32_t sum = 0;
                for (size_t i = 0; i < size; ++i)
                    sum += pixels[i];
                checksum = sum;
                chainAliveAtEnd = !watch.expired();
            });
    };
    glfwPollEvents();
    ASSERT_TRUE(renderer->BeginFrame());
    recorder.RecordPasses();
    recorder.onReadBack = nullptr;
    Settings().framebufferResized = true; // re-create right after this frame's submission
    renderer->EndFrame();

    ASSERT_TRUE(started);
    EXPECT_TRUE(renderer->swapChainRecreated);
    EXPECT_EQ(renderer->workers.front()->GetState(), WorkerDone);
    EXPECT_TRUE(chainAliveAtEnd) << "the old swap chain was released while the job read it";
    // Visibility was cleared to (0, 0, 0, 1): one 255 per pixel.
    EXPECT_EQ(checksum, 120u * 67u * 255u);

    // A job posted but not started when the swap chain goes is withdrawn, never run.
    renderer->workers.front()->SetIdle();
    bool ran = false;
    renderer->workers.front()->AssignJob([&ran] { ran = true; });
    renderer->RecreationSequence();
    EXPECT_EQ(renderer->workers.front()->GetState(), WorkerIdle);
    ASSERT_TRUE(recorder.Frame());
    EXPECT_FALSE(ran);
}

// The feedback job reads what pass 16 copied to host memory, so it may start only once that pass
// has completed on the GPU. Pass 16 is made slow here (large fills after the copy) so that a
// start at submission would find its fence unsignalled and the read-back buffer still stale.
TEST_F(RendererGpu, FeedbackJobStartsOnlyAfterTheReadBackPassHasCompleted)
{
    renderer->AddWorker();
    FrameRecorder recorder(Device(), *renderer);
    ASSERT_TRUE(recorder.Frame());

    constexpr uint32_t kFillWords = 16u << 20; // 64 MiB per fill
    ZeBuffer slow(Device(), 4, kFillWords, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                  VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    std::atomic<VkResult> fenceAtStart{VK_RESULT_MAX_ENUM};
    std::atomic<uint32_t> checksum{0};
    recorder.onReadBack = [&](ZeRenderer& r)
    {
        ZeSwapChain& chain = *r.swapChain;
        const ZeTexture& visibility = *chain.sceneAttachments.at(VisibilityAttachment)[chain.imageIndex];
        auto* pixels = static_cast<uint8_t*>(visibility.handles.staging->mapped);
        const size_t size = visibility.details.width * visibility.details.height * 4;
        std::memset(pixels, 0xAB, size); // stale until the copy of this frame lands
        const VkCommandBuffer readBack = r.GetCommandBuffer(ReadBackPass);
        for (int i = 0; i < 8; ++i)
        {
            // Each fill overwrites the last: order them, as a real workload would be ordered.
            const VkMemoryBarrier order{VK_STRUCTURE_TYPE_MEMORY_BARRIER, nullptr,
                                        VK_ACCESS_TRANSFER_WRITE_BIT, VK_ACCESS_TRANSFER_WRITE_BIT};
            if (i > 0)
                vkCmdPipelineBarrier(readBack, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT,
                                     0, 1, &order, 0, nullptr, 0, nullptr);
            vkCmdFillBuffer(readBack, slow.buffer, 0, VK_WHOLE_SIZE, i);
        }
        const VkDevice device = Device().device;
        const VkFence readBackDone = chain.GetFence(ReadBackPass);
        r.workers.front()->AssignJob(
            [&, device, readBackDone, pixels, size]
            {
                fenceAtStart = vkGetFenceStatus(device, readBackDone);
                uint32_t sum = 0;
                for (size_t i = 0; i < size; ++i)
                    sum += pixels[i];
                checksum = sum;
            });
    };
    ASSERT_TRUE(recorder.Frame());
    recorder.onReadBack = nullptr;
    ZeWorker& worker = *renderer->workers.front();
    for (int i = 0; i < 2000 && worker.GetState() != WorkerDone; ++i)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(worker.GetState(), WorkerDone);
    EXPECT_EQ(fenceAtStart, VK_SUCCESS) << "the job started before pass 16 had completed";
    EXPECT_EQ(checksum, 120u * 67u * 255u) << "the job read the buffer before the copy landed";
}

TEST_F(RendererGpu, AttachmentBindingsHaveOneDynamicDescriptorPerCopy)
{
    const auto binding =
        renderer->MakeAttachmentBindingInfo(MainColorAttachment, VK_SHADER_STAGE_FRAGMENT_BIT);
    const uint32_t copies = renderer->swapChain->GetImageCount();
    ASSERT_GE(copies, 2u);
    ASSERT_EQ(binding->infos.size(), copies);
    EXPECT_TRUE(binding->dynamic);
    EXPECT_EQ(binding->descriptorType, static_cast<uint32_t>(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER));
    EXPECT_EQ(binding->stageFlags, static_cast<uint32_t>(VK_SHADER_STAGE_FRAGMENT_BIT));
    for (uint32_t copy = 0; copy < copies; ++copy)
    {
        const VkDescriptorImageInfo expected =
            renderer->swapChain->GetAttachmentImageInfo(MainColorAttachment, copy);
        EXPECT_EQ(binding->infos[copy].image.imageView, expected.imageView);
        EXPECT_EQ(binding->infos[copy].image.imageLayout, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    }
    EXPECT_NE(binding->infos[0].image.imageView, binding->infos[1].image.imageView);
}

// Whichever depth format the swap chain's choice returns, the depth targets are made, moved
// between layouts, cleared, copied and bound for sampling with the aspects that format has. The
// choice is forced through the device's candidate list; every format lavapipe offers is run.
TEST_F(RendererGpu, EveryDepthFormatTheChoiceCanReturnRendersAFrameCleanly)
{
    ZetorvinTest::TakeNewValidationMessages(); // the fixture's own renderer is checked elsewhere
    for (VkFormat format : DepthFormatCandidates)
    {
        SCOPED_TRACE(testing::Message() << "depth format " << format);
        VkFormatProperties properties{};
        vkGetPhysicalDeviceFormatProperties(Device().physicalDevice, format, &properties);
        if (!(properties.optimalTilingFeatures & VK_FORMAT_FEATURE_DEPTH_STENCIL_ATTACHMENT_BIT))
            continue; // the device would never choose it
        renderer.reset();
        Device().depthFormatCandidates = {format};
        renderer = std::make_unique<ZeRenderer>(Settings(), Device(), VkExtent2D{1024, 1024});
        ASSERT_EQ(renderer->swapChain->depthFormat, format);

        {
            FrameRecorder recorder(Device(), *renderer);
            int recorded = 0;
            for (int i = 0; i < 8 && recorded < 3; ++i)
                recorded += recorder.Frame();
            EXPECT_EQ(recorded, 3);
            vkDeviceWaitIdle(Device().device);

            // The main depth target and the depth copy, each bound as a sampled image.
            const VkDescriptorSetLayoutBinding sampled{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1,
                                                       VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
            ZeDescriptorSetLayout layout(Device(), {{0, sampled}});
            ZeDescriptorPool pool(Device(), {{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 2}}, 2, 0);
            const VkDescriptorImageInfo mainDepth =
                renderer->swapChain->GetAttachmentImageInfo(DepthAttachment, 0);
            const VkDescriptorImageInfo copiedDepth{recorder.copyDepth->handles.sampler,
                                                    recorder.copyDepth->handles.view,
                                                    VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
            for (const VkDescriptorImageInfo* info : {&mainDepth, &copiedDepth})
            {
                VkDescriptorSet set = VK_NULL_HANDLE;
                EXPECT_TRUE(ZeDescriptorWriter(layout, pool).WriteImage(0, info).Build(set));
            }
        }
        EXPECT_EQ(ZetorvinTest::TakeNewValidationMessages(), "");
    }
    Device().depthFormatCandidates.assign(std::begin(DepthFormatCandidates), std::end(DepthFormatCandidates));
}

// A re-creation whose new swap chain cannot be made (here the device is left no depth format to
// choose, or a different one from the render passes') fails with its message; the renderer then
// holds no swap chain, every later use is refused with a message instead of touching it, and
// the renderer is still destroyed cleanly.
TEST_F(RendererGpu, FailedRecreationLeavesNoSwapChainAndRefusesEveryLaterUse)
{
    const VkFormat chosen = renderer->swapChain->depthFormat;
    const VkFormat other =
        chosen == VK_FORMAT_D32_SFLOAT ? VK_FORMAT_D32_SFLOAT_S8_UINT : VK_FORMAT_D32_SFLOAT;
    const std::pair<std::vector<VkFormat>, std::string> cases[] = {
        {{}, "ZETORVIN ERROR::Failed to find supported format!"},
        {{other}, "ZETORIVN ERROR::SwapChain Color (or Depth) Format has Changed!"},
    };
    const std::string refused = "ZETORVIN ERROR::No Swap Chain: its re-creation failed!";
    for (const auto& [candidates, failure] : cases)
    {
        SCOPED_TRACE(failure);
        renderer = std::make_unique<ZeRenderer>(Settings(), Device(), VkExtent2D{1024, 1024});
        FrameRecorder recorder(Device(), *renderer);
        ASSERT_TRUE(recorder.Frame());

        // The window reports a resize, so the end of the next frame re-creates the swap chain.
        Device().depthFormatCandidates = candidates;
        Settings().framebufferResized = true;
        ASSERT_TRUE(renderer->BeginFrame());
        recorder.RecordPasses();
        EXPECT_EQ(Message([&] { renderer->EndFrame(); }), failure);
        EXPECT_EQ(renderer->swapChain, nullptr);

        EXPECT_EQ(Message([&] { renderer->BeginFrame(); }), refused);
        EXPECT_EQ(Message([&] { renderer->BeginRenderPass(MainPass); }), refused);
        EXPECT_EQ(Message([&] { renderer->WriteTimestamp(ComputePass, false); }), refused);
        EXPECT_EQ(Message([&] { renderer->GetQueryTimeMs(0, 1); }), refused);
        EXPECT_EQ(Message([&] { renderer->CopyMainColorAndDepth(VK_NULL_HANDLE, VK_NULL_HANDLE, 1); }),
                  refused);
        EXPECT_EQ(Message([&] { renderer->MakeAttachmentBindingInfo(MainColorAttachment, 16); }), refused);
        EXPECT_EQ(Message([&] { renderer->CreateFramebuffers(); }), refused);
        EXPECT_EQ(Message([&] { renderer->CreateSyncObjects(); }), refused);
        EXPECT_EQ(Message([&] { renderer->EndFrame(); }), refused);

        Device().depthFormatCandidates.assign(std::begin(DepthFormatCandidates),
                                              std::end(DepthFormatCandidates));
        recorder.copyColor.reset();
        recorder.copyDepth.reset();
        renderer.reset(); // destruction after the failure is safe
    }
}

} // namespace

namespace
{
// Paints the presented image in the UI pass: an sRGB-encoded blue-green everywhere (linear
// 0.2140 encodes to 128), then the top-left quarter opaque red, so that a capture shows both the
// channel order and which row comes first.
void PaintQuarters(VkCommandBuffer cb, VkExtent2D extent)
{
    VkClearAttachment clear{};
    clear.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
    clear.colorAttachment = 0;
    clear.clearValue.color = {{0.0f, 0.2140f, 1.0f, 0.25f}};
    VkClearRect rect{{{0, 0}, extent}, 0, 1};
    vkCmdClearAttachments(cb, 1, &clear, 1, &rect);
    clear.clearValue.color = {{1.0f, 0.0f, 0.0f, 1.0f}};
    rect.rect.extent = {extent.width / 2, extent.height / 2};
    vkCmdClearAttachments(cb, 1, &clear, 1, &rect);
}
} // namespace

TEST_F(RendererGpu, CaptureOfThePresentedFrameReadsItsColoursInRgbaOrderTopRowFirst)
{
    // Lavapipe's X11 surface offers transfer source: the swap chain asks for it.
    ASSERT_NE(renderer->swapChain->imageUsage & VK_IMAGE_USAGE_TRANSFER_SRC_BIT, 0u);
    ASSERT_TRUE(renderer->CanCapture());
    const VkExtent2D extent = renderer->swapChain->swapChainExtent;
    FrameRecorder recorder(Device(), *renderer);
    recorder.inUiPass = [&](VkCommandBuffer cb) { PaintQuarters(cb, extent); };

    std::vector<CapturedImage> captured;
    ASSERT_TRUE(recorder.Frame()); // an ordinary frame first: the image has been presented before
    renderer->CaptureNextPresent([&](const CapturedImage& image) { captured.push_back(image); });
    ASSERT_TRUE(recorder.Frame());
    ASSERT_EQ(captured.size(), 1u);
    ASSERT_TRUE(recorder.Frame()); // the request was for one frame only
    ASSERT_EQ(captured.size(), 1u);

    const CapturedImage& image = captured[0];
    ASSERT_EQ(image.width, extent.width);
    ASSERT_EQ(image.height, extent.height);
    ASSERT_EQ(image.pixels.size(), size_t(extent.width) * extent.height * 4);
    size_t wrong = 0;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
        {
            const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
            const bool red = x < extent.width / 2 && y < extent.height / 2;
            const bool ok = red ? p[0] == 255 && p[1] == 0 && p[2] == 0
                                : p[0] == 0 && std::abs(int(p[1]) - 128) <= 1 && p[2] == 255;
            wrong += !ok || p[3] != 255;
        }
    const uint8_t* corner = &image.pixels[image.pixels.size() - 4];
    EXPECT_EQ(wrong, 0u) << "last pixel " << int(corner[0]) << "," << int(corner[1]) << "," << int(corner[2])
                         << "," << int(corner[3]);

    // A later capture (replacing the first) into a PNG file decodes to the same picture.
    namespace fs = std::filesystem;
    const fs::path png =
        fs::temp_directory_path() / ("zetorvin-capture-gpu-" + std::to_string(getpid()) + ".png");
    renderer->CaptureNextPresent(png.string());
    ASSERT_TRUE(recorder.Frame());
    int width = 0, height = 0, channels = 0;
    stbi_set_flip_vertically_on_load(0);
    stbi_uc* decoded = stbi_load(png.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(uint32_t(width), extent.width);
    EXPECT_EQ(uint32_t(height), extent.height);
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), decoded));
    stbi_image_free(decoded);
    fs::remove(png);
}
