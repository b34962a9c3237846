#pragma once

// Hands out the lines of a stream the way safeGetline cuts them (endings LF, CR or CR LF, a last
// line without an ending returned whole), but reads the stream in large blocks and terminates
// each line in place with a NUL instead of copying it character by character.

#include <cstddef>
#include <istream>
#include <memory>

namespace objreader
{

class LineReader
{
public:
    explicit LineReader(std::istream& in);

    // The next line, NUL-terminated, without its ending; length counts every byte of the line
    // (NUL bytes inside it included). The line stays valid until the next call. False at the end.
    // At least 'padding' readable bytes follow the line's terminating NUL, so that scanners may
    // load words at any position of the line (the OBJ corner scan reads 32 bytes at a time).
    bool Next(char*& line, std::size_t& length);

    static constexpr std::size_t padding = 32;

private:
    // Where the next LF or CR of the bytes read lies. Each search result is remembered until the
    // lines pass it, so every byte of a block is searched at most once for each of the two
    // characters, whichever ending the file uses: reading stays linear in the file size.
    struct Sighting
    {
        bool known = false; // 'at' is valid for the bytes read so far
        std::size_t at = 0; // index of the first such character at or after the search start, or 'end'
    };
    std::size_t Find(Sighting& sighting, char c, std::size_t from);
    void Refill();

    std::istream& in;
    std::unique_ptr<char[]> buffer; // not value-initialised: only the bytes read are touched
    std::size_t capacity = 0;
    std::size_t begin = 0;   // first byte not yet handed out
    std::size_t end = 0;     // one past the last byte read
    std::size_t scanned = 0; // bytes from begin already known to hold no line ending
    Sighting lineFeed;
    Sighting carriageReturn;
    bool atEnd = false;
    bool skipLineFeed = false; // a CR ended the previous block: a LF at the start belongs to it
};

} // namespace objreader
