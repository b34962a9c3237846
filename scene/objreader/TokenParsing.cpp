#include "objreader/TokenParsing.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace objreader
{

namespace
{

// The get area of a stream buffer, which std::streambuf keeps to its derived classes: reading a
// line from it in runs, instead of one character per call, is what makes the readers' line
// reading cheap. Naming the members through a derived class gives pointers to the base's members.
struct GetArea : std::streambuf
{
    static const char* Next(std::streambuf& buffer) { return (buffer.*&GetArea::gptr)(); }
    static const char* End(std::streambuf& buffer) { return (buffer.*&GetArea::egptr)(); }
    static void Skip(std::streambuf& buffer, std::size_t count)
    {
        (buffer.*&GetArea::gbump)(static_cast<int>(count));
    }
};

constexpr std::uint64_t ones = 0x0101010101010101ull;

// One flag (the top bit of its byte) for each LF or CR among the eight bytes of the word; the
// lowest flag is exact (a borrow only runs upwards, behind a true match).
inline std::uint64_t lineEndFlags(std::uint64_t word)
{
    const std::uint64_t lf = word ^ (ones * '\n');
    const std::uint64_t cr = word ^ (ones * '\r');
    return (((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & (ones * 0x80);
}

// Appends the characters of [p, end) up to the first LF or CR to the line; returns where the
// copy stopped (that character, or end). For a LineBuffer the bytes are copied eight at a time
// while they are searched: a word may run past the ending, into the room that the padding keeps.
const char* appendRun(std::string& line, const char* p, const char* end)
{
    const char* stop = p;
    for (; end - stop >= 8; stop += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, stop, sizeof(word));
        if (const std::uint64_t found = lineEndFlags(word); found != 0)
        {
            stop += std::countr_zero(found) / 8;
            line.append(p, static_cast<std::size_t>(stop - p));
            return stop;
        }
    }
    while (stop < end && *stop != '\n' && *stop != '\r')
        ++stop;
    line.append(p, static_cast<std::size_t>(stop - p));
    return stop;
}

#if defined(__SSE2__) || defined(_M_X64)
constexpr bool chunked = true;
// Copies [p, end) to o in chunks of sixteen bytes until a chunk holds a LF or CR; then p (and o)
// stand on that character and true is returned. False, with p and o on the first byte left for a
// shorter scan, when no whole chunk holds one. The chunks may copy bytes behind the ending. Two
// chunks are taken per step, so that the step count of a common line (up to 32 bytes) does not
// vary from line to line, which would cost a mispredicted branch on most lines.
inline bool copyChunksToEnding(const char*& p, char*& o, const char* end)
{
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const auto endings = [&](__m128i bytes)
    {
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
    };
    for (; end - p >= 32; p += 32, o += 32)
    {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), high);
        if (const unsigned found = endings(low) | (endings(high) << 16); found != 0)
        {
            const int n = std::countr_zero(found);
            p += n;
            o += n;
            return true;
        }
    }
    if (end - p >= 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), bytes);
        if (const unsigned found = endings(bytes); found != 0)
        {
            const int n = std::countr_zero(found);
            p += n;
            o += n;
            return true;
        }
        p += 16;
        o += 16;
    }
    return false;
}
#else
constexpr bool chunked = false;
inline bool copyChunksToEnding(const char*&, char*&, const char*)
{
    return false;
}
#endif

const char* appendRun(LineBuffer& line, const char* p, const char* end)
{
    char* const out = line.Extend(static_cast<std::size_t>(end - p));
    char* o = out;
    if (copyChunksToEnding(p, o, end))
    {
        line.Commit(static_cast<std::size_t>(o - out));
        return p;
    }
    for (; end - p >= 8; p += 8, o += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof(word));
        std::memcpy(o, &word, sizeof(word));
        if (const std::uint64_t found = lineEndFlags(word); found != 0)
        {
            const std::size_t n = static_cast<std::size_t>(std::countr_zero(found) / 8);
            line.Commit(static_cast<std::size_t>(o - out) + n);
            return p + n;
        }
    }
    while (p < end && *p != '\n' && *p != '\r')
        *o++ = *p++;
    line.Commit(static_cast<std::size_t>(o - out));
    return p;
}

// A run is at most 'maxRun' bytes: a skip fits the buffer's int, and a LineBuffer never makes room
// for more than that at once.
constexpr std::size_t maxRun = std::size_t{1} << 16;

