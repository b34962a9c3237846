// Whole-file writes: the temporary file beside the target is only ever created new, a replaced
// file keeps its permission bits, and a file is moved to a new name only where nothing is.
#include "FileWrite.hpp"
#include "TestFiles.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using namespace Zetorvin;
namespace fs = std::filesystem;
using ZetorvinTest::ReadFileText;
using ZetorvinTest::WriteFileText;

std::string Write(const fs::path& path, std::string_view text)
{
    return WriteWholeFile(path.string(), std::span<const char>(text.data(), text.size()));
}

struct Folder
{
    explicit Folder(const std::string& label)
        : path(fs::temp_directory_path() / ("zetorvin-" + label + "-" + std::to_string(getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    size_t Entries() const
    {
        size_t entries = 0;
        for ([[maybe_unused]] const fs::directory_entry& entry : fs::directory_iterator(path))
            ++entries;
        return entries;
    }
    fs::path path;
};

// "0600" rather than a decimal number in a failure.
std::string Octal(fs::perms permissions)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(permissions & fs::perms::mask));
    return text;
}

fs::path TakenName(const fs::path& target)
{
    return fs::path(target).concat(".taken");
}

// A file that is already at the temporary's name (another writer's, or one left by a crash) is
// never opened: the write fails, and both that file and the target keep their content.
TEST(FileWrite, TheTemporaryIsCreatedNewAndAFileAtItsNameIsNeverWritten)
{
    const Folder folder("file-write-exclusive");
    const fs::path target = folder.path / "settings.ini";
    WriteFileText(target, "the old settings");
    WriteFileText(TakenName(target), "another writer's");
    const std::string_view text = "the new settings";
    EXPECT_EQ(WriteWholeFile(target.string(), std::span<const char>(text.data(), text.size()), TakenName),
              "File exists");
    EXPECT_EQ(ReadFileText(TakenName(target)), "another writer's");
    EXPECT_EQ(ReadFileText(target), "the old settings");

    // Once the name is free the same write goes through and leaves nothing beside the target.
    fs::remove(TakenName(target));
    EXPECT_EQ(WriteWholeFile(target.string(), std::span<const char>(text.data(), text.size()), TakenName),
              "");
    EXPECT_EQ(ReadFileText(target), "the new settings");
    EXPECT_EQ(folder.Entries(), 1u);
}

// A replaced file keeps its permission bits whatever the umask (a private file stays private); a
// new one gets those of any new file, 0666 less the umask.
TEST(FileWrite, AReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask)
{
#ifdef _WIN32
    GTEST_SKIP() << "a file's only permission on Windows is its read-only flag";
#else
    const Folder folder("file-write-permissions");
    struct Case
    {
        const char* name;
        int existing; // the target's bits before; -1: no file there
        mode_t umask;
        fs::perms after;
        bool throughALink = false; // written through a symbolic link to the file
    };
    const Case cases[] = {
        {"private file", 0600, 022, fs::perms(0600)},
        {"group-readable file under a strict umask", 0640, 077, fs::perms(0640)},
        {"executable file", 0755, 022, fs::perms(0755)},
        {"read-only file", 0400, 022, fs::perms(0400)},
        {"private file through a link", 0600, 022, fs::perms(0600), true},
        {"new file", -1, 022, fs::perms(0644)},
        {"new file under a strict umask", -1, 077, fs::perms(0600)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path file = folder.path / (std::string(c.name) + ".ini");
        fs::path target = file;
        if (c.existing >= 0)
        {
            WriteFileText(file, "old");
            ASSERT_EQ(chmod(file.c_str(), mode_t(c.existing)), 0);
        }
        if (c.throughALink)
        {
            target = folder.path / (std::string(c.name) + ".link");
            fs::create_symlink(file, target);
        }
        const mode_t before = umask(c.umask);
        const std::string reason = Write(target, "new");
        umask(before);
        EXPECT_EQ(reason, "");
        EXPECT_EQ(ReadFileText(file), "new");
        EXPECT_EQ(Octal(fs::status(file).permissions()), Octal(c.after));
        EXPECT_EQ(fs::is_symlink(target), c.throughALink);
    }
#endif
}

TEST(FileWrite, AFileIsMovedOnlyToANameWhereNothingIs)
{
    const Folder folder("file-move");
    const fs::path from = folder.path / "imgui.ini";
    const fs::path to = folder.path / "imgui.ini.oversize";
    WriteFileText(from, "large");
    WriteFileText(to, "kept before");
    std::string reason;
    EXPECT_EQ(MoveWithoutReplacing(from, to, reason), MoveOutcome::nameTaken);
    EXPECT_EQ(ReadFileText(from), "large");
    EXPECT_EQ(ReadFileText(to), "kept before");

    // A folder at the name is not replaced either.
    fs::remove(to);
    fs::create_directory(to);
    EXPECT_EQ(MoveWithoutReplacing(from, to, reason), MoveOutcome::nameTaken);
    EXPECT_TRUE(fs::is_directory(to));
    fs::remove(to);

    EXPECT_EQ(MoveWithoutReplacing(from, to, reason), MoveOutcome::moved);
    EXPECT_FALSE(fs::exists(from));
    EXPECT_EQ(ReadFileText(to), "large");

    EXPECT_EQ(MoveWithoutReplacing(from, folder.path / "other", reason), MoveOutcome::failed);
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_EQ(folder.Entries(), 1u);
}

} // namespace
