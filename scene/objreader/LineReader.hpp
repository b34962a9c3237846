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
    void Refill();

    std::istream& in;
    std::unique_ptr<char[]> buffer; // not value-initialised: only the bytes read are touched
    std::size_t capacity = 0;
    std::size_t begin = 0;   // first byte not yet handed out
    std::size_t end = 0;     // one past the last byte read
    std::size_t scanned = 0; // bytes from begin already known to hold no line ending
    static constexpr std::size_t noCR = static_cast<std::size_t>(-1);
    std::size_t crAt = noCR; // index of the first CR at or after the scan position, or noCR
    bool crKnown = false;    // crAt is valid for the bytes read so far
    bool atEnd = false;
    bool skipLineFeed = false; // a CR ended the previous block: a LF at the start belongs to it
};

} // namespace objreader
