#pragma once

// Line, token and number scanning shared by the OBJ and MTL readers. A cursor is a pointer into a
// NUL-terminated line; each routine advances it past what it consumed. Blanks are space and tab;
// a token runs up to the next space, tab, carriage return or the terminating NUL.
//
// The hot routines are inline: the readers call them for every number of a file.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <limits>
#include <string>
#include <vector>

#include "objreader/LineBuffer.hpp"

namespace objreader
{

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
inline bool isTokenEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\0';
}
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline void skipBlanks(const char*& token)
{
    while (isBlank(*token))
        ++token;
}

// Skips spaces, tabs and carriage returns (what separates corners, words and values).
inline void skipBlanksAndCR(const char*& token)
{
    while (isBlank(*token) || *token == '\r')
        ++token;
}

inline const char* findTokenEnd(const char* token)
{
    while (!isTokenEnd(*token))
        ++token;
    return token;
}

// Behind the UTF-8 byte-order mark that some editors write at the start of a text file; the
// line itself when it has none.
inline const char* skipByteOrderMark(const char* line)
{
    return line[0] == '\xEF' && line[1] == '\xBB' && line[2] == '\xBF' ? line + 3 : line;
}

// Where a line's record begins: behind its leading blanks; null when nothing follows them or the
// line is a "#" comment.
inline const char* recordStart(const char* line)
{
    skipBlanks(line);
    return *line == '\0' || *line == '#' ? nullptr : line;
}

// Moves to the next '/', blank, tab, CR or the end of the line.
inline const char* findIndexEnd(const char* token)
{
    while (*token != '/' && !isTokenEnd(*token))
        ++token;
    return token;
}

