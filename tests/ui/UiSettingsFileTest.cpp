// The UI settings file as the scene reads and writes it: only a regular file within the size
// bound is handed to the UI library; a larger one is kept beside it under another name and the
// UI's own settings are saved as usual, anything else is set aside with one line and left as it
// is; settings over the bound are never written; a write that fails says so once.
#include "CerrCapture.hpp"
#include "FileSizeLimit.hpp"
#include "TestFiles.hpp"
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
using ZetorvinTest::ReadFileText;
using ZetorvinTest::WriteFileText;

using ZetorvinTest::CerrCapture;

std::string Warning(const fs::path& path, const std::string& what)
{
    return "ZETORVIN WARNING::UI settings file [" + path.string() + "] " + what + "\n";
}

const std::string kSettings = "[Window][ZeTorvin Controls]\nPos=60,60\nSize=300,400\nCollapsed=0\n\n";

TEST(UiSettingsFile, OnlyARegularFileWithinTheBoundIsReadALargerOneIsKeptAndAnythingElseIsLeftAsItIs)
{
    const ZetorvinTest::ScratchFolder folder("ui-settings-read");
    const std::string notRegular =
        "is not a regular file: it is set aside and the UI starts with its defaults";
    struct Case
    {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::optional<std::string> read; // what the library is handed
        std::string warning;             // empty: none; "%" stands for the kept file's name
        bool written;                    // a later save replaces it
    };
    const std::string largest(size_t(kMaxUiSettingsBytes), ';');
    const std::string tooLarge = largest + ";";
    const Case cases[] = {
        {"absent", [](const fs::path&) {}, std::nullopt, "", true},
        {"settings", [&](const fs::path& p) { WriteFileText(p, kSettings); }, kSettings, "", true},
        {"empty", [](const fs::path& p) { WriteFileText(p, ""); }, std::string(), "", true},
        {"at the bound", [&](const fs::path& p) { WriteFileText(p, largest); }, largest, "", true},
        {"past the bound", [&](const fs::path& p) { WriteFileText(p, tooLarge); }, std::nullopt,
         "is larger than 1 MiB: it is kept as [%] and the UI starts with its defaults", true},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, std::nullopt, notRegular, false},
        // A pipe with no writer would block an open for reading for ever.
        {"pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, std::nullopt, notRegular,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = folder.path / (std::string(c.name) + ".ini");
        const fs::path kept = path.string() + ".oversize";
        c.make(path);
        const fs::file_type before = fs::symlink_status(path).type();
        UiSettingsFile file(path.string());
        const CerrCapture err;
        EXPECT_EQ(file.Read(), c.read);
        file.Write("[Window][Saved]\n");
        std::string warning = c.warning;
        if (const size_t at = warning.find('%'); at != std::string::npos)
            warning.replace(at, 1, kept.string());
        EXPECT_EQ(err.Text(), warning.empty() ? "" : Warning(path, warning));
        if (c.written)
        {
            EXPECT_EQ(ReadFileText(path), "[Window][Saved]\n");
        }
        else
        {
            EXPECT_EQ(fs::symlink_status(path).type(), before);
        }
        // Only the file over the bound is kept, whole.
        EXPECT_EQ(fs::exists(kept), c.warning.find('%') != std::string::npos);
        if (fs::exists(kept))
        {
            EXPECT_TRUE(ReadFileText(kept) == tooLarge);
        }
    }
}

