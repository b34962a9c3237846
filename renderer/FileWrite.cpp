#include "FileWrite.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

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
} // namespace

std::string WriteWholeFile(const std::string& path, std::span<const char> bytes)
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
        std::FILE* file = std::fopen(target.string().c_str(), "wb");
        if (file == nullptr)
            return LastReason(errno);
        return WriteAndClose(file, bytes);
    }

    const fs::path temporary = TemporaryBeside(target);
    errno = 0;
    // "x": a file of that name that appeared meanwhile is not taken over.
    std::FILE* file = std::fopen(temporary.string().c_str(), "wbx");
    if (file == nullptr)
        return LastReason(errno);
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

} // namespace Zetorvin
