#include "objreader/LineReader.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace objreader
{

namespace
{
// Short streams get a small buffer; long ones read in blocks of up to 1 MiB.
constexpr std::size_t minBlock = std::size_t{64} << 10;
constexpr std::size_t maxBlock = std::size_t{1} << 20;
} // namespace

LineReader::LineReader(std::istream& in) : in(in)
{
    std::istream::sentry guard(in, true);
    atEnd = !guard;
}

void LineReader::Refill()
{
    // Keep the unfinished line at the front and make room for one more block (and the NUL);
    // grow geometrically so that one very long line costs linear time.
    const std::size_t kept = end - begin;
    const std::size_t block = std::clamp(capacity, minBlock, maxBlock);
    if (capacity < kept + block + 1 + padding)
    {
        const std::size_t grown = std::max(kept + block + 1 + padding, 2 * capacity);
        std::unique_ptr<char[]> larger(new char[grown]);
        if (kept > 0)
            std::memcpy(larger.get(), buffer.get() + begin, kept);
        buffer = std::move(larger);
        capacity = grown;
    }
    else if (begin > 0 && kept > 0)
    {
        std::memmove(buffer.get(), buffer.get() + begin, kept);
    }
    begin = 0;
    end = kept;
    // Indices moved, and the new bytes may hold either ending.
    lineFeed.known = false;
    carriageReturn.known = false;
    const std::size_t room = capacity - end - 1 - padding;
    const std::streamsize got = in.rdbuf()->sgetn(buffer.get() + end, static_cast<std::streamsize>(room));
    if (got > 0)
        end += static_cast<std::size_t>(got);
    // The NUL of a last line without ending and the padding behind it.
    std::memset(buffer.get() + end, 0, 1 + padding);
    if (got <= 0)
    {
        atEnd = true;
        in.setstate(std::ios::eofbit);
        return;
    }
    if (skipLineFeed)
    {
        skipLineFeed = false;
        if (buffer[begin] == '\n')
            ++begin;
    }
}

std::size_t LineReader::Find(Sighting& sighting, char c, std::size_t from)
{
    // A remembered sighting at or after 'from' still holds: the search that made it started at or
    // before 'from' and found nothing in between.
    if (!sighting.known || sighting.at < from)
    {
        const void* found = std::memchr(buffer.get() + from, c, end - from);
        sighting.at = found ? static_cast<std::size_t>(static_cast<const char*>(found) - buffer.get()) : end;
        sighting.known = true;
    }
    return sighting.at;
}

bool LineReader::Next(char*& line, std::size_t& length)
{
    for (;;)
    {
        const std::size_t from = begin + scanned;
        if (from < end)
        {
            const std::size_t lf = Find(lineFeed, '\n', from);
            const std::size_t cr = Find(carriageReturn, '\r', from);
            const std::size_t stop = std::min(lf, cr);
            if (stop < end)
            {
                buffer[stop] = '\0';
                line = buffer.get() + begin;
                length = stop - begin;
                begin = stop + 1;
                scanned = 0;
                if (stop == cr)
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
            scanned = end - begin;
        }
        if (atEnd)
        {
            if (begin >= end)
                return false;
            // The last line has no ending; Refill left a NUL (and the padding) behind it.
            line = buffer.get() + begin;
            length = end - begin;
            begin = end;
            scanned = 0;
            return true;
        }
        Refill();
    }
}

} // namespace objreader
