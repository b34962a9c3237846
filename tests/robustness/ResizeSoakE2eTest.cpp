// Two hundred window resizes driven faster than the demo draws (1 x 1, sizes beyond the render
// extent, back and forth), with the window unmapped and mapped again between them, under the
// validation layer: the demo never hangs, reports nothing, still presents frames at the size it
// is left with and ends with status 0 on Escape.
//
// Under Xvfb there is no window manager to minimise the window, and X has no window of size
// 0 x 0; unmapping is what a minimise does to an X window. The 0 x 0 framebuffer that other
// systems report for a minimised window is the renderer's GPU test
// ZeroSizedWindowBlocksRecreationUntilItHasASizeAgain.
#include "DemoDriver.hpp"
#include "ValidationLog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace ZetorvinTest;

class ResizeSoakE2e : public ValidatedTest
{
};

struct Size
{
    uint32_t width, height;
};

std::string Resize(Size size)
{
    return "resize " + std::to_string(size.width) + " " + std::to_string(size.height);
}
} // namespace

TEST_F(ResizeSoakE2e, TwoHundredResizesAndUnmapsKeepItPresentingAndEndingCleanly)
{
    const RunFolderCopy folder("soak");
    const std::string shot = TempPath("soak-final").string() + ".png";
    // 1 x 1 is also the smallest size the window allows (it sets no limits); 2560 x 1440 is
    // beyond the 1920 x 1080 render extent.
    const Size sizes[] = {{1, 1},    {2560, 1440}, {640, 360},   {1, 900}, {1920, 1080},
                          {1600, 1}, {800, 600},   {2000, 1200}, {37, 23}, {1280, 720}};
    constexpr int resizes = 200;
    constexpr Size last{1280, 720};

    std::vector<std::string> actions{"frame 120"}; // start-up and the first frame
    for (int i = 0; i < resizes; ++i)
    {
        actions.push_back(Resize(sizes[i % std::size(sizes)]));
        // Faster than frames, so that several resizes meet one re-creation; now and then a
        // pause long enough for a re-creation at the size reached.
        actions.push_back(i % 20 == 19 ? "sleep 2" : "sleep 0.02");
        if (i % 50 == 10)
            actions.insert(actions.end(),
                           {"unmap", "sleep 1", Resize(sizes[(i + 3) % std::size(sizes)]), "sleep 1", "map"});
    }
    // Left at 1 x 1 and then grown: only a frame presented after the soak fills the window.
    actions.insert(actions.end(), {Resize({1, 1}), "sleep 1", Resize(last), "frame 120", "shot " + shot});

    const DemoRun run = Drive("", "soak", "", folder.Path(), actions);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // Made once at start and again at each re-creation.
    const auto recreations = std::count(run.out.begin(), run.out.end(), "Present Mode:: V-Sync") - 1;
    RecordProperty("SwapChainRecreations", std::to_string(recreations));
    std::cout << "swap-chain re-creations: " << recreations << " for " << resizes << " resizes\n";
    EXPECT_GE(recreations, 5);

    const RgbaImage image = LoadPng(shot);
    std::filesystem::remove(shot);
    ASSERT_EQ(image.width, last.width);
    ASSERT_EQ(image.height, last.height);
    EXPECT_GT(HologramPixels(image), 1000u) << "no frame of the scene at the last size";
}
