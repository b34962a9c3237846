#pragma once

// Hands out the lines of a stream the way safeGetline cuts them (endings LF, CR or CR LF, a last
// line without an ending returned whole), but reads the stream in large blocks and terminates
// each line in place with a NUL instead of copying it character by character.

#include <cstddef>
#include <istream>
#include <vector>

namespace objreader
{

class LineReader
{
public:
    explicit LineReader(std::istream& in);

    // The next line, NUL-terminated, without its ending; length counts every byte of the line
    // (NUL bytes inside it included). The line stays valid until the next call. False at the end.
    bool Next(char*& line, std::size_t& length);

private:
    void Refill();

    std::istream& in;
    std::vector<char> buffer;
    std::size_t begin = 0;   // first byte not yet handed out
    std::size_t end = 0;     // one past the last byte read
    std::size_t scanned = 0; // bytes from begin already known to hold no line ending
    bool atEnd = false;
    bool skipLineFeed = false; // a CR ended the previous block: a LF at the start belongs to it
};

} // namespace objreader
