// The demo's main loop on the device, driven through its hooks: the virtual texture's round trip
// from feedback to rendered, valid pages; quitting while a feedback job runs; a resize that
// rebuilds the pass resources while the camera, input, virtual texture and particle systems live
// on; Escape and a close request end the loop, one before its frame, one after it.
#include "DemoDriver.hpp"
#include "ExpectThrowMessage.hpp"
#include "TextureReadback.hpp"
#include "ValidationLog.hpp"
#include "VulkanSpy.hpp"
#include "XWindow.hpp"

#include "FeedbackHandOver.hpp"
#include "ResourcePaths.hpp"
#include "TerrainPageLayout.hpp"
#include "VirtualPageTable.hpp"
#include "VirtualTextureZeponent.hpp"
#include "ZeModel.hpp"
#include "ZeParticleSystem.hpp"
#include "ZeSwapChain.hpp"
#include "ZeTextureBuilder.hpp"
#include "ZeWorker.hpp"
#include "ZetorvinApp.hpp"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// Last: Xlib's macros (None, Bool, Status ...) would clash with the headers above. GLFW's native
// header would also need the Xrandr headers, so its one function used here is declared alone.
#include <X11/Xlib.h>
extern "C" Display* glfwGetX11Display(void);

namespace
{
using namespace Zetorvin;
namespace VulkanSpy = ZetorvinTest::VulkanSpy;

// A square of 2 * half units on the ground, centred under the camera's view: the terrain that
// the visibility pass draws, so that its feedback requests pages.
std::shared_ptr<ZeModel> GroundQuad(ZeDevice& device, float half)
{
    auto shape = std::make_shared<ZeModel::Builder::BuildShape>();
    for (const auto& [x, z] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}})
    {
        Vertex v{};
        v.position = {x * half, 0.0f, z * half};
        v.normal = {0.0f, 1.0f, 0.0f};
        shape->vertices.push_back(v);
    }
    shape->indices = {0, 1, 2, 0, 2, 3};
    shape->min = {-half, 0.0f, -half};
    shape->max = {half, 0.0f, half};
    ZeModel::Builder builder;
    builder.shapes.push_back(shape);
    return std::make_shared<ZeModel>(device, builder);
}

const VirtualPageTable& UploadedTable(const ZetorvinApp& app)
{
    return *static_cast<const VirtualPageTable*>(app.pageTableBuffers[0]->mapped);
}

size_t ValidPagesBelowTop(const VirtualPageTable& table)
{
    size_t count = 0;
    for (uint32_t key = 0; key < kTopPageKey; ++key)
        count += table.pages[key].valid;
    return count;
}

class MainLoop : public ZetorvinTest::ValidatedTest
{
};
} // namespace

