#pragma once

// Writing a whole file so that a failure is seen and nothing half-written stays behind.

#include <span>
#include <string>

namespace Zetorvin
{

// Writes `bytes` as the whole content of the file at `path`. A regular file (or a path where
// nothing is yet) is written to a temporary file beside it, every write and the close checked,
// and then renamed over it, so the file is either the old one or the complete new one; a link
// is followed to the file it names. Anything else that is there (a device such as /dev/full, a
// pipe) is written in place, every write and the close checked. Returns an empty text on
// success, otherwise the reason (the temporary file is then gone).
std::string WriteWholeFile(const std::string& path, std::span<const char> bytes);

} // namespace Zetorvin
