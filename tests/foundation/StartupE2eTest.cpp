// Runs the built demo in its run folder as a user would and checks what it prints and returns.
#include "ValidationLog.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

struct DemoRun
{
    std::vector<std::string> out;
    std::string err;
    int status = -1;
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

DemoRun Drive(const std::string& environment, const std::string& name)
{
    const fs::path out = fs::temp_directory_path() / ("zetorvin-e2e-" + name);
    fs::remove_all(out);
    const std::string command =
        environment + " " + ZT_SOURCE_DIR "/scripts/drive-demo.sh " + ZT_RUN_DIR + " " + out.string() + " 1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    DemoRun run;
    std::istringstream lines(ReadFile(out / "stdout"));
    for (std::string line; std::getline(lines, line);)
        run.out.push_back(line);
    run.err = ReadFile(out / "stderr");
    run.status = std::stoi(ReadFile(out / "status"));
    fs::remove_all(out);
    return run;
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
    const DemoRun run = Drive("", "startup");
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
}

TEST_F(StartupE2e, NoVulkanDriverFailsWithOneMessageLineAndStatusOne)
{
    const DemoRun run =
        Drive("VK_ICD_FILENAMES=/nonexistent/icd.json VK_DRIVER_FILES=/nonexistent/icd.json", "nodriver");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("ZETORVIN ERROR::", 0), 0u) << run.err;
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
