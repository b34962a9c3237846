// What a path holds before a reader opens it: the one rule the OBJ/MTL reader, the image, shader
// and font reads and the UI settings file share. Built with the reader alone, as the reader is.
#include "FileChecks.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace Zetorvin;
namespace fs = std::filesystem;

TEST(FileChecks, ARegularFileIsReadAndAFolderOrAnythingElseIsNamed)
{
    const fs::path root = fs::temp_directory_path() / ("zetorvin-file-checks-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "file") << "text";
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> make;
        PathHolds holds;
        std::string reason;
    };
    const Case cases[] = {
        {"file", [&](const fs::path& p) { std::ofstream(p) << "text"; }, PathHolds::regularFile, ""},
        {"link to a file", [&](const fs::path& p) { fs::create_symlink(root / "file", p); },
         PathHolds::regularFile, ""},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, PathHolds::folder, "it is a folder"},
        {"link to a folder", [&](const fs::path& p) { fs::create_directory_symlink(root, p); },
         PathHolds::folder, "it is a folder"},
        {"pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, PathHolds::otherFile,
         "it is not a regular file"},
        // Missing, and names that cannot be looked at: their open fails in its own way.
        {"absent", [](const fs::path&) {}, PathHolds::nothing, ""},
        {"dangling link", [&](const fs::path& p) { fs::create_symlink(root / "gone", p); },
         PathHolds::nothing, ""},
        {"file as a folder", [](const fs::path&) {}, PathHolds::nothing, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::path path = root / c.name;
        if (std::string(c.name) == "file as a folder")
            path = root / "file" / "inside";
        c.make(path);
        EXPECT_EQ(WhatPathHolds(path), c.holds);
        EXPECT_EQ(NotARegularFileReason(path.string()), c.reason);
    }
    EXPECT_EQ(NotARegularFileReason("/dev/null"), "it is not a regular file");
    fs::remove_all(root);
}

} // namespace
