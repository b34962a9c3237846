#pragma once

// What a path holds, before it is opened for reading: a folder opens like a file on some systems
// and then reports a meaningless size, and a pipe or device blocks the read.

#include <filesystem>
#include <string>
#include <system_error>

namespace Zetorvin
{

// Why an existing path is no file to read: "it is a folder" or "it is not a regular file" (a
// pipe, a device, a socket); empty for a regular file and for a path that cannot be looked at or
// does not exist, whose open then fails in its own way.
inline std::string NotARegularFileReason(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_directory(status))
        return "it is a folder";
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return "it is not a regular file";
    return {};
}

} // namespace Zetorvin
