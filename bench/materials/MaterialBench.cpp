// Times what the materials cost: rebuilding the eight bloom and post-process materials against
// the real render passes (the application rebuilds every material after each swap-chain
// re-creation), and recording their binds as the frame does, with the attachment bindings
// re-pointed on the first bind of each frame index. The materials are the application's own:
// made by ZetorvinApp::CreateMaterials from the demo's material table, and rebuilt here from the
// create records they were made from (their render pass, numbers, shaders and the shared binding
// descriptions).
#include "BenchStats.hpp"

#include "MaterialCreateInfo.hpp"
#include "ZeMaterial.hpp"
#include "ZeRenderer.hpp"
#include "ZeSwapChain.hpp"
#include "ZetorvinApp.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <vector>

using namespace Zetorvin;
using namespace ZetorvinBench;

namespace
{
// The record CreateMaterials built `material` from: what the material took over from it.
MaterialCreateInfo CreateRecordOf(const ZeMaterial& material)
{
    MaterialCreateInfo info(material.renderPass, material.blendMode, material.materialType,
                            material.pushConstantStages, material.cullMode);
    info.shaders = material.shaders;
    info.bindings = material.bindings;
    info.hasPushConstants = material.hasPushConstants;
    info.depthTest = material.depthTest;
    info.name = material.name;
    return info;
}
} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    try
    {
        ZetorvinApp app;
        app.BindPassMaterials();
        ZeDevice& device = app.device;
        ZeRenderer& renderer = app.renderer;

        std::vector<double> builds;
        std::map<uint32_t, std::unique_ptr<ZeMaterial>> materials;
        for (int r = 0; r < rounds; ++r)
        {
            const auto start = Clock::now();
            std::map<uint32_t, std::unique_ptr<ZeMaterial>> fresh;
            for (const auto& [passId, material] : app.passMaterials)
                fresh[passId] = ZeMaterial::Create(device, CreateRecordOf(*material));
            builds.push_back(Milliseconds(Clock::now() - start));
            materials = std::move(fresh); // the old set goes as the application's does
        }

        // Binds of many frames recorded into one command buffer: each frame index change
        // re-points every attachment binding (one descriptor update each) before the two binds.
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
        vkDeviceWaitIdle(device.device);
        materials.clear();
        app.renderer.workers.clear();
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
