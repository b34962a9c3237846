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
    crKnown = false; // indices moved, and new bytes may hold a CR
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

bool LineReader::Next(char*& line, std::size_t& length)
{
    for (;;)
    {
        char* const start = buffer.get() + begin;
        const std::size_t available = end - begin;
        if (scanned < available)
        {
            char* const from = start + scanned;
            const std::size_t rest = available - scanned;
            char* lf = static_cast<char*>(std::memchr(from, '\n', rest));
            // The next CR is looked for once and remembered until the lines pass it, so that files
            // without CRs cost one search per block rather than one per line.
            const std::size_t fromIndex = begin + scanned;
            if (!crKnown || (crAt != noCR && crAt < fromIndex))
            {
                const void* found = std::memchr(from, '\r', rest);
                crAt =
                    found ? static_cast<std::size_t>(static_cast<const char*>(found) - buffer.get()) : noCR;
                crKnown = true;
            }
            char* cr = nullptr;
            if (crAt != noCR && (!lf || buffer.get() + crAt < lf))
                cr = buffer.get() + crAt;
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