// The standard decimal text-to-integer conversion: optional white space, an optional sign and
// decimal digits up to the first other character; 0 without digits. Values beyond the signed
// 32-bit range saturate instead of overflowing.
inline int toInt(const char* s)
{
    while (*s == ' ' || (*s >= '\t' && *s <= '\r'))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
    {
        negative = *s == '-';
        ++s;
    }
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    std::int64_t value = 0;
    while (isDigit(*s))
    {
        if (value < limit)
            value = value * 10 + (*s - '0');
        ++s;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// Reads one line whatever its ending (LF, CR or CR LF); the ending is consumed, not stored, and
// nothing behind it is taken from the stream. At the end of the stream an empty line sets the
// end-of-file state. The reader's form fills a LineBuffer, whose padding its scans need; both
// forms cut lines by the same rule and take whole runs of characters from the stream's buffer.
std::istream& safeGetline(std::istream& is, std::string& line);
std::istream& safeGetline(std::istream& is, LineBuffer& line);

// Skips blanks and returns the token at the cursor; the cursor stops on the character that ended it.
std::string parseString(const char*& token);

// Skips blanks, converts the text at the cursor like toInt and moves past the whole token.
inline int parseInt(const char*& token)
{
    skipBlanks(token);
    const int value = toInt(token);
    token = findTokenEnd(token);
    return value;
}

namespace detail
{

// The digit-by-digit number scan of tryParseDouble over [c, end); c ends where the number stops.
inline bool scanDouble(const char*& c, const char* end, double* result)
{
    const auto atEnd = [end](const char* p) { return p >= end; };
    static constexpr double powTable[] = {1.0, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001, 0.0000001};
    if (atEnd(c))
        return false;
    bool negative = false;
    if (*c == '+' || *c == '-')
    {
        negative = *c == '-';
        ++c;
        if (atEnd(c))
            return false;
    }
    double mantissa = 0.0;
    int exponent = 0;
    if (isDigit(*c))
    {
        while (!atEnd(c) && isDigit(*c))
        {
            mantissa = mantissa * 10.0 + (*c - '0');
            ++c;
        }
        if (atEnd(c))
            goto assemble;
        if (*c == 'e' || *c == 'E')
            goto exponentPart;
        if (*c != '.')
            goto assemble;
    }
    else if (*c != '.')
    {
        return false;
    }

    // Fraction: the cursor stands on the full stop.
    ++c;
    // The k-th digit adds digit * 10^-k: table powers up to k = 7, computed ones after.
    for (int k = 1; !atEnd(c) && isDigit(*c); ++k, ++c)
        mantissa += (*c - '0') * (k < 8 ? powTable[k] : std::pow(10.0, -k));
    if (atEnd(c) || (*c != 'e' && *c != 'E'))
        goto assemble;

exponentPart:
    ++c;
    if (atEnd(c))
        return false;
    {
        bool negativeExponent = false;
        if (*c == '+' || *c == '-')
        {
            negativeExponent = *c == '-';
            ++c;
        }
        if (atEnd(c) || !isDigit(*c))
            return false;
        while (!atEnd(c) && isDigit(*c))
        {
            const int digit = *c - '0';
            // Exponents that do not fit in 32 bits fail instead of overflowing.
            if (exponent > 214748364 || (exponent == 214748364 && digit > 7))
                return false;
            exponent = exponent * 10 + digit;
            ++c;
        }
        if (negativeExponent)
            exponent = -exponent;
    }

assemble:
    // A zero or infinite mantissa keeps its value: scaling it would turn 0e400 or an endless
    // digit string with a large negative exponent into NaN.
    if (exponent != 0 && mantissa != 0.0 && std::isfinite(mantissa))
        mantissa = std::ldexp(mantissa * std::pow(5.0, exponent), exponent);
    *result = negative ? -mantissa : mantissa;
    return true;
}

} // namespace detail

// Word-at-a-time scans: they load eight bytes at a time wherever a token starts, so they run only
// where the text stays readable far enough behind the cursor (tryParseDouble checks its range;
// the OBJ reader's lines carry the padding of LineBuffer). Byte k of a loaded word is the k-th
// character of the text.
static_assert(std::endian::native == std::endian::little, "the word scans expect little-endian words");
namespace words
{
inline std::uint64_t load(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof(word));
    return word;
}

// One flag (the top bit of its byte) for each byte of the word that is not a decimal digit. Only a
// byte above 0x7F can carry into the next one and flag a digit behind it, so the flags are exact
// up to the first such byte; the callers check every byte that they take for an end.
inline std::uint64_t nonDigitFlags(std::uint64_t word)
{
    const std::uint64_t values = word ^ 0x3030303030303030ull;
    return ((values + 0x7676767676767676ull) | values) & 0x8080808080808080ull;
}

// The value of the 'digits' (1 to 7) decimal digits that the word begins with. The digits move to
// the top bytes (zeros in front change nothing) and combine in three steps: pairs, fours, eights.
inline std::uint32_t wordDigitsValue(std::uint64_t word, int digits)
{
    std::uint64_t v = (word & 0x0F0F0F0F0F0F0F0Full) << (8 * (8 - digits));
    v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
    v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
    v = (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
    return static_cast<std::uint32_t>(v);
}

// digit * 10^-k for the k-th fraction digit (k = 1 to 7), the products that detail::scanDouble
// forms from its power table, looked up instead of converted and multiplied.
struct FractionTerms
{
    double term[8][10] = {};
    FractionTerms()
    {
        static constexpr double powTable[] = {1.0, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001, 0.0000001};
        for (int k = 1; k < 8; ++k)
            for (int d = 0; d < 10; ++d)
                term[k][d] = d * powTable[k];
    }
};
inline const FractionTerms fractionTerms;

// The bytes from c that scanShortNumber may load.
inline constexpr std::ptrdiff_t shortNumberReach = 18;

// The number at c read exactly as detail::scanDouble reads it, for its common form: an optional
// sign, one to seven integer digits, optionally a full stop and up to seven fraction digits, and
// no exponent. False, with nothing changed, for every other form. Each fraction digit is added
// in its own step, in order, as the scan does: a digit position that the number does not have
// adds 0 * 10^-k, which leaves the (non-negative) sum as it is, so the steps run without a branch
// on the number of digits. Needs shortNumberReach readable bytes at c.
inline bool scanShortNumber(const char*& c, double& result)
{
    const char* p = c;
    const bool negative = *p == '-';
    p += (*p == '-') | (*p == '+');
    const std::uint64_t integerWord = load(p);
    const std::uint64_t integerEnds = nonDigitFlags(integerWord);
    if ((integerEnds & 0xFF) != 0 || integerEnds == 0) // no digit, or eight of them
        return false;
    const int integerDigits = std::countr_zero(integerEnds) / 8;
    double mantissa = static_cast<double>(wordDigitsValue(integerWord, integerDigits));
    p += integerDigits;
    if (*p == '.')
    {
        const std::uint64_t word = load(p + 1);
        const std::uint64_t ends = nonDigitFlags(word);
        if (ends == 0)
            return false;
        // The bytes in front of the first end: the lowest flag (bit 8k + 7) moved to bit 8k, minus 1.
        const std::uint64_t run = ((ends & (0 - ends)) >> 7) - 1;
        const std::uint64_t digits = (word ^ 0x3030303030303030ull) & run;
        const auto& term = fractionTerms.term; // written out: the seven steps are the hot path
        mantissa += term[1][digits & 0xFF];
        mantissa += term[2][(digits >> 8) & 0xFF];
        mantissa += term[3][(digits >> 16) & 0xFF];
        mantissa += term[4][(digits >> 24) & 0xFF];
        mantissa += term[5][(digits >> 32) & 0xFF];
        mantissa += term[6][(digits >> 40) & 0xFF];
        mantissa += term[7][(digits >> 48) & 0xFF];
        p += 1 + std::countr_zero(ends) / 8;
    }
    if ((*p | 0x20) == 'e')
        return false;
    result = negative ? -mantissa : mantissa;
    c = p;
    return true;
}

// The positive index of one to seven digits at p: its value and its digit count; false (nothing
// written) for every other text, a zero index included.
inline bool plainIndex(const char* p, int& value, int& digits)
{
    const std::uint64_t word = load(p);
    const std::uint64_t ends = nonDigitFlags(word);
    if ((ends & 0xFF) != 0 || ends == 0)
        return false;
    digits = std::countr_zero(ends) / 8;
    value = static_cast<int>(wordDigitsValue(word, digits));
    return value != 0;
}
} // namespace words

// True when [s, s_end) starts with a decimal number (full stop as separator, whatever the locale);
// only then is *result written, and *number_end, when given, set to where the number stops.
// Characters after the number are ignored. The common short forms are read a word at a time
// when the range holds every byte that this loads, all others digit by digit; both give the
// same double.
inline bool tryParseDouble(const char* s, const char* s_end, double* result,
                           const char** number_end = nullptr)
{
    const char* c = s;
    // The word scan writes *result and moves c only on success; the digit scan then starts at s.
    if (!(s_end - s >= words::shortNumberReach && words::scanShortNumber(c, *result)) &&
        !detail::scanDouble(c, s_end, result))
        return false;
    if (number_end)
        *number_end = c;
    return true;
}

// Skips blanks and reads the token as a number; a token that is not one (or no token) gives the
// default. The cursor moves past the token either way.
inline float parseReal(const char*& token, double default_value = 0.0)
{
    skipBlanks(token);
    const char* end = findTokenEnd(token);
    double value = default_value;
    tryParseDouble(token, end, &value);
    token = end;
    return static_cast<float>(value);
}

inline void parseReal2(float* x, float* y, const char*& token, double default_x = 0.0, double default_y = 0.0)
{
    *x = parseReal(token, default_x);
    *y = parseReal(token, default_y);
}

inline void parseReal3(float* x, float* y, float* z, const char*& token, double default_x = 0.0,
                       double default_y = 0.0, double default_z = 0.0)
{
    *x = parseReal(token, default_x);
    *y = parseReal(token, default_y);
    *z = parseReal(token, default_z);
}

// The next number as the format reads it (blanks skipped; the token read with tryParseDouble;
// the cursor moved behind the token): false, with the value unchanged, when the token does not
// begin with a number. text_end is the end of the readable text behind the cursor (a padded
// line's LineBuffer::PaddedEnd); no token end (space, tab, CR, NUL) continues a number, so the
// result is that of the token's range.
inline bool readNumberInText(const char*& token, const char* text_end, double& value)
{
    skipBlanks(token);
    const char* stop = token;
    const bool found = tryParseDouble(token, text_end, &value, &stop);
    token = findTokenEnd(stop);
    return found;
}

inline float readRealInText(const char*& token, const char* text_end, double default_value)
{
    double value = default_value;
    readNumberInText(token, text_end, value);
    return static_cast<float>(value);
}

// readNumberInText where the caller may not know how far the text stays readable (text_end
// null): the number is then read within its token.
inline bool readNumber(const char*& token, const char* text_end, double& value)
{
    if (text_end)
        return readNumberInText(token, text_end, value);
    skipBlanks(token);
    const char* end = findTokenEnd(token);
    const bool found = tryParseDouble(token, end, &value);
    token = end;
    return found;
}

inline float readReal(const char*& token, const char* text_end, double default_value)
{
    double value = default_value;
    readNumber(token, text_end, value);
    return static_cast<float>(value);
}

// Splits at the delimiter; the escape character keeps the next character (delimiter or escape)
// in the piece. Empty pieces are never appended.
void SplitString(const std::string& s, char delim, char escape, std::vector<std::string>& elems);

// Decimal text of a line number for messages.
std::string toString(std::uint64_t n);

} // namespace objreader
