// Times the page-rendering step on the real "TerrainRVT" atlas (16384 x 8192, 15 levels) with
// the demo's height map and base colour: one page of each level (the coarse levels take more
// taps per texel), and the largest batch one job can leave pending (65 level-0 pages). Each
// sample is one submission of the atlas's compute pass (both barriers and the dispatches),
// waited for on the host; the barriers alone are timed as the baseline.
#include "BenchStats.hpp"

#include "AssetCatalogue.hpp"
#include "ResourcePaths.hpp"
#include "TerrainPageRenderer.hpp"
#include "WindowSettings.hpp"
#include "ZeDevice.hpp"
#include "ZeMaterial.hpp"
#include "ZeRenderer.hpp"
#include "ZeTexture.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace Zetorvin;
using namespace ZetorvinBench;

std::shared_ptr<ZeTexture> Load(ZeDevice& device, const TextureInfo& entry)
{
    ZeTexture::Builder builder(device, entry);
    builder.LoadFile(ResourcePaths::texturesFolder + entry.name, true);
    builder.SetUsageByType();
    return std::make_shared<ZeTexture>(device, builder);
}

// One submission of the atlas's compute pass with these pages; milliseconds until it is done.
double RenderPages(ZeDevice& device, ZeMaterial& material, const ZeTexture& atlas,
                   const std::vector<PageRef>& pages, const VirtualPageTable& table)
{
    const FrameInfo frame{};
    const Clock::time_point start = Clock::now();
    VkCommandBuffer commands = device.BeginSingleTimeCommands();
    RecordAtlasWriteBarrier(commands, atlas.handles.image);
    RecordPageRendering(commands, material, frame, pages, table);
    RecordAtlasReadBarrier(commands, atlas.handles.image);
    device.EndSingleTimeCommands(commands, GraphicsQueueKind);
    return Milliseconds(start, Clock::now());
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    try
    {
        WindowSettings settings;
        settings.width = 320;
        settings.height = 180;
        settings.OpenWindow();
        ZeDevice device(settings);

        std::shared_ptr<ZeTexture> atlas = CreateRenderTargetTexture(device, MakeTerrainRvtTargetInfo());
        // The bindings point at the textures' handles: the textures must outlive the material.
        const std::shared_ptr<ZeTexture> height = Load(device, AssetCatalogue::heightmapH);
        const std::shared_ptr<ZeTexture> colour = Load(device, AssetCatalogue::hologramBc);
        auto material = ZeMaterial::Create(
            device, MakeTerrainComputeMaterialInfo(
                        atlas, MakeTextureBindingInfo({height}, VK_SHADER_STAGE_COMPUTE_BIT, false, false),
                        MakeTextureBindingInfo({colour}, VK_SHADER_STAGE_COMPUTE_BIT, false, false)));

        // Page i of every level sits in slot i; level-0 pages fill all 64 slots (and one more
        // in slot 0 again, as a job may leave 65 pending).
        VirtualPageTable table;
        for (uint32_t mip = 0; mip <= kVirtualTopMip; ++mip)
            for (uint32_t index = 0; index < PagesPerSide(mip) * PagesPerSide(mip); ++index)
            {
                VirtualPage& page = table.pages[kFirstPageKey[mip] + index];
                page.slotX = index % kAtlasSlotsPerRow;
                page.slotY = index / kAtlasSlotsPerRow % kAtlasSlotsPerRow;
            }

        std::printf("one page is 1024 x 1024 atlas texels; %d runs each\n", runs);
        auto report = [&](const char* label, const std::vector<PageRef>& pages)
        {
            std::vector<double> samples;
            for (int run = 0; run < runs; ++run)
                samples.push_back(RenderPages(device, *material, *atlas, pages, table));
            std::sort(samples.begin(), samples.end());
            std::printf("%-30s min %8.1f ms   median %8.1f ms   max %8.1f ms\n", label, samples.front(),
                        Median(samples), samples.back());
        };
        report("barriers only", {});
        for (uint32_t mip = 0; mip <= kVirtualTopMip; ++mip)
        {
            const std::string label = "one page of level " + std::to_string(mip);
            report(label.c_str(), {{0, mip}});
        }
        std::vector<PageRef> batch;
        for (uint32_t index = 0; index < 65; ++index)
            batch.push_back({index, 0});
        report("65 pages of level 0", batch);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