// Feedback of the ground requests pages; a job places them, the compute pass renders them, the
// next job marks them valid and the page table in the shared buffer says so. Each valid page's
// slot holds the terrain of its page: its alpha is the height map over the page's range.
TEST_F(MainLoop, RequestedPagesAreRenderedIntoTheirSlotsAndUploadedValid)
{
    ZetorvinApp app;
    app.visibilityList.emplace(0u, ZeEntity("Ground", GroundQuad(app.device, 40.0f), {}));
    uint64_t frames = 0;
    app.runHooks.afterFrame = [&](const RunFrameReport& report)
    {
        frames = report.frameCounter;
        if ((ValidPagesBelowTop(UploadedTable(app)) >= 2 && UploadedTable(app).pages[kTopPageKey].valid) ||
            frames >= 40)
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
    };
    app.Run();
    ASSERT_LT(frames, 40u) << "no pages became valid";

    const VirtualPageTable& table = UploadedTable(app);
    EXPECT_EQ(table.params.grid[0], 8.0f);
    EXPECT_EQ(table.params.atlas[0], 16384.0f);

    // The height map as the page shader reads it (red channel, rows as loaded).
    ZeTexture::Builder height(app.device, AssetCatalogue::heightmapH);
    height.LoadFile(ResourcePaths::texturesFolder + AssetCatalogue::heightmapH.name, true);
    const uint32_t hw = height.details.width, hh = height.details.height;

    size_t checked = 0;
    for (uint32_t key = 0; key <= kTopPageKey; ++key)
    {
        const VirtualPage& page = table.pages[key];
        if (!page.valid)
            continue;
        SCOPED_TRACE("page key " + std::to_string(key));
        const PagePosition position = PageOf({key - kFirstPageKey[page.mip], page.mip});
        EXPECT_EQ(position.x, static_cast<uint32_t>(page.pageX));
        EXPECT_EQ(position.y, static_cast<uint32_t>(page.pageY));
        const TexelRect interior = PageInterior(page.slotX, page.slotY, table.params);
        const UvRect uv = PageUvRect(position);
        const std::vector<uint8_t> texels = ZetorvinTest::ReadBackRegion(
            app.device, *app.terrainRvtTargets[0], 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4,
            {interior.x, interior.y},
            {static_cast<uint32_t>(interior.width), static_cast<uint32_t>(interior.height)},
            VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        // Sampled on a coarse grid across the interior: the page's alpha follows the height
        // map at the same virtual position, and its colour is not empty.
        double heightError = 0.0;
        int samples = 0, coloured = 0;
        for (int32_t y = 4; y < interior.height; y += 64)
            for (int32_t x = 4; x < interior.width; x += 64)
            {
                const uint8_t* texel = &texels[(static_cast<size_t>(y) * interior.width + x) * 4];
                const double u = uv.u0 + (x + 0.5) / interior.width * (uv.u1 - uv.u0);
                const double v = uv.v0 + (y + 0.5) / interior.height * (uv.v1 - uv.v0);
                const uint32_t hx = std::min(hw - 1, static_cast<uint32_t>(u * hw));
                const uint32_t hy = std::min(hh - 1, static_cast<uint32_t>(v * hh));
                const double expected = height.pixels[size_t{hy} * hw + hx] & 0xffu;
                heightError += std::abs(texel[3] - expected);
                coloured += (texel[0] | texel[1] | texel[2]) != 0 ? 1 : 0;
                ++samples;
            }
        EXPECT_LT(heightError / samples, 8.0);
        EXPECT_EQ(coloured, samples);
        ++checked;
    }
    EXPECT_GE(checked, 3u); // the top page and at least two below it
}

// Closing while a job runs: the loop ends, and the job runs to its end on a live component
// before Run returns.
TEST_F(MainLoop, QuittingWhileAFeedbackJobRunsWaitsForIt)
{
    ZetorvinApp app;
    std::atomic<int> jobsStarted{0};
    std::atomic<bool> slowJobFinished{false};
    app.runHooks.jobProbe = [&]
    {
        if (++jobsStarted == 2)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            slowJobFinished = true;
        }
    };
    bool closedWhileRunning = false;
    app.runHooks.afterFrame = [&](const RunFrameReport& report)
    {
        if (jobsStarted == 2 && !slowJobFinished && report.worker->GetState() == WorkerStarted)
        {
            closedWhileRunning = true;
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
        }
        if (report.frameCounter >= 60)
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
    };
    app.Run();
    ASSERT_TRUE(closedWhileRunning);
    EXPECT_TRUE(slowJobFinished);
    EXPECT_TRUE(app.renderer.workers.empty());
}

