#include "UiSettingsFile.hpp"

#include "FileChecks.hpp"
#include "FileWrite.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <utility>

namespace Zetorvin
{

namespace
{
namespace fs = std::filesystem;

void Warn(const std::string& path, const std::string& what)
{
    std::cerr << "ZETORVIN WARNING::UI settings file [" << path << "] " << what << '\n';
}
} // namespace

std::string KeptOversizeName(const std::string& path, unsigned number)
{
    return path + ".oversize" + (number > 1 ? "." + std::to_string(number) : std::string());
}

UiSettingsFile::UiSettingsFile(std::string settingsPath) : path(std::move(settingsPath)) {}

std::optional<std::string> UiSettingsFile::Read()
{
    if (path.empty())
        return std::nullopt;
    // Only a regular file is opened: a pipe would block the start until something writes to it.
    const PathHolds holds = WhatPathHolds(path);
    if (holds == PathHolds::folder || holds == PathHolds::otherFile)
    {
        setAside = true;
        Warn(path, "is not a regular file: it is set aside and the UI starts with its defaults");
        return std::nullopt;
    }
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
        return std::nullopt; // no settings saved yet
    if (!error && size > kMaxUiSettingsBytes)
    {
        KeepOversize();
        return std::nullopt;
    }
    std::ifstream in;
    std::string text;
    if (!error)
        in.open(path, std::ios::binary);
    // Read in blocks rather than through stream iterators, which let a read error (EIO) escape as
    // an exception: here it only marks the stream bad.
    char block[1 << 16];
    while (in.is_open() && in.good() && text.size() <= kMaxUiSettingsBytes)
    {
        in.read(block, sizeof block);
        text.append(block, static_cast<size_t>(in.gcount()));
    }
    if (!in.is_open() || in.bad())
    {
        // Not written over either: what it holds may yet be read another time.
        setAside = true;
        Warn(path, "cannot be read: it is set aside and the UI starts with its defaults");
        return std::nullopt;
    }
    if (text.size() > kMaxUiSettingsBytes) // it grew since its size was taken
    {
        KeepOversize();
        return std::nullopt;
    }
    return text;
}

void UiSettingsFile::KeepOversize()
{
    std::string kept;
    std::string reason;
    MoveOutcome outcome = MoveOutcome::nameTaken;
    for (unsigned number = 1; number <= kMaxKeptOversizeFiles && outcome == MoveOutcome::nameTaken; ++number)
    {
        kept = KeptOversizeName(path, number);
        outcome = MoveWithoutReplacing(path, kept, reason);
    }
    if (outcome == MoveOutcome::moved)
    {
        Warn(path, "is larger than 1 MiB: it is kept as [" + kept + "] and the UI starts with its defaults");
        return;
    }
    // Not written either: the file stays where the user may look for it.
    setAside = true;
    if (outcome == MoveOutcome::nameTaken)
        reason = "[" + KeptOversizeName(path, 1) + "] to [" + kept + "] are all there";
    else
        reason = "[" + kept + "]: " + reason;
    Warn(path, "is larger than 1 MiB and cannot be kept aside (" + reason +
                   "): it is left as it is and the UI starts with its defaults, without saving them");
}

void UiSettingsFile::Write(std::string_view settings)
{
    if (path.empty() || setAside)
        return;
    std::string failure;
    // The next start would refuse such a file: the one there (read at this start) is better kept.
    if (settings.size() > kMaxUiSettingsBytes)
        failure = "is not written: the UI settings are " + std::to_string(settings.size()) +
                  " bytes, more than the 1 MiB a settings file may hold, and are not saved";
    else if (const std::string reason = WriteWholeFile(path, settings); !reason.empty())
        failure = "cannot be written (" + reason + "): the UI settings are not saved";
    if (failure.empty() || writeFailed)
        return;
    writeFailed = true;
    Warn(path, failure);
}

} // namespace Zetorvin
