#include "FileWrite.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Zetorvin
{

namespace
{
namespace fs = std::filesystem;

struct CloseFile
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The reason of the last failed C library call, from errno (which the C library of every
// platform we build on sets for these calls).
std::string LastReason(int error)
{
    return error != 0 ? std::generic_category().message(error) : "the write failed";
}

// Writes every byte and closes the file; the reason of the first failure, or an empty text.
std::string WriteAndClose(std::FILE* opened, std::span<const char> bytes)
{
    std::unique_ptr<std::FILE, CloseFile> file(opened);
    errno = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return LastReason(errno);
    // Buffered bytes reach the file system here: a full disk shows up at the flush or the close.
    if (std::fflush(file.get()) != 0)
        return LastReason(errno);
    if (std::fclose(file.release()) != 0)
        return LastReason(errno);
    return {};
}

// A name beside `target` that no other writer in this or another process picks at the same
// moment (the clock's count and a count of this process's calls).
fs::path TemporaryBeside(const fs::path& target)
{
    static std::atomic<unsigned> calls{0};
    const auto now =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, ".%llx-%x.tmp", now, calls++);
    return fs::path(target).concat(suffix);
}

// The paths are handed to the system as they are (wide on Windows, so that names outside the
// code page open too). On failure errno holds the reason.
std::FILE* OpenInPlace(const fs::path& path)
{
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

// Creates a new file at `path` for writing, and fails (EEXIST) when anything is there: a file of
// that name is never taken over, on every C runtime (Windows' older one knows no "x" mode). On
// POSIX the file gets `permissions` exactly, the process's umask notwithstanding, or when none
// are given those of any new file (0666 less the umask).
std::FILE* CreateExclusively(const fs::path& path, std::optional<fs::perms> permissions)
{
#ifdef _WIN32
    (void)permissions; // a file's only permission there is its read-only flag
    const int fd = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr)
    {
        const int error = errno;
        _close(fd);
        _wremove(path.c_str());
        errno = error;
    }
    return file;
#else
    // Never wider than the bits asked for, even for the moment before they are set exactly.
    const mode_t mode = permissions ? static_cast<mode_t>(*permissions & fs::perms::all) : 0666;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return nullptr;
    std::FILE* file = nullptr;
    if (!permissions || fchmod(fd, mode) == 0)
        file = fdopen(fd, "wb");
    if (file == nullptr)
    {
        const int error = errno;
        close(fd);
        unlink(path.c_str());
        errno = error;
    }
    return file;
#endif
}
} // namespace

std::string WriteWholeFile(const std::string& path, std::span<const char> bytes)
{
    return WriteWholeFile(path, bytes, TemporaryBeside);
}

std::string WriteWholeFile(const std::string& path, std::span<const char> bytes,
                           TemporaryNameFor temporaryName)
{
    std::error_code error;
    fs::path target = path;
    if (fs::is_symlink(target, error))
    {
        const fs::path resolved = fs::canonical(target, error);
        if (!error)
            target = resolved;
    }
    const fs::file_status status = fs::status(target, error);
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
    {
        errno = 0;
        std::FILE* file = OpenInPlace(target);
        if (file == nullptr)
            return LastReason(errno);
        return WriteAndClose(file, bytes);
    }

    std::optional<fs::perms> permissions;
    if (fs::is_regular_file(status))
        permissions = status.permissions();
    const fs::path temporary = temporaryName(target);
    errno = 0;
    std::FILE* file = CreateExclusively(temporary, permissions);
    if (file == nullptr)
        return LastReason(errno); // whatever is at that name is not ours: it stays
    std::string reason = WriteAndClose(file, bytes);
    if (reason.empty())
    {
        fs::rename(temporary, target, error);
        if (error)
            reason = error.message();
    }
    if (!reason.empty())
        fs::remove(temporary, error);
    return reason;
}

MoveOutcome MoveWithoutReplacing(const fs::path& from, const fs::path& to, std::string& reason)
{
    std::error_code error;
#ifdef _WIN32
    // Windows' rename never replaces a file that is there.
    if (_wrename(from.c_str(), to.c_str()) == 0)
        return MoveOutcome::moved;
    const int failure = errno;
    if (fs::exists(fs::symlink_status(to, error)))
        return MoveOutcome::nameTaken;
    reason = LastReason(failure);
    return MoveOutcome::failed;
#else
    // A second name made by link() fails if anything is there, at the same moment too; the old
    // name then goes.
    if (link(from.c_str(), to.c_str()) == 0)
    {
        if (unlink(from.c_str()) == 0)
            return MoveOutcome::moved;
        reason = LastReason(errno);
        unlink(to.c_str());
        return MoveOutcome::failed;
    }
    const int failure = errno;
    if (failure == EEXIST)
        return MoveOutcome::nameTaken;
    // A file system without links (FAT): look, then rename.
    if (failure != EPERM && failure != ENOTSUP && failure != EOPNOTSUPP && failure != EMLINK)
    {
        reason = LastReason(failure);
        return MoveOutcome::failed;
    }
    if (fs::exists(fs::symlink_status(to, error)))
        return MoveOutcome::nameTaken;
    fs::rename(from, to, error);
    if (!error)
        return MoveOutcome::moved;
    reason = error.message();
    return MoveOutcome::failed;
#endif
}

} // namespace Zetorvin
