#include "objreader/LineReader.hpp"

#include <algorithm>
#include <cstring>

namespace objreader
{

namespace
{
constexpr std::size_t blockSize = std::size_t{1} << 20;
}

LineReader::LineReader(std::istream& in) : in(in)
{
    std::istream::sentry guard(in, true);
    atEnd = !guard;
}

void LineReader::Refill()
{
    // Keep the unfinished line at the front, make room for one more block (and the NUL).
    if (begin > 0)
    {
        std::memmove(buffer.data(), buffer.data() + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    // Grow geometrically so that one very long line costs linear time.
    if (buffer.size() < end + blockSize + 1)
        buffer.resize(std::max(end + blockSize + 1, 2 * buffer.size()));
    const std::size_t room = buffer.size() - end - 1;
    const std::streamsize got = in.rdbuf()->sgetn(buffer.data() + end, static_cast<std::streamsize>(room));
    if (got <= 0)
    {
        atEnd = true;
        in.setstate(std::ios::eofbit);
        return;
    }
    end += static_cast<std::size_t>(got);
    if (skipLineFeed)
    {
        skipLineFeed = false;
        if (buffer[begin] == '\n')
            ++begin;
    }
}

bool LineReader::Next(char*& line, std::size_t& length)
{
    for (;;)
    {
        char* const start = buffer.data() + begin;
        const std::size_t available = end - begin;
        if (scanned < available)
        {
            char* const from = start + scanned;
            const std::size_t rest = available - scanned;
            char* lf = static_cast<char*>(std::memchr(from, '\n', rest));
            // A CR can only end the line before the next LF, so the search for it stays short.
            char* cr =
                static_cast<char*>(std::memchr(from, '\r', lf ? static_cast<std::size_t>(lf - from) : rest));
            char* const stop = cr ? cr : lf;
            if (stop)
            {
                const bool isCR = stop == cr;
                *stop = '\0';
                line = start;
                length = static_cast<std::size_t>(stop - start);
                begin += length + 1;
                scanned = 0;
                if (isCR)
                {
                    if (begin < end)
                    {
                        if (buffer[begin] == '\n')
                            ++begin;
                    }
                    else if (!atEnd)
                    {
                        skipLineFeed = true;
                    }
                }
                return true;
            }
            scanned = available;
        }
        if (atEnd)
        {
            if (begin >= end)
                return false;
            // The last line has no ending; Refill always leaves room for the NUL.
            buffer[end] = '\0';
            line = buffer.data() + begin;
            length = end - begin;
            begin = end;
            scanned = 0;
            return true;
        }
        Refill();
    }
}

} // namespace objreader
