// Runs the empty sixteen-pass frame (every pass begins and ends its render pass or records its
// timestamps; the copy pass hands the main targets back) at 1600 × 900 and prints frame times,
// per-pass GPU times, the host's recording and submission time without fence waits, and heap
// allocations per steady-state frame. Then the same for the application's own frame recording
// (the hologram in the sorted pass, the feedback read-back and hand-over, the copy into the
// demo's targets, the bloom chain and the final post-process; the UI frame empty), with the time from the
// application's constructor to its first presented frame and the cost of re-making its render targets and
// materials.
#include "AppFrames.hpp"
#include "BenchStats.hpp"
#include "ClearedFrame.hpp"
#include "CountingNew.hpp"
#include "FramePlan.hpp"
#include "FrameRules.hpp"
#include "WindowSettings.hpp"
#include "ZeDevice.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"
#include "ZeTexture.hpp"
#include "ZetorvinApp.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using namespace Zetorvin;
using namespace ZetorvinBench;

namespace
{

// Runs warm-up and measured frames with `record` between BeginFrame and EndFrame and prints
// the frame's figures under `title`.
template <typename Record>
void MeasureFrames(const char* title, WindowSettings& settings, ZeDevice& device, ZeRenderer& renderer,
                   int frames, Record&& record)
{
    const int warmUp = 20;
    std::vector<double> frameMs, recordMs, submitCpuMs, waitMs;
    std::vector<std::vector<double>> passMs(LastPassId + 1);
    uint64_t steadyAllocations = 0;
    int steadyFrames = 0;
    for (int frame = 0; frame < warmUp + frames; ++frame)
    {
        const bool measured = frame >= warmUp;
        // The pools of this frame index hold the frame two back, which has completed.
        if (measured)
            for (uint32_t pass = FirstPassId; pass <= LastPassId; ++pass)
            {
                const ZeQuery& q = *renderer.queries.at(pass);
                passMs[pass].push_back(renderer.GetQueryTimeMs(q.start, kWholePair));
            }
        glfwPollEvents();
        const uint64_t allocBefore = allocations.load();
        const auto t0 = Clock::now();
        if (!renderer.BeginFrame())
            continue;
        const auto t1 = Clock::now();
        record();
        const auto t2 = Clock::now();
        renderer.EndFrame();
        const auto t3 = Clock::now();
        const uint64_t allocAfter = allocations.load();
        if (renderer.swapChainRecreated)
        {
            renderer.swapChainRecreated = false;
            continue;
        }
        if (!measured)
            continue;
        const double waits = static_cast<double>(renderer.swapChain->hostWaitNanoseconds) / 1e6;
        frameMs.push_back(Milliseconds(t3 - t0));
        recordMs.push_back(Milliseconds(t2 - t1) + Milliseconds(t1 - t0));
        submitCpuMs.push_back(Milliseconds(t3 - t2) - waits);
        waitMs.push_back(waits);
        steadyAllocations += allocAfter - allocBefore;
        ++steadyFrames;
    }
    vkDeviceWaitIdle(device.device);

    std::printf("%s, %u x %u window, render %u x %u, %d frames (after %d warm-up)\n", title,
                renderer.swapChain->swapChainExtent.width, renderer.swapChain->swapChainExtent.height,
                settings.renderExtent.width, settings.renderExtent.height, steadyFrames, warmUp);
    std::printf("Device: %s\n", device.properties.deviceName);
    std::printf("frame time            mean %8.3f ms   median %8.3f ms\n", Mean(frameMs), Median(frameMs));
    std::printf("begin + record (CPU)  mean %8.3f ms   median %8.3f ms\n", Mean(recordMs), Median(recordMs));
    std::printf("submit CPU, no waits  mean %8.3f ms   median %8.3f ms\n", Mean(submitCpuMs),
                Median(submitCpuMs));
    std::printf("host fence waits      mean %8.3f ms   median %8.3f ms\n", Mean(waitMs), Median(waitMs));
    std::printf("heap allocations per steady-state frame: %.2f\n",
                steadyFrames ? static_cast<double>(steadyAllocations) / steadyFrames : 0.0);
    std::printf("GPU time per pass (timestamps, median ms):\n");
    double sum = 0.0;
    for (uint32_t pass : renderer.frameOrder)
    {
        const double median = Median(passMs[pass]);
        sum += median;
        std::printf("  pass %2u  %8.3f\n", pass, median);
    }
    std::printf("  sum      %8.3f   (frame time median / sum: %.3f)\n", sum,
                sum > 0.0 ? Median(frameMs) / sum : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    try
    {
        {
            WindowSettings settings;
            settings.OpenWindow();
            ZeDevice device(settings);
            ZeRenderer renderer(settings, device, VkExtent2D{4096, 4096});
            renderer.AddWorker();
            MeasureFrames("Empty sixteen-pass frame", settings, device, renderer, frames,
                          [&renderer] { RecordClearedFrame(renderer); });
        }

        const auto constructed = Clock::now();
        ZetorvinApp app;
        const auto built = Clock::now();
        ZetorvinTest::AppFrames demo(app);
        while (app.renderer.frameCounter == 0)
            app.RunFrame(demo.run);
        const auto presented = Clock::now();
        // The render targets alone, then the whole rebuild after a re-creation (render targets,
        // materials, objects, pass bindings and worker).
        const auto targetsFrom = Clock::now();
        app.CreateRenderTargets();
        const auto targetsTo = Clock::now();
        app.RebuildPassResources(demo.run);
        const auto rebuilt = Clock::now();
        std::printf("Demo start-up: constructor %.1f ms, constructor to first presented frame %.1f ms\n",
                    Milliseconds(constructed, built), Milliseconds(constructed, presented));
        std::printf("Demo re-creation: render targets %.1f ms, whole rebuild %.1f ms\n",
                    Milliseconds(targetsFrom, targetsTo), Milliseconds(targetsTo, rebuilt));

        float time = 0.0f;
        MeasureFrames("Demo frame (hologram, bloom chain, post-process)", app.windowSettings, app.device,
                      app.renderer, frames,
                      [&]
                      {
                          time += 1.0f / 60.0f;
                          demo.run.frameTime = FrameTime{time, 1.0f / 60.0f, 0.0f};
                          app.BeginUiFrame();
                          app.RecordFrame(demo.run);
                      });
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
