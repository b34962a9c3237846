// The UI settings file as the scene reads and writes it: only a regular file within the size
// bound is handed to the UI library, anything else is set aside with one line and left as it
// is; a write that fails says so once.
#include "CerrCapture.hpp"
#include "FileSizeLimit.hpp"
#include "TestImages.hpp"

#include "UiSettingsFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace
{
using namespace Zetorvin;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

using ZetorvinTest::CerrCapture;

std::string Warning(const fs::path& path, const std::string& what)
{
    return "ZETORVIN WARNING::UI settings file [" + path.string() + "] " + what + "\n";
}

const std::string kSettings = "[Window][ZeTorvin Controls]\nPos=60,60\nSize=300,400\nCollapsed=0\n\n";

TEST(UiSettingsFile, OnlyARegularFileWithinTheBoundIsReadAndAnythingElseIsLeftAsItIs)
{
    const ZetorvinTest::ScratchFolder folder("ui-settings-read");
    const std::string notRegular =
        "is not a regular file: it is set aside and the UI starts with its defaults";
    const std::string tooLarge = "is larger than 1 MiB: it is set aside and the UI starts with its defaults";
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::optional<std::string> read; // what the library is handed
        std::string warning;             // empty: none
        bool written;                    // a later save replaces it
    };
    const std::string largest(size_t(kMaxUiSettingsBytes), ';');
    const Case cases[] = {
        {"absent", [](const fs::path&) {}, std::nullopt, "", true},
        {"settings", [&](const fs::path& p) { WriteText(p, kSettings); }, kSettings, "", true},
        {"empty", [](const fs::path& p) { WriteText(p, ""); }, std::string(), "", true},
        {"at the bound", [&](const fs::path& p) { WriteText(p, largest); }, largest, "", true},
        {"past the bound", [&](const fs::path& p) { WriteText(p, largest + ";"); }, std::nullopt, tooLarge,
         false},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, std::nullopt, notRegular, false},
        // A pipe with no writer would block an open for reading for ever.
        {"pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, std::nullopt, notRegular,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = folder.path / (std::string(c.name) + ".ini");
        c.make(path);
        const fs::file_type before = fs::symlink_status(path).type();
        UiSettingsFile file(path.string());
        const CerrCapture err;
        EXPECT_EQ(file.Read(), c.read);
        file.Write("[Window][Saved]\n");
        EXPECT_EQ(err.Text(), c.warning.empty() ? "" : Warning(path, c.warning));
        if (c.written)
        {
            EXPECT_EQ(ReadAll(path), "[Window][Saved]\n");
        }
        else
        {
            EXPECT_EQ(fs::symlink_status(path).type(), before);
            if (before == fs::file_type::regular)
            {
                EXPECT_EQ(fs::file_size(path), kMaxUiSettingsBytes + 1);
            }
        }
    }
}

// A save that fails (a full disk, a folder that is gone) is said once, whatever the number of
// saves after it; the file already there keeps its settings.
TEST(UiSettingsFile, AFailedWriteWarnsOnceNamingTheFileAndKeepsTheOldSettings)
{
    const ZetorvinTest::ScratchFolder folder("ui-settings-write");
    struct Case
    {
        const char* name;
        fs::path path;
        size_t fileLimit; // bytes a file may grow to; 0: no limit
        std::string reason;
    };
    const Case cases[] = {
        {"full disk", folder.path / "imgui.ini", 16, "File too large"},
        {"folder gone", folder.path / "gone" / "imgui.ini", 0, "No such file or directory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (fs::exists(c.path.parent_path()))
            WriteText(c.path, kSettings);
        UiSettingsFile file(c.path.string());
        const CerrCapture err;
        {
            std::optional<ZetorvinTest::FileSizeLimit> limit;
            if (c.fileLimit != 0)
                limit.emplace(c.fileLimit);
            for (int save = 0; save < 3; ++save)
                file.Write(kSettings + "[Window][Moved]\nPos=1,1\n");
        }
        EXPECT_EQ(err.Text(),
                  Warning(c.path, "cannot be written (" + c.reason + "): the UI settings are not saved"));
        if (fs::exists(c.path.parent_path()))
        {
            EXPECT_EQ(ReadAll(c.path), kSettings);
            size_t entries = 0;
            for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder.path))
                ++entries;
            EXPECT_EQ(entries, 1u) << "a file was left behind";
        }
    }
}

} // namespace
