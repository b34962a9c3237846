// Times the two heavy texture creations of the demo and prints milliseconds and peak memory:
//   - the "TerrainRVT" storage-image atlas, 16384 x 8192 RGBA8 with its 15-level chain, made as a
//     render target from the application's own description (cleared on the device, then the GPU
//     blits the chain);
//   - a 1920 x 1080 PNG file texture with generateMips (decode, upload, 11-level chain).
// Peak memory is the process's peak resident set; on lavapipe device memory is host memory, so
// it holds the image and its chain as well as the staging buffer.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "BenchStats.hpp"
#include <stb_image_write.h>

#include "TerrainPageRenderer.hpp"
#include "WindowSettings.hpp"
#include "ZeDevice.hpp"
#include "ZeTexture.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace Zetorvin;
using namespace ZetorvinBench;

struct Timing
{
    std::vector<double> samples;
    void Print(const char* label) const
    {
        std::vector<double> sorted = samples;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-34s min %8.1f ms   median %8.1f ms   max %8.1f ms   (%zu runs)\n", label,
                    sorted.front(), sorted[sorted.size() / 2], sorted.back(), sorted.size());
    }
};

std::string WriteHdPng()
{
    const int width = 1920, height = 1080;
    std::vector<uint8_t> texels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* t = &texels[(static_cast<size_t>(y) * width + x) * 4];
            t[0] = static_cast<uint8_t>(x * 255 / (width - 1));
            t[1] = static_cast<uint8_t>(y * 255 / (height - 1));
            t[2] = static_cast<uint8_t>(((x / 64) ^ (y / 64)) & 1 ? 220 : 40);
            t[3] = 255;
        }
    const std::string path = (std::filesystem::temp_directory_path() / "zt_texture_bench_hd.png").string();
    if (!stbi_write_png(path.c_str(), width, height, 4, texels.data(), width * 4))
        throw std::runtime_error("could not write " + path);
    return path;
}
} // namespace

int main(int argc, char** argv)
{
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    try
    {
        WindowSettings settings;
        settings.width = 320;
        settings.height = 180;
        settings.OpenWindow();
        ZeDevice device(settings);
        const std::string hdPath = WriteHdPng();
        std::printf("baseline: resident %.0f MiB, peak %.0f MiB\n", CurrentResidentMiB(), PeakResidentMiB());

        // The file texture first, so that its peak is not hidden under the atlas's.
        Timing decode, upload, whole;
        const TextureInfo grass{"Grass_BC.tga",          0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT,
                                VK_FORMAT_R8G8B8A8_SRGB, 1};
        for (int run = 0; run < repeats; ++run)
        {
            const Clock::time_point start = Clock::now();
            ZeTexture::Builder builder(device, grass);
            builder.LoadFile(hdPath, true);
            builder.SetUsageByType();
            const Clock::time_point decoded = Clock::now();
            ZeTexture texture(device, builder);
            const Clock::time_point made = Clock::now();
            decode.samples.push_back(Milliseconds(start, decoded));
            upload.samples.push_back(Milliseconds(decoded, made));
            whole.samples.push_back(Milliseconds(start, made));
            if (run == 0)
                std::printf("1920x1080 file texture: %u levels, %zu level views\n", texture.details.mipLevels,
                            texture.handles.mipViews.size());
        }
        decode.Print("  decode (stb_image)");
        upload.Print("  image, upload and mip chain");
        whole.Print("  file texture in all");
        std::printf("  peak resident after file textures: %.0f MiB\n", PeakResidentMiB());
        std::filesystem::remove(hdPath);

        const RenderTargetInfo atlas = MakeTerrainRvtTargetInfo();
        Timing atlasTiming;
        const double before = CurrentResidentMiB();
        for (int run = 0; run < repeats; ++run)
        {
            const Clock::time_point start = Clock::now();
            std::vector<std::shared_ptr<ZeTexture>> targets = CreateRenderTargetTextures(device, atlas, 1);
            atlasTiming.samples.push_back(Milliseconds(start, Clock::now()));
            if (run == 0)
                std::printf("16384x8192 atlas: %u levels, %zu level views, resident with it %.0f MiB\n",
                            targets[0]->details.mipLevels, targets[0]->handles.mipViews.size(),
                            CurrentResidentMiB());
        }
        atlasTiming.Print("  atlas render target");
        const double baseLevelMiB = 16384.0 * 8192.0 * 4.0 / (1024.0 * 1024.0);
        std::printf("  base level %.0f MiB, full chain %.0f MiB; resident before %.0f MiB, peak %.0f MiB "
                    "(peak above before: %.0f MiB)\n",
                    baseLevelMiB, baseLevelMiB * 4.0 / 3.0, before, PeakResidentMiB(),
                    PeakResidentMiB() - before);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
