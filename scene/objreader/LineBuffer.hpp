#pragma once

// The text that safeGetline fills for the OBJ reader: the line's characters, a NUL, and then
// 'padding' zero bytes, so that the reader's scans may load eight bytes at a time anywhere on the
// line (the number scan of tryParseDouble and the corner scan take up to 18 bytes from where a
// token starts). Its storage is kept from line to line.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace objreader
{

class LineBuffer
{
public:
    static constexpr std::size_t padding = 32;

    LineBuffer()
    {
        Reserve(0);
        Terminate();
    }

    // What safeGetline fills the line with; Terminate ends it.
    void clear() { length = 0; }
    void append(const char* text, std::size_t count)
    {
        Reserve(length + count);
        std::memcpy(bytes.data() + length, text, count);
        length += count;
    }
    void push_back(char c) { append(&c, 1); }
    // Room for 'count' more characters (and the padding behind them) at the end of the line;
    // Commit then counts those actually written.
    char* Extend(std::size_t count)
    {
        Reserve(length + count);
        return bytes.data() + length;
    }
    void Commit(std::size_t count) { length += count; }
    // The storage for a whole new line of up to 'count' characters (and the padding behind them)
    // when the buffer already has it, else null; SetLength then gives the line's length.
    char* Room(std::size_t count) { return bytes.size() >= count + 1 + padding ? bytes.data() : nullptr; }
    void SetLength(std::size_t count) { length = count; }
    // Writes the NUL and the padding behind the line (the storage always has room for them: every
    // way of lengthening the line makes it first).
    void Terminate() { std::memset(bytes.data() + length, 0, 1 + padding); }

    bool empty() const { return length == 0; }
    // The line's length, NUL bytes inside it included.
    std::size_t size() const { return length; }
    const char* c_str() const { return bytes.data(); }
    // One past the padding: every byte from the line's start up to here is readable, and every
    // byte from the line's terminating NUL on is 0.
    const char* PaddedEnd() const { return bytes.data() + length + 1 + padding; }

private:
    void Reserve(std::size_t count)
    {
        if (bytes.size() < count + 1 + padding)
            bytes.resize(std::max(count + 1 + padding, 2 * bytes.size()));
    }

    std::vector<char> bytes;
    std::size_t length = 0;
};

} // namespace objreader
