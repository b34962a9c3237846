// Times what a window resize costs the swap chain: building it with every attachment copy and the
// framebuffers of the nine framebuffer-owning passes, first from nothing, then again from the
// previous one (both alive until the new one is built), and prints the peak resident memory.
#include "BenchStats.hpp"
#include "FramePlan.hpp"
#include "PassIds.hpp"
#include "WindowSettings.hpp"
#include "ZeDevice.hpp"
#include "ZeRenderPass.hpp"
#include "ZeSwapChain.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

using namespace Zetorvin;
using namespace ZetorvinBench;

int main(int argc, char** argv)
{
    // At least one round, also for text that is not a number, because the minimum and maximum
    // below need a non-empty list.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    WindowSettings settings;
    settings.OpenWindow();
    ZeDevice device(settings);
    const VkExtent2D window{static_cast<uint32_t>(settings.width), static_cast<uint32_t>(settings.height)};
    const VkExtent2D shadow{4096, 4096};

    // Kept across all constructions. The passes cannot be made earlier, since their formats come
    // from the first swap chain.
    std::unordered_map<uint32_t, std::unique_ptr<ZeRenderPass>> passes;
    std::shared_ptr<ZeSwapChain> swapChain;
    // Builds one swap chain with its framebuffers; 'old' is null the first time and otherwise
    // hands over the previous chain.
    const auto build = [&](std::shared_ptr<ZeSwapChain> old)
    {
        auto made =
            std::make_shared<ZeSwapChain>(device, window, settings.renderExtent, shadow, std::move(old));
        // True in the first call alone, so the first time includes making the render passes and
        // the later ones do not.
        if (passes.empty())
            for (uint32_t passId : RenderPassIds)
            {
                const PassFormats formats = GetPassFormats(passId, made->colorFormat, made->depthFormat);
                passes[passId] = std::make_unique<ZeRenderPass>(device, formats.color, formats.depth, passId);
            }
        // Each plan's pass must be among RenderPassIds, or the lookup would insert and dereference
        // a null pointer.
        for (const FramebufferPlan& plan : FramebufferPlans)
            made->CreateFramebuffers(passes[plan.passId]->renderPass, plan.attachments);
        return made;
    };

    // Keeps the constructor's output off the console while timing; printf is not affected by this.
    std::streambuf* console = std::cout.rdbuf();
    std::ostringstream discarded; // the swap chain's console line, once per construction
    std::cout.rdbuf(discarded.rdbuf());
    const Clock::time_point firstStart = Clock::now();
    swapChain = build(nullptr);
    const double first = Milliseconds(Clock::now() - firstStart);
    std::vector<double> rebuilds;
    for (int i = 0; i < rounds; ++i)
    {
        // Lets the device finish before the old chain is replaced, and stays outside the measured
        // time.
        vkDeviceWaitIdle(device.device);
        const Clock::time_point start = Clock::now();
        swapChain = build(std::move(swapChain));
        rebuilds.push_back(Milliseconds(Clock::now() - start));
    }
    // Put back before 'discarded' is destroyed, because std::cout outlives it and would keep a
    // dangling buffer.
    std::cout.rdbuf(console);

    std::printf("swap chain %ux%u, %u images (attachment copies), render %ux%u, shadow %ux%u\n",
                swapChain->swapChainExtent.width, swapChain->swapChainExtent.height,
                swapChain->GetImageCount(), settings.renderExtent.width, settings.renderExtent.height,
                shadow.width, shadow.height);
    std::printf("first construction with framebuffers: %.1f ms\n", first);
    std::printf("re-creation from the old one, median of %d: %.1f ms (min %.1f, max %.1f)\n", rounds,
                Median(rebuilds), *std::min_element(rebuilds.begin(), rebuilds.end()),
                *std::max_element(rebuilds.begin(), rebuilds.end()));
    std::printf("peak resident memory: %.0f MiB\n", PeakResidentMiB());
    // Explicit order: the swap chain with its framebuffers goes first, then the passes, both while
    // the device still exists.
    swapChain.reset();
    passes.clear();
    return 0;
}
