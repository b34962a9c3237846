/*
 * Holds a break back until another character follows, so "a\r\n\nb" becomes "a b" and trailing
 * breaks vanish.
 */
#include "FailureLine.hpp"

namespace Zetorvin
{

std::string FailureLine(std::string_view message)
{
    std::string line;
    line.reserve(message.size());
    bool pendingBreak = false;
    for (const char c : message)
    {
        if (c == '\n' || c == '\r')
        {
            // Stays false at the start, which drops leading breaks.
            pendingBreak = !line.empty();
            continue;
        }
        if (pendingBreak)
            line += ' ';
        pendingBreak = false;
        line += c;
    }
    return line;
}

} // namespace Zetorvin