// A resize re-creates the swap chain; the next frame rebuilds targets, materials, objects and
// the worker before it records, and the run's camera entity, component and hand-over live on.
TEST_F(MainLoop, AResizeRebuildsThePassResourcesAndKeepsTheRunsState)
{
    ZetorvinApp app;
    struct Seen
    {
        const ZeEntity* camera = nullptr;
        const VirtualTextureZeponent* component = nullptr;
        const FeedbackHandOver* handOver = nullptr;
        const ZeMaterial* hologramMaterial = nullptr;
        uint32_t hologramId = 0;
        std::string hologramName;
        std::vector<const ZeParticleSystem*> particleSystems;
    };
    auto look = [&](const RunFrameReport& report)
    {
        Seen seen{report.cameraEntity,
                  report.component,
                  report.handOver,
                  app.GetMaterial("VolumetricHologramMaterial").get(),
                  app.sortedList.begin()->first,
                  app.sortedList.begin()->second.name,
                  {}};
        for (const auto& system : app.particleSystems)
            seen.particleSystems.push_back(system.get());
        return seen;
    };
    Seen before, after;
    uint64_t resizedAt = 0;
    app.runHooks.afterFrame = [&](const RunFrameReport& report)
    {
        if (report.frameCounter == 3)
        {
            before = look(report);
            glfwSetWindowSize(app.windowSettings.window, 800, 600);
            resizedAt = report.frameCounter;
        }
        else if (resizedAt != 0 && app.renderer.swapChain->swapChainExtent.width == 800 &&
                 !app.renderer.swapChainRecreated)
        {
            after = look(report);
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
        }
        if (report.frameCounter >= 30)
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
    };
    app.Run();
    ASSERT_NE(after.camera, nullptr) << "the swap chain was not re-created at 800 x 600";
    EXPECT_EQ(app.renderer.swapChain->swapChainExtent.height, 600u);
    EXPECT_EQ(after.camera, before.camera);
    EXPECT_EQ(after.component, before.component);
    EXPECT_EQ(after.handOver, before.handOver);
    EXPECT_NE(after.hologramMaterial, before.hologramMaterial);
    EXPECT_GT(after.hologramId, before.hologramId);
    // The rebuilt hologram holds the rebuilt material and is named by its model and material.
    EXPECT_EQ(app.sortedList.begin()->second.GetComponent(0).get(), after.hologramMaterial);
    EXPECT_EQ(before.hologramName, "volumetric_hologram_demo.obj::VolumetricHologramMaterial");
    EXPECT_EQ(after.hologramName, before.hologramName);
    // The two particle systems are made once, with the constructor, and outlive the re-creation.
    ASSERT_EQ(before.particleSystems.size(), 2u);
    EXPECT_NE(before.particleSystems[0], before.particleSystems[1]);
    EXPECT_EQ(after.particleSystems, before.particleSystems);
    for (const auto& system : app.particleSystems)
    {
        EXPECT_EQ(system->particleCount, 4096u);
        ASSERT_NE(system->particleBuffer, nullptr);
        EXPECT_EQ(system->particleBuffer->bufferSize, 4096u * sizeof(Particle));
    }
}

