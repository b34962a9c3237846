/*
 * Reads the process's resident size from the status text, joins it with the live object counts and
 * appends the result as one line. A missing size is carried as an empty optional and written as
 * -1, so it does not stop the log. A failed write does throw.
 */
#include "MemoryLog.hpp"

#include "LiveObjects.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Zetorvin
{

std::optional<uint64_t> ParseVmRssKb(std::string_view status)
{
    constexpr std::string_view key = "VmRSS:";
    size_t at = 0;
    while (at < status.size())
    {
        size_t end = status.find('\n', at);
        // A last line without a line feed still counts; at then passes the end and the loop stops.
        if (end == std::string_view::npos)
            end = status.size();
        const std::string_view line = status.substr(at, end - at);
        if (line.substr(0, key.size()) == key)
        {
            uint64_t value = 0;
            bool digits = false;
            // Skips blanks before the number and stops at the first character after it, so "VmRSS:
            // 5120 kB" gives 5120.
            for (char c : line.substr(key.size()))
            {
                if (c >= '0' && c <= '9')
                {
                    value = value * 10 + uint64_t(c - '0');
                    digits = true;
                }
                else if (digits || (c != ' ' && c != '\t'))
                    break;
            }
            return digits ? std::optional<uint64_t>(value) : std::nullopt;
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::optional<uint64_t> ReadVmRssKb()
{
    std::ifstream in("/proc/self/status");
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return ParseVmRssKb(text.str());
}

std::string MemoryLogLine(uint64_t frame, std::optional<uint64_t> rssKb)
{
    std::ostringstream line;
    line << "frame " << frame << " rss_kb " << (rssKb ? int64_t(*rssKb) : int64_t(-1)) << " buffers "
         << LiveObjectCount(LiveKind::Buffer) << " textures " << LiveObjectCount(LiveKind::Texture)
         << " materials " << LiveObjectCount(LiveKind::Material);
    return line.str();
}

void AppendMemoryLog(const std::string& path, uint64_t frame)
{
    std::ofstream out(path, std::ios::app);
    out << MemoryLogLine(frame, ReadVmRssKb()) << '\n';
    // Buffered text may fail only when it reaches the file, so the flush has to come before the
    // check. A failed open is caught there too.
    out.flush();
    if (!out)
        throw std::runtime_error("ZETORVIN ERROR::Failed to write " + path);
}

} // namespace Zetorvin
