#pragma once

// What a path holds, before it is opened for reading: a folder opens like a file on some systems
// and then reports a meaningless size, and a pipe or device blocks the read. Every reader of the
// engine's files (images, shaders, models and material files, the UI font and settings) asks
// here, so one rule says what may be opened.

#include <filesystem>
#include <string>
#include <system_error>

namespace Zetorvin
{

// What is at a path, a link followed to what it names.
enum class PathHolds
{
    regularFile,
    folder,
    otherFile, // a pipe, a device, a socket
    nothing,   // nothing there, or the path cannot be looked at: its open then fails in its own way
};

inline PathHolds WhatPathHolds(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::is_regular_file(status))
        return PathHolds::regularFile;
    if (std::filesystem::is_directory(status))
        return PathHolds::folder;
    if (std::filesystem::exists(status))
        return PathHolds::otherFile;
    return PathHolds::nothing;
}

// Why an existing path is no file to read: "it is a folder" or "it is not a regular file" (a
// pipe, a device, a socket); empty for a regular file and for a path that cannot be looked at or
// does not exist, whose open then fails in its own way.
inline std::string NotARegularFileReason(const std::filesystem::path& path)
{
    switch (WhatPathHolds(path))
    {
    case PathHolds::folder:
        return "it is a folder";
    case PathHolds::otherFile:
        return "it is not a regular file";
    case PathHolds::regularFile:
    case PathHolds::nothing:
        break;
    }
    return {};
}

} // namespace Zetorvin
