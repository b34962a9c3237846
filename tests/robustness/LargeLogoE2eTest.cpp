// A logo far larger than any window icon: the demo runs, draws and ends with status 0, the window
// carrying the logo scaled down as its icon (the X server refuses an icon property of that size).
#include "DemoDriver.hpp"
#include "TestImages.hpp"
#include "ValidationLog.hpp"
#include "XWindow.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace
{
using namespace ZetorvinTest;

// The width and height at the start of the window's icon property, once the window has one.
std::string IconProperty(const std::atomic<bool>& stop)
{
    while (!stop)
    {
        const std::string id = XWindowId("Zetorvin Engine Demo Scene");
        if (!id.empty())
        {
            std::string property;
            const std::string command = "timeout 10 xprop -id " + id +
                                        " -notype -f _NET_WM_ICON 32c '=$0,$1\\n' _NET_WM_ICON 2>/dev/null";
            if (FILE* pipe = popen(command.c_str(), "r"))
            {
                char line[256] = {};
                if (fgets(line, sizeof(line), pipe))
                    property = line;
                pclose(pipe);
            }
            if (property.find('=') != std::string::npos) // "not found" before the icon is set
                return property;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
}

class LargeLogoE2e : public ValidatedTest
{
};
} // namespace

TEST_F(LargeLogoE2e, A4096SquareLogoBecomesA256SquareIconAndTheDemoRuns)
{
    const std::vector<uint8_t> tga = EncodeTga(4096, 4096, 4, Uniform(4096, 4096, 4, 0xFF20A0E0u), true);
    const RunFolderCopy folder("largelogo", {{"ZetorvinLogo.tga", std::string(tga.begin(), tga.end())}});

    std::atomic<bool> stop = false;
    std::string icon;
    std::thread watcher([&] { icon = IconProperty(stop); });
    const std::string shot = TempPath("largelogo-shot").string() + ".png";
    const DemoRun result =
        Drive("", "largelogo", "", folder.Path(), {"frame 120", "sleep 2", "shot " + shot});
    stop = true;
    watcher.join();

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(icon, "_NET_WM_ICON=256,256\n");
    EXPECT_GT(HologramPixels(LoadPng(shot)), 1000u) << "no frame of the scene";
    fs::remove(shot);
}
