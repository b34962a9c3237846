#pragma once

// Writing a whole file so that a failure is seen and nothing half-written stays behind.

#include <filesystem>
#include <span>
#include <string>

namespace Zetorvin
{

// Writes `bytes` as the whole content of the file at `path`. A regular file (or a path where
// nothing is yet) is written to a temporary file beside it, every write and the close checked,
// and then renamed over it, so the file is either the old one or the complete new one; a link
// is followed to the file it names. A replaced file keeps its permission bits; a new one gets
// those any file the program creates gets. Anything else that is there (a device such as
// /dev/full, a pipe) is written in place, every write and the close checked. Returns an empty
// text on success, otherwise the reason (the temporary file is then gone).
std::string WriteWholeFile(const std::string& path, std::span<const char> bytes);

// The name of the temporary file beside `target`, which is only ever created new: a file of that
// name that is already there is never written (the write then fails).
using TemporaryNameFor = std::filesystem::path (*)(const std::filesystem::path& target);
// WriteWholeFile with the temporary's name chosen by `temporaryName` (tests); the other one picks
// a name that no other writer picks at the same moment.
std::string WriteWholeFile(const std::string& path, std::span<const char> bytes,
                           TemporaryNameFor temporaryName);

// How MoveWithoutReplacing went.
enum class MoveOutcome
{
    moved,
    nameTaken, // something is at the new name: nothing was moved
    failed,
};

// Gives the file at `from` the name `to`, unless anything is there already, which is never
// replaced (also when it appears at the same moment, where the file system can tell). On
// failure, `reason` says why.
MoveOutcome MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::string& reason);

} // namespace Zetorvin