// A file over the bound is kept under the first name that is free, never over an earlier kept
// one; the UI's own settings then take its place, so the next start reads them and says nothing.
TEST(UiSettingsFile, AnOversizeFileIsKeptUnderAFreeNameAndTheNextStartReadsTheSavedSettings)
{
    const ZetorvinTest::ScratchFolder folder("ui-settings-kept");
    const fs::path path = folder.path / "imgui.ini";
    const std::string tooLarge(size_t(kMaxUiSettingsBytes) + 1, ';');
    EXPECT_EQ(KeptOversizeName(path.string(), 1), path.string() + ".oversize");
    EXPECT_EQ(KeptOversizeName(path.string(), 2), path.string() + ".oversize.2");
    WriteFileText(path.string() + ".oversize", "kept first");
    WriteFileText(path.string() + ".oversize.2", "kept second");
    WriteFileText(path, tooLarge);
    {
        UiSettingsFile file(path.string());
        const CerrCapture err;
        EXPECT_EQ(file.Read(), std::nullopt);
        file.Write(kSettings);
        EXPECT_EQ(err.Text(), Warning(path, "is larger than 1 MiB: it is kept as [" + path.string() +
                                                ".oversize.3] and the UI starts with its defaults"));
    }
    EXPECT_EQ(ReadFileText(path.string() + ".oversize"), "kept first");
    EXPECT_EQ(ReadFileText(path.string() + ".oversize.2"), "kept second");
    EXPECT_TRUE(ReadFileText(path.string() + ".oversize.3") == tooLarge);
    {
        UiSettingsFile file(path.string());
        const CerrCapture err;
        EXPECT_EQ(file.Read(), kSettings);
        EXPECT_EQ(err.Text(), "");
    }

    // With every kept name taken the file stays where it is, and is not written over either.
    for (unsigned number = 4; number <= kMaxKeptOversizeFiles; ++number)
        WriteFileText(KeptOversizeName(path.string(), number), "kept");
    WriteFileText(path, tooLarge);
    UiSettingsFile file(path.string());
    const CerrCapture err;
    EXPECT_EQ(file.Read(), std::nullopt);
    file.Write(kSettings);
    EXPECT_EQ(err.Text(), Warning(path, "is larger than 1 MiB and cannot be kept aside ([" + path.string() +
                                            ".oversize] to [" + path.string() +
                                            ".oversize.100] are all there): it is left as it is and the "
                                            "UI starts with its defaults, without saving them"));
    EXPECT_TRUE(ReadFileText(path) == tooLarge);
    EXPECT_EQ(ReadFileText(path.string() + ".oversize.100"), "kept");
}

// A file that cannot be moved (here its kept name is longer than a file name may be) stays
// where it is, and the UI does not write over it.
TEST(UiSettingsFile, AnOversizeFileThatCannotBeKeptIsLeftAsItIs)
{
    const ZetorvinTest::ScratchFolder folder("ui-settings-unkept");
    const fs::path path = folder.path / (std::string(245, 'a') + ".ini");
    const std::string tooLarge(size_t(kMaxUiSettingsBytes) + 1, ';');
    WriteFileText(path, tooLarge);
    UiSettingsFile file(path.string());
    const CerrCapture err;
    EXPECT_EQ(file.Read(), std::nullopt);
    file.Write(kSettings);
    EXPECT_EQ(err.Text(), Warning(path, "is larger than 1 MiB and cannot be kept aside ([" + path.string() +
                                            ".oversize]: File name too long): it is left as it is and the UI "
                                            "starts with its defaults, without saving them"));
    EXPECT_TRUE(ReadFileText(path) == tooLarge);
}

// The UI's settings can outgrow the bound (a file just under it, read and saved again with the
// panel's own entry): they are not written, since the next start would refuse them, and the file
// keeps the settings it had. Said once; settings within the bound are written again.
TEST(UiSettingsFile, SettingsOverTheBoundAreNotWrittenAndTheFileKeepsWhatItHad)
{
    const ZetorvinTest::ScratchFolder folder("ui-settings-large");
    const fs::path path = folder.path / "imgui.ini";
    WriteFileText(path, kSettings);
    UiSettingsFile file(path.string());
    const CerrCapture err;
    EXPECT_EQ(file.Read(), kSettings);
    const std::string tooLarge(size_t(kMaxUiSettingsBytes) + 101, ';');
    for (int save = 0; save < 3; ++save)
        file.Write(tooLarge);
    EXPECT_EQ(err.Text(), Warning(path, "is not written: the UI settings are 1048677 bytes, more than the "
                                        "1 MiB a settings file may hold, and are not saved"));
    EXPECT_EQ(ReadFileText(path), kSettings);
    const std::string largest(size_t(kMaxUiSettingsBytes), ';');
    file.Write(largest);
    EXPECT_TRUE(ReadFileText(path) == largest);
}

// A read that fails (an I/O error: /proc/self/mem is a regular file whose first page is never
// mapped) is said once, and the UI starts without the file and does not write over it.
TEST(UiSettingsFile, AFileWhoseReadFailsIsSetAsideWithOneLine)
{
    const fs::path path = "/proc/self/mem";
    ASSERT_TRUE(fs::is_regular_file(path));
    UiSettingsFile file(path.string());
    const CerrCapture err;
    EXPECT_EQ(file.Read(), std::nullopt);
    file.Write(kSettings);
    EXPECT_EQ(err.Text(),
              Warning(path, "cannot be read: it is set aside and the UI starts with its defaults"));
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
            WriteFileText(c.path, kSettings);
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
            EXPECT_EQ(ReadFileText(c.path), kSettings);
            size_t entries = 0;
            for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(folder.path))
                ++entries;
            EXPECT_EQ(entries, 1u) << "a file was left behind";
        }
    }
}

} // namespace