namespace
{
// The demo's window focused, so that keys typed on the test's display reach it.
std::string FocusedWindow(const ZetorvinApp& app)
{
    const std::string id = ZetorvinTest::XWindowId(app.windowSettings.title);
    if (!id.empty())
        std::system(("timeout 5 xdotool windowfocus --sync " + id + " >/dev/null 2>&1").c_str());
    return id;
}

// Waits until an event of `type` (sent by another X client just now) is in the queue of the
// application's own X connection, so that the next frame's poll reads it, however slow the
// machine (at most 10 s; the test's expectations then say what arrived). Nothing is taken from
// the queue.
void LetTheEventArrive(int type)
{
    Display* display = glfwGetX11Display();
    const auto lookedFor = [](Display*, XEvent* event, XPointer wanted)
    {
        if (event->type == *reinterpret_cast<int*>(wanted))
            *reinterpret_cast<int*>(wanted) = -1;
        return False;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // A round trip: whatever the server has sent this client before it answers is queued.
        XSync(display, False);
        int wanted = type;
        XEvent unused;
        XCheckIfEvent(display, &unused, lookedFor, reinterpret_cast<XPointer>(&wanted));
        if (wanted == -1)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
} // namespace

// Escape read at the start of a frame ends the loop at once: that frame begins nothing, so it is
// neither submitted nor presented.
TEST_F(MainLoop, EscapeEndsTheLoopBeforeTheFrameThatReadsIt)
{
    ZetorvinApp app;
    ASSERT_FALSE(FocusedWindow(app).empty());
    uint64_t lastEnded = 0;
    bool sent = false;
    app.runHooks.afterFrame = [&](const RunFrameReport& report)
    {
        lastEnded = report.frameCounter;
        if (report.frameCounter == 3)
        {
            sent = std::system("xdotool key Escape") == 0;
            LetTheEventArrive(KeyPress);
        }
        if (report.frameCounter >= 30)
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
    };
    app.Run();
    ASSERT_TRUE(sent);
    EXPECT_EQ(lastEnded, 3u);
    EXPECT_EQ(app.renderer.frameCounter, 3u) << "the frame that read Escape was submitted";
    EXPECT_FALSE(app.renderer.swapChain->frameStarted) << "the frame that read Escape began";
    EXPECT_FALSE(glfwWindowShouldClose(app.windowSettings.window));
}

// A close request (the window manager's close button) read at the start of a frame lets that
// frame run to its end; the loop ends after it.
TEST_F(MainLoop, ACloseRequestLetsTheCurrentFrameFinish)
{
    ZetorvinApp app;
    const std::string window = FocusedWindow(app);
    ASSERT_FALSE(window.empty());
    uint64_t lastEnded = 0;
    bool sent = false;
    app.runHooks.afterFrame = [&](const RunFrameReport& report)
    {
        lastEnded = report.frameCounter;
        if (report.frameCounter == 3)
        {
            sent = std::system((std::string(ZT_CLOSE_WINDOW) + " " + window).c_str()) == 0;
            LetTheEventArrive(ClientMessage);
        }
        if (report.frameCounter >= 30)
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
    };
    app.Run();
    ASSERT_TRUE(sent);
    EXPECT_EQ(lastEnded, 4u) << "the frame that read the request ended";
    EXPECT_EQ(app.renderer.frameCounter, 4u);
    EXPECT_FALSE(app.renderer.swapChain->frameStarted);
}

// A job that has finished when the swap chain is re-created: its page table reaches the device
// before its worker is replaced, since the next frame's pass 2 renders the pages it placed.
TEST_F(MainLoop, ARecreationWithAJobDoneUploadsThatJobsPageTable)
{
    ZetorvinApp app;
    app.visibilityList.emplace(0u, ZeEntity("Ground", GroundQuad(app.device, 40.0f), {}));
    VirtualPageTable finished{};
    uint64_t recreatedAfter = 0;
    bool compared = false;
    app.runHooks.afterFrame = [&](const RunFrameReport& report)
    {
        if (recreatedAfter == 0 && report.worker->GetState() != WorkerIdle &&
            report.worker->GetState() != WorkerPosted)
        {
            app.renderer.SettleWorkers(); // the job ends: done, its result not yet consumed
            ASSERT_EQ(report.worker->GetState(), WorkerDone);
            finished = report.component->PageTable();
            ASSERT_NE(std::memcmp(&finished, &UploadedTable(app), sizeof(finished)), 0)
                << "the job changed nothing";
            app.renderer.RecreationSequence(); // as the end of a frame does after a resize
            recreatedAfter = report.frameCounter;
        }
        else if (recreatedAfter != 0)
        {
            EXPECT_EQ(std::memcmp(&finished, &UploadedTable(app), sizeof(finished)), 0)
                << "the finished job's page table was lost with its worker";
            compared = true;
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
        }
        if (report.frameCounter >= 40)
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
    };
    app.Run();
    ASSERT_NE(recreatedAfter, 0u) << "no job ran";
    EXPECT_TRUE(compared);
}

// A re-creation makes a new, empty atlas while the page table still marks the resident pages
// valid: the first frame after it renders every one of them into its slot again.
TEST_F(MainLoop, TheFirstFrameAfterARecreationRendersTheResidentPagesIntoTheNewAtlas)
{
    ZetorvinApp app;
    app.visibilityList.emplace(0u, ZeEntity("Ground", GroundQuad(app.device, 40.0f), {}));
    auto readSlot = [&app](const TexelRect& interior)
    {
        return ZetorvinTest::ReadBackRegion(
            app.device, *app.terrainRvtTargets[0], 0, 0, VK_IMAGE_ASPECT_COLOR_BIT, 4,
            {interior.x, interior.y},
            {static_cast<uint32_t>(interior.width), static_cast<uint32_t>(interior.height)},
            VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    };
    struct RenderedSlot
    {
        uint32_t key;
        TexelRect interior;
        std::vector<uint8_t> texels;
    };
    std::vector<RenderedSlot> before;
    uint64_t recreatedAfter = 0;
    size_t compared = 0;
    app.runHooks.afterFrame = [&](const RunFrameReport& report)
    {
        if (recreatedAfter == 0)
        {
            // Between jobs, with every placed page rendered: the atlas holds each resident page.
            const VirtualTextureZeponent& vt = *report.component;
            if (report.worker->GetState() != WorkerIdle || !vt.pending.empty() || vt.resident.size() < 3)
                return;
            for (const auto& [key, slot] : vt.resident)
            {
                const TexelRect interior =
                    PageInterior(slot % kAtlasSlotsPerRow, slot / kAtlasSlotsPerRow, vt.PageTable().params);
                before.push_back({key, interior, readSlot(interior)});
            }
            app.renderer.RecreationSequence(); // as the end of a frame does after a resize
            recreatedAfter = report.frameCounter;
            return;
        }
        ASSERT_EQ(report.frameCounter, recreatedAfter + 1);
        ASSERT_NE(app.terrainRvtTargets[0]->handles.image, VK_NULL_HANDLE);
        for (const RenderedSlot& slot : before)
        {
            const std::vector<uint8_t> texels = readSlot(slot.interior);
            EXPECT_TRUE(texels == slot.texels) << "page key " << slot.key << " is not in the new atlas";
            ++compared;
        }
        glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
    };
    app.Run();
    ASSERT_NE(recreatedAfter, 0u) << "no pages were rendered";
    EXPECT_EQ(compared, before.size());
    // The pages had content to lose: the terrain's colour and height.
    for (const RenderedSlot& slot : before)
        EXPECT_NE(std::count(slot.texels.begin(), slot.texels.end(), uint8_t{0}),
                  static_cast<std::ptrdiff_t>(slot.texels.size()))
            << "page key " << slot.key;
}

// Pass 16 copies the feedback image into the read-back buffer that the worker reads on the host
// after the pass's fence: the copy's writes are made visible to host reads right behind it (the
// fence makes them available only).
TEST_F(MainLoop, EachFeedbackCopyIsFollowedByItsBarrierToHostReads)
{
    ZetorvinApp app;
    app.runHooks.afterFrame = [&](const RunFrameReport& report)
    {
        if (report.frameCounter >= 4)
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
    };
    VulkanSpy::StartRecording();
    app.Run();
    const std::vector<VulkanSpy::BufferCommand> commands = VulkanSpy::StopRecording();

    std::set<VkBuffer> readBackBuffers;
    for (const auto& feedback : app.renderer.swapChain->sceneAttachments.at(VisibilityAttachment))
        readBackBuffers.insert(feedback->handles.staging->buffer);
    const auto& readBackPass = app.renderer.commandBuffers[ReadBackPass];
    size_t copies = 0;
    for (size_t i = 0; i < commands.size(); ++i)
    {
        const VulkanSpy::BufferCommand& copy = commands[i];
        if (copy.kind != VulkanSpy::BufferCommand::CopyImageToBuffer || !readBackBuffers.count(copy.buffer) ||
            (copy.commandBuffer != readBackPass[0] && copy.commandBuffer != readBackPass[1]))
            continue;
        ++copies;
        SCOPED_TRACE("copy " + std::to_string(copies));
        size_t next = i + 1;
        while (next < commands.size() && commands[next].commandBuffer != copy.commandBuffer)
            ++next;
        ASSERT_LT(next, commands.size()) << "nothing after the copy";
        const VulkanSpy::BufferCommand& barrier = commands[next];
        EXPECT_EQ(barrier.kind, VulkanSpy::BufferCommand::BufferBarrier);
        EXPECT_EQ(barrier.buffer, copy.buffer);
        EXPECT_EQ(barrier.srcStages, VkPipelineStageFlags(VK_PIPELINE_STAGE_TRANSFER_BIT));
        EXPECT_NE(barrier.dstStages & VK_PIPELINE_STAGE_HOST_BIT, 0u);
        EXPECT_EQ(barrier.srcAccess, VkAccessFlags(VK_ACCESS_TRANSFER_WRITE_BIT));
        EXPECT_EQ(barrier.dstAccess, VkAccessFlags(VK_ACCESS_HOST_READ_BIT));
    }
    EXPECT_EQ(copies, 4u) << "one copy per frame";
}

// Closing the window while it is minimised: the re-creation's wait for a size ends on the close
// request and the loop ends as on any close.
TEST_F(MainLoop, ClosingAMinimisedWindowEndsTheLoop)
{
    ZetorvinApp app;
    const std::string id = ZetorvinTest::XWindowId(app.windowSettings.title);
    ASSERT_FALSE(id.empty());
    std::atomic<bool> returned{false};
    std::thread desktop;
    uint64_t frames = 0;
    app.runHooks.afterFrame = [&](const RunFrameReport& report)
    {
        frames = report.frameCounter;
        if (frames != 3)
            return;
        // Minimised, as the resize callback reports it: the next frame's end waits for a size.
        app.windowSettings.width = 0;
        app.windowSettings.height = 0;
        app.windowSettings.framebufferResized = true;
        desktop = std::thread(
            [&returned, id]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                std::system((std::string(ZT_CLOSE_WINDOW) + " " + id).c_str());
                // Should the request not end the wait, a size does, after a while.
                for (int i = 0; i < 100 && !returned; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (!returned)
                    std::system(("xdotool windowsize " + id + " 720 480").c_str());
            });
    };
    auto joinDesktop = [&]
    {
        returned = true;
        if (desktop.joinable())
            desktop.join();
    };
    try
    {
        app.Run();
    }
    catch (...)
    {
        joinDesktop();
        throw;
    }
    joinDesktop();
    EXPECT_EQ(frames, 4u);
    EXPECT_NE(app.renderer.swapChain->swapChainExtent.width, 720u) << "the wait ended on a size";
    EXPECT_TRUE(app.renderer.workers.empty());
}

// A failure in Run's set-up (the window icon's file broken after the textures were loaded) leaves
// Run with its message after the worker that set-up started is stopped and joined; the
// application is then released cleanly.
TEST_F(MainLoop, AFailureInRunsSetUpStopsTheWorkerBeforeItLeaves)
{
    namespace fs = std::filesystem;
    const fs::path runFolder = fs::current_path();
    const ZetorvinTest::RunFolderCopy copy("runfail", {{"ZetorvinLogo.tga", "not an image"}});
    {
        ZetorvinApp app;
        // The logo has been loaded as a texture; the icon reads the file again in Run.
        fs::current_path(copy.Path());
        bool frame = false;
        app.runHooks.afterFrame = [&](const RunFrameReport&) { frame = true; };
        ZetorvinTest::ExpectThrowMessage([&] { app.Run(); }, "ZETORVIN ERROR::Could not Load Icon Image!");
        fs::current_path(runFolder);
        EXPECT_FALSE(frame);
        EXPECT_TRUE(app.renderer.workers.empty());
        EXPECT_TRUE(app.uiList.empty());
    }
}

// A device lost in the middle of a run: the frame's call that meets it raises, Run ends with
// that message (the first one, not one of the shutdown's own waits, which fail as well and raise
// nothing from its guard), the workers are stopped and the application is released cleanly.
// A lost device found only by the wait at the loop's end fails the run in the same way instead
// of ending it as a success.
TEST_F(MainLoop, ALostDeviceEndsRunWithTheMessageOfTheCallThatMetIt)
{
    struct LostDevice
    {
        uint64_t atFrame;    // 0: before the first frame, by a close request
        const char* failing; // the call that meets the lost device first
        VkResult result;
        const char* message;
    };
    const LostDevice cases[] = {
        {3, "vkResetFences", VK_ERROR_DEVICE_LOST,
         "ZETORVIN ERROR::vkResetFences failed: device lost (VK_ERROR_DEVICE_LOST)"},
        {0, "vkDeviceWaitIdle", VK_ERROR_DEVICE_LOST,
         "ZETORVIN ERROR::vkDeviceWaitIdle failed: device lost (VK_ERROR_DEVICE_LOST)"},
        // Within a frame only the UI library's backend maps memory (its vertex and index buffers,
        // in the UI pass's recording): its failure ends the run before it writes through a
        // pointer it did not get.
        {3, "vkMapMemory", VK_ERROR_MEMORY_MAP_FAILED,
         "ZETORVIN ERROR::The UI library's Vulkan backend failed: memory map failed "
         "(VK_ERROR_MEMORY_MAP_FAILED)"},
    };
    for (const LostDevice& lost : cases)
    {
        SCOPED_TRACE(lost.failing);
        ZetorvinApp app;
        uint64_t frames = 0;
        app.runHooks.afterFrame = [&](const RunFrameReport& report)
        {
            frames = report.frameCounter;
            if (frames == lost.atFrame)
            {
                // Every wait of the device fails from now on, as on a device that is gone.
                VulkanSpy::FailCall(lost.failing, lost.result);
                VulkanSpy::FailCall("vkDeviceWaitIdle", VK_ERROR_DEVICE_LOST);
            }
            if (frames >= 10)
                glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
        };
        if (lost.atFrame == 0)
        {
            VulkanSpy::FailCall("vkDeviceWaitIdle", VK_ERROR_DEVICE_LOST);
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
        }
        ZetorvinTest::ExpectThrowMessage([&] { app.Run(); }, lost.message);
        EXPECT_EQ(frames, lost.atFrame) << "no frame follows the failed one";
        EXPECT_GE(VulkanSpy::RefusedCalls("vkDeviceWaitIdle"), 1u) << "the shutdown waited for the device";
        EXPECT_TRUE(app.renderer.workers.empty());
        VulkanSpy::RestoreCalls();
    }
}

namespace
{
// A settings handler of the UI library whose part of the save raises, as an allocation that
// fails there would.
void MakeTheUiSettingsSaveRaise()
{
    ImGuiSettingsHandler handler;
    handler.TypeName = "RaisingSave";
    handler.TypeHash = ImHashStr("RaisingSave");
    handler.ReadOpenFn = [](ImGuiContext*, ImGuiSettingsHandler*, const char*) -> void* { return nullptr; };
    handler.WriteAllFn = [](ImGuiContext*, ImGuiSettingsHandler*, ImGuiTextBuffer*)
    { throw std::runtime_error("ZETORVIN ERROR::the UI settings could not be saved"); };
    ImGui::AddSettingsHandler(&handler);
}
} // namespace

// The UI settings saved at shutdown raise: the run still takes the UI down, waits for the device
// and joins the workers, and the process goes on. On the normal way out Run ends with the save's
// failure (main reports it, status 1); on a failure's way out the first failure is the one Run
// raises.
TEST_F(MainLoop, AUiSettingsSaveThatRaisesAtShutdownIsReportedAndTheRunStillShutsDown)
{
    struct Case
    {
        bool frameFails;
        const char* message;
    };
    for (const Case& c : {Case{false, "ZETORVIN ERROR::the UI settings could not be saved"},
                          Case{true, "ZETORVIN ERROR::the frame failed"}})
    {
        SCOPED_TRACE(c.message);
        ZetorvinApp app;
        app.uiSettingsFile = UiSettingsFile(); // no file: the save itself raises
        uint64_t frames = 0;
        app.runHooks.afterFrame = [&](const RunFrameReport& report)
        {
            frames = report.frameCounter;
            if (frames != 2)
                return;
            MakeTheUiSettingsSaveRaise();
            if (c.frameFails)
                throw std::runtime_error("ZETORVIN ERROR::the frame failed");
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
        };
        ZetorvinTest::ExpectThrowMessage([&] { app.Run(); }, c.message);
        EXPECT_EQ(frames, 2u);
        EXPECT_EQ(ImGui::GetCurrentContext(), nullptr) << "the UI is still up";
        EXPECT_TRUE(app.renderer.workers.empty());
    }
}