// The ending rule: a LF, a CR, or a CR followed by a LF ends a line, and is consumed with it. For
// an ending at 'stop' in the get area [.., end): the bytes the ending takes, or 0 when a CR is the
// area's last byte, so that the next byte (still to be read) decides.
inline std::size_t endingLength(const char* stop, const char* end)
{
    if (*stop == '\n')
        return 1;
    return stop + 1 < end ? 1 + static_cast<std::size_t>(stop[1] == '\n') : 0;
}

// The one rule by which both forms of safeGetline cut lines. Runs of the line are taken from the
// stream buffer's get area; a buffer without one (or between refills) is read one character at
// a time, by the same rule.
// Not inlined into the LineBuffer form, whose common line (cutCommonLine) then costs no call.
template <class Text> [[gnu::noinline]] std::istream& cutLine(std::istream& is, Text& line)
{
    using Traits = std::streambuf::traits_type;
    line.clear();
    // The input guard without skipping white space, written out: a stream that is not good is
    // marked failed and gives nothing; a tied stream is flushed first.
    if (!is.good())
    {
        is.setstate(std::ios::failbit);
        return is;
    }
    if (std::ostream* tied = is.tie())
        tied->flush();
    std::streambuf& buffer = *is.rdbuf();
    for (;;)
    {
        const char* next = GetArea::Next(buffer);
        const char* end = GetArea::End(buffer);
        if (next == end)
        {
            const int c = buffer.sbumpc();
            if (c == Traits::eof())
            {
                if (line.empty())
                    is.setstate(std::ios::eofbit);
                return is;
            }
            if (c == '\n')
                return is;
            if (c == '\r')
            {
                if (buffer.sgetc() == '\n')
                    buffer.sbumpc();
                return is;
            }
            line.push_back(static_cast<char>(c));
            continue;
        }
        const char* runEnd = next + std::min(static_cast<std::size_t>(end - next), maxRun);
        const char* stop = appendRun(line, next, runEnd);
        if (stop == runEnd)
        {
            GetArea::Skip(buffer, static_cast<std::size_t>(stop - next));
            continue;
        }
        if (const std::size_t ending = endingLength(stop, end); ending != 0)
        {
            GetArea::Skip(buffer, static_cast<std::size_t>(stop - next) + ending);
            return is;
        }
        GetArea::Skip(buffer, static_cast<std::size_t>(stop - next) + 1);
        if (buffer.sgetc() == '\n')
            buffer.sbumpc();
        return is;
    }
}

// cutLine for the common line of a LineBuffer, kept free of calls so that it costs the reader
// little per line: the stream is good and untied, the buffer has room, and a chunk of the get area
// holds the ending, whose length the get area decides. The line is then the one cutLine would
// give; otherwise nothing is changed and false returned.
inline bool cutCommonLine(std::istream& is, LineBuffer& line)
{
    if (!chunked || is.rdstate() != std::ios::goodbit || is.tie() != nullptr)
        return false;
    std::streambuf& buffer = *is.rdbuf();
    const char* const next = GetArea::Next(buffer);
    const char* const end = GetArea::End(buffer);
    const char* const runEnd = next + std::min(static_cast<std::size_t>(end - next), maxRun);
    char* const out = line.Room(static_cast<std::size_t>(runEnd - next));
    if (out == nullptr)
        return false;
    const char* stop = next;
    char* o = out;
    if (!copyChunksToEnding(stop, o, runEnd))
        return false;
    const std::size_t ending = endingLength(stop, end);
    if (ending == 0)
        return false;
    line.SetLength(static_cast<std::size_t>(o - out));
    GetArea::Skip(buffer, static_cast<std::size_t>(stop - next) + ending);
    return true;
}

} // namespace

std::istream& safeGetline(std::istream& is, std::string& line)
{
    return cutLine(is, line);
}

std::istream& safeGetline(std::istream& is, LineBuffer& line)
{
    if (!cutCommonLine(is, line))
        cutLine(is, line);
    line.Terminate();
    return is;
}

std::string parseString(const char*& token)
{
    skipBlanks(token);
    const char* end = findTokenEnd(token);
    std::string result(token, end);
    token = end;
    return result;
}

void SplitString(const std::string& s, char delim, char escape, std::vector<std::string>& elems)
{
    std::string piece;
    bool escaping = false;
    for (const char c : s)
    {
        if (escaping)
        {
            escaping = false;
            piece += c;
        }
        else if (c == escape)
        {
            escaping = true;
        }
        else if (c == delim)
        {
            if (!piece.empty())
                elems.push_back(piece);
            piece.clear();
        }
        else
        {
            piece += c;
        }
    }
    if (!piece.empty())
        elems.push_back(piece);
}

std::string toString(std::uint64_t n)
{
    return std::to_string(n);
}

} // namespace objreader
