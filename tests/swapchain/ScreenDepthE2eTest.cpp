// The built demo on X screens of other colour depths than the usual 24 bits, each under its own
// Xvfb (tests/run-with-xvfb.sh with ZT_XVFB_DEPTH) with the validation layer on: a 16-bit screen
// (as under VNC) whose surface offers only R5G6B5, a 30-bit one (A2R10G10B10 on lavapipe), and
// an 8-bit one that no device can present to. Any validation message fails the test.
#include "DemoDriver.hpp"
#include "ValidationLog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
using namespace ZetorvinTest;

class ScreenDepthE2e : public ValidatedTest
{
};

std::string OnScreenOfDepth(int depth)
{
    return "ZT_XVFB_DEPTH=" + std::to_string(depth) + " " ZT_SOURCE_DIR "/tests/run-with-xvfb.sh";
}
} // namespace

// lavapipe presents through XPutImage under Xvfb (no DRI3, so no shared-memory path) and sizes
// each request for 32-bit pixels: on a 16-bit screen the server answers BadLength and Xlib ends
// the process. Every program that presents there ends so, whatever it renders.
bool EndedByTheDriversPresent(const DemoRun& run)
{
    const bool lavapipe =
        std::any_of(run.out.begin(), run.out.end(),
                    [](const std::string& line) { return line.rfind("Physical Device:: llvmpipe", 0) == 0; });
    return lavapipe && run.err.rfind("X Error of failed request:  BadLength", 0) == 0 &&
           run.err.find("X_PutImage") != std::string::npos;
}

// The scene's own targets keep their formats whatever the screen: the frame runs with no
// validation message (the copy pass copies between targets of one format, the passes that
// write the swap-chain image take its format), presents into the screen's own format and ends on
// Escape with status 0, and the window shows the hologram.
class ScreenOfDepth : public ScreenDepthE2e, public testing::WithParamInterface<int>
{
};

TEST_P(ScreenOfDepth, TheDemoDrawsTheHologram)
{
    const int depth = GetParam();
    const RunFolderCopy folder("depth" + std::to_string(depth));
    const std::string shot = TempPath("depth-shot").string() + ".png";
    const DemoRun run = Drive(OnScreenOfDepth(depth), "depth", shot, folder.Path(), {}, 3);
    // Its frames were drawn and checked by the layer all the same (the test fails on any
    // message), but what the window shows cannot be seen here: the test is skipped, saying why.
    if (EndedByTheDriversPresent(run))
        GTEST_SKIP() << "depth " << depth
                     << ": lavapipe's X11 present is refused by the server, so the window shows nothing to "
                        "check (the frames were checked by the validation layer): "
                     << run.err;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const RgbaImage image = LoadPng(shot);
    ASSERT_GT(image.width, 0u) << "no screenshot";
    EXPECT_GT(HologramPixels(image), 2000u);
    std::filesystem::remove(shot);
}

INSTANTIATE_TEST_SUITE_P(SixteenAndThirtyBits, ScreenOfDepth, testing::Values(16, 30),
                         [](const testing::TestParamInfo<int>& info)
                         { return "Depth" + std::to_string(info.param); });

// A screen no device can present to ends start-up with one line that says why, after asking the
// surface nothing it may not be asked.
TEST_F(ScreenDepthE2e, AScreenNoDeviceCanPresentToEndsStartUpSayingSo)
{
    const RunFolderCopy folder("depth8");
    const DemoRun run = Drive(OnScreenOfDepth(8), "depth8", "", folder.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "ZETORVIN ERROR::Failed to find a suitable GPU! The window's surface offers no usable "
                       "format or present mode.\n");
}
