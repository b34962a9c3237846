// Runs the demo (ZetorvinApp::Run, window, UI and worker as in the program) for a fixed number of
// frames and prints: start-up to the first presented frame, frame times, the sum of the passes'
// GPU times, the main thread's time per frame outside fence waits, its heap allocations per
// steady frame, and how long a feedback job takes on the worker.
#include "BenchStats.hpp"
#include "CountingNew.hpp"

#include "FeedbackHandOver.hpp"
#include "PassIds.hpp"
#include "TimingStat.hpp"
#include "ZeSwapChain.hpp"
#include "ZetorvinApp.hpp"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace
{
double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    using namespace Zetorvin;
    using namespace ZetorvinBench;
    const uint64_t frames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 120;
    constexpr uint64_t kWarmUp = 20; // the timing section, the first jobs and the pages settle

    const Clock::time_point start = Clock::now();
    ZetorvinApp app;
    const double constructedMs = Milliseconds(start, Clock::now());
    double firstFrameMs = 0.0;
    std::vector<double> frameMs, gpuMs, outsideWaitMs, cpuMs, allocationsPerFrame, allThreadsPerFrame, jobMs;
    Clock::time_point last = start;
    double lastCpu = ThreadCpuMs();
    uint64_t lastAllocations = 0, lastAllThreads = 0, lastJobs = 0;

    app.runHooks.afterFrame = [&](const RunFrameReport& report)
    {
        const Clock::time_point now = Clock::now();
        const double cpu = ThreadCpuMs();
        const uint64_t ownAllocations = threadAllocations;
        const uint64_t allAllocations = allocations.load();
        if (report.frameCounter == 1)
            firstFrameMs = Milliseconds(start, now);
        else if (report.frameCounter > kWarmUp)
        {
            const double ms = Milliseconds(last, now);
            frameMs.push_back(ms);
            outsideWaitMs.push_back(ms - app.renderer.swapChain->hostWaitNanoseconds / 1e6);
            cpuMs.push_back(cpu - lastCpu);
            allocationsPerFrame.push_back(static_cast<double>(ownAllocations - lastAllocations));
            allThreadsPerFrame.push_back(static_cast<double>(allAllocations - lastAllThreads));
            // The passes of the frame two back, which used the current frame index's pool and
            // has long completed.
            double sum = 0.0;
            for (uint32_t pass = FirstPassId; pass <= LastPassId; ++pass)
                sum += app.renderer.GetQueryTimeMs(app.renderer.queries.at(pass)->start, kWholePair);
            gpuMs.push_back(sum);
            if (report.handOver->JobsCompleted() != lastJobs)
                jobMs.push_back(report.handOver->LastJobNanoseconds() / 1e6);
        }
        lastJobs = report.handOver->JobsCompleted();
        last = now;
        lastCpu = cpu;
        lastAllocations = threadAllocations;
        lastAllThreads = allocations.load();
        if (report.frameCounter >= kWarmUp + frames)
            glfwSetWindowShouldClose(app.windowSettings.window, GLFW_TRUE);
    };
    app.Run();

    std::printf("main loop, %llu frames after %llu warm-up frames, window %ux%u, render 1920x1080\n",
                static_cast<unsigned long long>(frameMs.size()), static_cast<unsigned long long>(kWarmUp),
                app.renderer.swapChain->swapChainExtent.width,
                app.renderer.swapChain->swapChainExtent.height);
    std::printf("  construction                    %8.1f ms\n", constructedMs);
    std::printf("  start-up to first presented     %8.1f ms\n", firstFrameMs);
    std::printf("  frame time        mean %8.2f ms  median %8.2f ms\n", Mean(frameMs), Median(frameMs));
    std::printf("  GPU pass sum      mean %8.2f ms  median %8.2f ms  (frame / GPU sum %.3f)\n", Mean(gpuMs),
                Median(gpuMs), Mean(frameMs) / Mean(gpuMs));
    std::printf("  outside fence waits    %8.2f ms  main-thread CPU %8.2f ms per frame\n",
                Mean(outsideWaitMs), Mean(cpuMs));
    std::printf("  allocations (operator new, main thread) per steady frame  mean %.2f  max %.0f\n",
                Mean(allocationsPerFrame),
                allocationsPerFrame.empty()
                    ? 0.0
                    : *std::max_element(allocationsPerFrame.begin(), allocationsPerFrame.end()));
    std::printf(
        "  allocations (operator new, all threads: the worker's jobs too) per steady frame  mean %.2f\n",
        Mean(allThreadsPerFrame));
    std::printf("  feedback job on the worker: %zu jobs, mean %.3f ms, median %.3f ms\n", jobMs.size(),
                Mean(jobMs), Median(jobMs));
    return 0;
}
