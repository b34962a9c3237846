#pragma once

// Runs the built demo in a run folder as a user would (scripts/drive-demo.sh on the test's own
// display) and collects what it printed and returned. The including target defines
// ZT_SOURCE_DIR and ZT_RUN_DIR.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ZetorvinTest
{

struct DemoRun
{
    std::vector<std::string> out;
    std::string err;
    int status = -1;
};

inline std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Width and height from a PNG's header (0, 0 when the file is no PNG).
inline std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes)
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

// A folder of this process under the temporary folder (other checkouts on the machine may run
// the same test at the same time).
inline std::filesystem::path ProcessTempPath(const std::string& name)
{
    return std::filesystem::temp_directory_path() / ("zetorvin-e2e-" + name + "-" + std::to_string(getpid()));
}

// `environment` goes in front of the command (variables, or a wrapper such as env -u);
// `extra` are further arguments of the driver after the screenshot.
inline DemoRun Drive(const std::string& environment, const std::string& name,
                     const std::string& screenshot = "", const std::string& runDir = ZT_RUN_DIR,
                     const std::string& seconds = "1", const std::string& extra = "")
{
    const std::filesystem::path out = ProcessTempPath(name);
    std::filesystem::remove_all(out);
    const std::string command = environment + " " + ZT_SOURCE_DIR "/scripts/drive-demo.sh " + runDir + " " +
                                out.string() + " " + seconds + " '" + screenshot + "' " + extra;
    EXPECT_EQ(std::system(command.c_str()), 0);
    DemoRun run;
    std::istringstream lines(ReadWholeFile(out / "stdout"));
    for (std::string line; std::getline(lines, line);)
        run.out.push_back(line);
    run.err = ReadWholeFile(out / "stderr");
    const std::string status = ReadWholeFile(out / "status");
    run.status = status.empty() ? -1 : std::stoi(status);
    std::filesystem::remove_all(out);
    return run;
}

// A run folder of links to the built one: the executable and every resource file, each in a
// folder of its own, but for the files (paths under the run folder) named in `leaveOut`, which
// the caller then writes as it likes. Nothing of the built run folder is ever changed.
inline void MirrorRunFolder(const std::filesystem::path& run, const std::set<std::string>& leaveOut = {})
{
    namespace fs = std::filesystem;
    const fs::path built = ZT_RUN_DIR;
    fs::remove_all(run);
    fs::create_directories(run);
    fs::create_symlink(built / "zetorvin", run / "zetorvin");
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(built / "Resources"))
    {
        const fs::path relative = fs::relative(entry.path(), built);
        if (entry.is_directory())
            fs::create_directories(run / relative);
        else if (!leaveOut.contains(relative.generic_string()))
            fs::create_symlink(entry.path(), run / relative);
    }
}

} // namespace ZetorvinTest
