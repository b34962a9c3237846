#pragma once

// Fonts with one table damaged while the table directory stays sound, made from a real font's
// bytes: the cases a font reader must survive (and the UI must not draw from).

#include <cstdint>
#include <string>

namespace ZetorvinTest
{

// Where a table lies in a TrueType or OpenType file (not a collection).
struct FontTable
{
    size_t offset = 0;
    size_t length = 0;
    bool found = false;
};

inline uint32_t FontRead(const std::string& font, size_t at, int bytes)
{
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | uint8_t(font.at(at + size_t(i)));
    return value;
}

inline void FontWrite(std::string& font, size_t at, int bytes, uint32_t value)
{
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        font.at(at + size_t(i)) = char(value & 0xFF);
}

inline FontTable FindFontTable(const std::string& font, const char (&tag)[5])
{
    const uint32_t tables = FontRead(font, 4, 2);
    for (uint32_t i = 0; i < tables; ++i)
    {
        const size_t record = 12 + 16 * size_t(i);
        if (font.compare(record, 4, tag, 4) == 0)
            return {FontRead(font, record + 8, 4), FontRead(font, record + 12, 4), true};
    }
    return {};
}

// Bytes [from, to) overwritten with a fixed run of pseudo-random bytes.
inline void ScrambleBytes(std::string& font, size_t from, size_t to)
{
    uint32_t state = 0x2545F491u;
    for (size_t at = from; at < to; ++at)
    {
        state = state * 1664525u + 1013904223u;
        font[at] = char(state >> 24);
    }
}

// Every encoding record of the character map points past the end of the file.
inline std::string DamagedCmap(std::string font)
{
    const FontTable cmap = FindFontTable(font, "cmap");
    const uint32_t encodings = FontRead(font, cmap.offset + 2, 2);
    for (uint32_t i = 0; i < encodings; ++i)
        FontWrite(font, cmap.offset + 4 + 8 * size_t(i) + 4, 4, uint32_t(font.size()) + 0x10000u * (i + 1));
    return font;
}

// The glyph outlines overwritten with a fixed run of pseudo-random bytes: all of "glyf", or "CFF "
// from an eighth of the table on (behind its header and name index, where the top dictionary,
// the subroutines and the charstrings lie).
inline std::string DamagedOutlines(std::string font)
{
    FontTable outlines = FindFontTable(font, "CFF ");
    size_t from = outlines.offset + outlines.length / 8;
    if (!outlines.found)
    {
        outlines = FindFontTable(font, "glyf");
        from = outlines.offset;
    }
    ScrambleBytes(font, from, outlines.offset + outlines.length);
    return font;
}

// Every glyph location of a TrueType font after the first lies past the end of "glyf".
inline std::string DamagedLoca(std::string font)
{
    const FontTable head = FindFontTable(font, "head");
    const FontTable loca = FindFontTable(font, "loca");
    const FontTable glyf = FindFontTable(font, "glyf");
    const bool longOffsets = FontRead(font, head.offset + 50, 2) == 1;
    const size_t entries = loca.length / (longOffsets ? 4 : 2);
    for (size_t i = 1; i < entries; ++i)
    {
        const uint32_t past = uint32_t(glyf.length + 0x1000 + 4 * i);
        if (longOffsets)
            FontWrite(font, loca.offset + 4 * i, 4, past);
        else
            FontWrite(font, loca.offset + 2 * i, 2, (past / 2) & 0xFFFF);
    }
    return font;
}

// The horizontal metrics overwritten with a fixed run of pseudo-random bytes, every advance then
// at least 256 font units (none zero: a zero advance is refused anyway), most of them many em.
inline std::string RandomHmtx(std::string font)
{
    const FontTable hmtx = FindFontTable(font, "hmtx");
    ScrambleBytes(font, hmtx.offset, hmtx.offset + hmtx.length);
    const uint32_t advances = FontRead(font, FindFontTable(font, "hhea").offset + 34, 2);
    for (uint32_t i = 0; i < advances && 4 * size_t(i) < hmtx.length; ++i)
        font.at(hmtx.offset + 4 * size_t(i)) |= 1;
    return font;
}

// The horizontal metrics hold nothing: every glyph's advance is zero.
inline std::string DamagedHmtx(std::string font)
{
    const FontTable hmtx = FindFontTable(font, "hmtx");
    for (size_t at = hmtx.offset; at < hmtx.offset + hmtx.length; ++at)
        font[at] = 0;
    return font;
}

} // namespace ZetorvinTest
