#pragma once

// Runs the built demo as a user would (scripts/drive-demo.sh on the test's own X display) and
// collects what it printed and returned; run folders to run it in; its screenshots as images.

#include "ImageCompare.hpp"
#include "TestFiles.hpp"

#include <stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ZetorvinTest
{

namespace fs = std::filesystem;

struct DemoRun
{
    std::vector<std::string> out;
    std::string err;
    int status = -1;
};

// A path in the temp folder unique to this process (other checkouts may run the same tests).
inline fs::path TempPath(const std::string& name)
{
    return fs::temp_directory_path() / ("zetorvin-e2e-" + name + "-" + std::to_string(getpid()));
}

// Runs the demo in `runDir` with `environment` prepended to the command. With `actions` (the
// lines of a drive-demo.sh actions file) those are played; otherwise it runs `seconds` and, with
// a `screenshot` path, leaves its window's image there. Ends it with Escape.
inline DemoRun Drive(const std::string& environment, const std::string& name,
                     const std::string& screenshot = "", const std::string& runDir = ZT_RUN_DIR,
                     const std::vector<std::string>& actions = {}, int seconds = 1)
{
    const fs::path out = TempPath(name);
    fs::remove_all(out);
    fs::create_directories(out);
    std::string actionsFile;
    if (!actions.empty())
    {
        actionsFile = (out / "actions").string();
        std::ofstream file(actionsFile);
        for (const std::string& line : actions)
            file << line << '\n';
    }
    const std::string command = environment + " " + ZT_SOURCE_DIR "/scripts/drive-demo.sh '" + runDir +
                                "' '" + out.string() + "' " + std::to_string(seconds) + " '" + screenshot +
                                "' '" + actionsFile + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    DemoRun run;
    std::istringstream lines(ReadFileText(out / "stdout"));
    for (std::string line; std::getline(lines, line);)
        run.out.push_back(line);
    run.err = ReadFileText(out / "stderr");
    run.status = std::stoi("0" + ReadFileText(out / "status"));
    fs::remove_all(out);
    return run;
}

// A temporary run folder that links to the built one: the executable and every resource, except
// the textures named in `replaced` (file name, content; an empty content leaves the file out).
// The demo's UI settings file lands in it, not in the shared run folder. Removed on destruction.
class RunFolderCopy
{
public:
    explicit RunFolderCopy(const std::string& name,
                           std::initializer_list<std::pair<std::string, std::string>> replaced = {},
                           const std::string& emptiedFolder = "")
        : root(TempPath("runfolder-" + name))
    {
        fs::remove_all(root);
        const fs::path built = ZT_RUN_DIR;
        fs::create_directories(root / "Resources");
        fs::create_symlink(built / "zetorvin", root / "zetorvin");
        for (const fs::directory_entry& folder : fs::directory_iterator(built / "Resources"))
        {
            const std::string folderName = folder.path().filename().string();
            if (replaced.size() == 0 && folderName != emptiedFolder)
            {
                fs::create_directory_symlink(folder.path(), root / "Resources" / folderName);
                continue;
            }
            // Copied file by file (as links), so that single files can be changed.
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.path()))
            {
                const fs::path relative = fs::relative(entry.path(), built / "Resources");
                if (entry.is_directory())
                {
                    fs::create_directories(root / "Resources" / relative);
                    continue;
                }
                fs::create_directories((root / "Resources" / relative).parent_path());
                bool skip = folderName == emptiedFolder;
                for (const auto& [file, content] : replaced)
                    if (entry.path().filename() == file)
                    {
                        skip = true;
                        if (!content.empty())
                            std::ofstream(root / "Resources" / relative, std::ios::binary) << content;
                    }
                if (!skip)
                    fs::create_symlink(entry.path(), root / "Resources" / relative);
            }
        }
    }
    ~RunFolderCopy() { fs::remove_all(root); }
    RunFolderCopy(const RunFolderCopy&) = delete;
    RunFolderCopy& operator=(const RunFolderCopy&) = delete;

    std::string Path() const { return root.string(); }

private:
    fs::path root;
};

// A PNG screenshot as RGBA (empty when it cannot be read).
inline RgbaImage LoadPng(const std::string& path)
{
    RgbaImage image;
    int width = 0, height = 0, channels = 0;
    stbi_set_flip_vertically_on_load(false);
    if (stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4))
    {
        image.width = static_cast<uint32_t>(width);
        image.height = static_cast<uint32_t>(height);
        image.pixels.assign(pixels, pixels + size_t(width) * height * 4);
        stbi_image_free(pixels);
    }
    return image;
}

// The rectangle (x, y, width, height) of an image.
inline RgbaImage Crop(const RgbaImage& image, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    RgbaImage part;
    if (x + width > image.width || y + height > image.height)
        return part;
    part.width = width;
    part.height = height;
    for (uint32_t row = y; row < y + height; ++row)
    {
        const auto begin = image.pixels.begin() + (size_t(row) * image.width + x) * 4;
        part.pixels.insert(part.pixels.end(), begin, begin + size_t(width) * 4);
    }
    return part;
}

// The lit, coloured pixels of the hologram in the middle of a demo screenshot, wherever the
// window's size puts it (the whole frame is scaled into the window).
inline size_t HologramPixels(const RgbaImage& image)
{
    size_t lit = 0;
    for (uint32_t y = image.height / 5; y < image.height * 4 / 5; ++y)
        for (uint32_t x = image.width * 3 / 10; x < image.width * 7 / 10; ++x)
        {
            const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
            lit += std::max({p[0], p[1], p[2]}) > 120 && int(p[1]) - int(p[0]) > 30;
        }
    return lit;
}

} // namespace ZetorvinTest
