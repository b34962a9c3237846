// Runs the built demo in its run folder as a user would and checks what it prints and returns.
#include "DemoDriver.hpp"
#include "ValidationLog.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
using namespace ZetorvinTest;

// Width and height from a PNG's header (0, 0 when the file is no PNG).
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes)
{
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    auto big = [&](size_t at)
    {
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    return {big(16), big(20)};
}

size_t IndexOf(const std::vector<std::string>& lines, const std::string& prefix, size_t from = 0)
{
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0)
            return i;
    return std::string::npos;
}

class StartupE2e : public ZetorvinTest::ValidatedTest
{
};
} // namespace

TEST_F(StartupE2e, PrintsStartUpFactsInOrderAndEndsCleanlyOnEscape)
{
    const std::string screenshot =
        (fs::temp_directory_path() / ("zetorvin-e2e-startup-" + std::to_string(getpid()) + ".png")).string();
    fs::remove(screenshot);
    const DemoRun run = Drive("", "startup", screenshot);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    const size_t available = IndexOf(run.out, "Available Extensions:");
    const size_t required = IndexOf(run.out, "Required Extensions:");
    const size_t banner = IndexOf(run.out, "--ZeTorvin Vulkan Engine Starting Up--");
    const size_t count = IndexOf(run.out, "Device Count:: ");
    const size_t name = IndexOf(run.out, "Physical Device:: ");
    const size_t push = IndexOf(run.out, "Max Push Constant Size:: ");
    ASSERT_EQ(available, 0u);
    ASSERT_NE(push, std::string::npos);
    EXPECT_LT(available, required);
    EXPECT_LT(required, banner);
    EXPECT_EQ(count, banner + 1);
    EXPECT_EQ(name, count + 1);
    EXPECT_EQ(push, name + 1);
    // The swap chain is made right after the device: its present mode follows.
    ASSERT_GT(run.out.size(), push + 1);
    EXPECT_EQ(run.out[push + 1], "Present Mode:: V-Sync");

    // Every extension line between the headers is one tab and a name; the window-system
    // extensions GLFW needs are among the required ones.
    for (size_t i = available + 1; i < banner; ++i)
    {
        if (i == required)
            continue;
        EXPECT_EQ(run.out[i].rfind('\t', 0), 0u) << run.out[i];
    }
    const std::vector<std::string> requiredLines(run.out.begin() + required + 1, run.out.begin() + banner);
    EXPECT_NE(std::find(requiredLines.begin(), requiredLines.end(), "\tVK_KHR_surface"), requiredLines.end());

    EXPECT_NE(run.out[name].find("llvmpipe"), std::string::npos) << run.out[name];
    EXPECT_EQ(run.out[push], "Max Push Constant Size:: 256 Bytes");

    // The demo presented frames into its window: the window's image has the swap chain's size
    // (the 1600 × 900 window at the display's content scale of 1).
    const std::pair<uint32_t, uint32_t> size = PngSize(ReadFileText(screenshot));
    EXPECT_EQ(size.first, 1600u);
    EXPECT_EQ(size.second, 900u);
    fs::remove(screenshot);
}

// The driver's screenshot shows a drawn frame even when it is asked for no seconds at all: the
// seconds count from the first frame, not from the window's appearance.
TEST_F(StartupE2e, AScreenshotAfterNoSecondsShowsADrawnFrame)
{
    const std::string screenshot =
        (fs::temp_directory_path() / ("zetorvin-e2e-noseconds-" + std::to_string(getpid()) + ".png"))
            .string();
    fs::remove(screenshot);
    const DemoRun run = Drive("", "noseconds", screenshot, ZT_RUN_DIR, {}, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_GT(HologramPixels(LoadPng(screenshot)), 1000u) << "no frame of the scene in " << screenshot;
    fs::remove(screenshot);
}

TEST_F(StartupE2e, NoVulkanDriverFailsWithOneMessageLineAndStatusOne)
{
    const DemoRun run =
        Drive("VK_ICD_FILENAMES=/nonexistent/icd.json VK_DRIVER_FILES=/nonexistent/icd.json", "nodriver");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("ZETORVIN ERROR::", 0), 0u) << run.err;
    // Says what the user can do about it.
    EXPECT_NE(run.err.find("is a Vulkan driver installed?"), std::string::npos) << run.err;
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

TEST_F(StartupE2e, NoDisplayFailsNamingTheWindowingLibrary)
{
    const DemoRun run = Drive("env -u DISPLAY", "nodisplay");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("GLFW"), std::string::npos) << run.err;
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
}

// A run folder whose textures folder lacks one of the application's textures.
TEST_F(StartupE2e, MissingTextureEndsConstructionWithTheLoadersMessage)
{
    const RunFolderCopy run("missing", {{"Hologram_BC.tga", ""}});
    const DemoRun result = Drive("", "missing", "", run.Path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Hologram_BC.tga]\n");
}
