#pragma once

#include <string>
#include <string_view>

namespace Zetorvin
{

// A failure's message as the one line that main writes to standard error: every run of line
// breaks inside it becomes one space and those at its end are dropped. The model reader's
// messages, for one, are lines of their own, each ending in a line feed.
std::string FailureLine(std::string_view message);

} // namespace Zetorvin
