// Times what the materials cost: rebuilding the eight bloom and post-process materials against
// the real render passes (the application rebuilds every material after each swap-chain
// re-creation), and recording their binds as the frame does, with the attachment bindings
// re-pointed on the first bind of each frame index.
#include "BenchStats.hpp"
#include "PostProcessMaterials.hpp"

#include "WindowSettings.hpp"
#include "ZeBuffer.hpp"
#include "ZeDevice.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace Zetorvin;
using namespace ZetorvinBench;

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    WindowSettings settings;
    settings.OpenWindow();
    ZeDevice device(settings);
    ZeRenderer renderer(settings, device, VkExtent2D{4096, 4096});
    UniformSet bloom;
    CreateUniformBuffers(bloom, device, 16);

    std::vector<double> builds;
    std::map<uint32_t, std::unique_ptr<ZeMaterial>> materials;
    for (int r = 0; r < rounds; ++r)
    {
        const auto start = Clock::now();
        auto fresh = ZetorvinTest::MakePostProcessMaterials(device, renderer, bloom);
        builds.push_back(Milliseconds(Clock::now() - start));
        materials = std::move(fresh); // the old set goes as the application's does
    }

    // Binds of many frames recorded into one command buffer: each frame index change re-points
    // every attachment binding (one descriptor update each) before the two binds.
    constexpr int kFrames = 2000;
    const auto images = static_cast<int32_t>(renderer.swapChain->GetImageCount());
    VkCommandBuffer commandBuffer = device.BeginSingleTimeCommands();
    const auto start = Clock::now();
    for (int frame = 0; frame < kFrames; ++frame)
        for (auto& [passId, material] : materials)
            material->Bind(frame % 2, frame % images, commandBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS);
    const double bindMs = Milliseconds(Clock::now() - start);
    device.EndSingleTimeCommands(commandBuffer, GraphicsQueueKind);

    std::printf("eight post-process materials, %d builds: median %.2f ms, first %.2f ms (%.2f ms each)\n",
                rounds, Median(builds), builds.front(), Median(builds) / 8.0);
    std::printf("chain binds with re-pointing: %.2f us per frame (8 materials), %.3f us per bind\n",
                bindMs * 1000.0 / kFrames, bindMs * 1000.0 / (kFrames * 8.0));
    materials.clear();
    bloom.clear();
    return 0;
}
