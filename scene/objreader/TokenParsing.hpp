#pragma once

// Line, token and number scanning shared by the OBJ and MTL readers. A cursor is a pointer into a
// NUL-terminated line; each routine advances it past what it consumed. Blanks are space and tab;
// a token runs up to the next space, tab, carriage return or the terminating NUL.
//
// The hot routines are inline: the readers call them for every number of a file.

#include <cmath>
#include <cstdint>
#include <istream>
#include <limits>
#include <string>
#include <vector>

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

// Reads one line whatever its ending (LF, CR or CR LF); the ending is consumed, not stored. At the
// end of the stream an empty line sets the end-of-file state.
std::istream& safeGetline(std::istream& is, std::string& line);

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

// The decimal number scan behind tryParseDouble. atEnd(p) tells whether p is past the text; a
// caller whose text is NUL-terminated and whose number runs to a token end can pass a predicate
// that is always false, because no token end (space, tab, CR, NUL) can continue a number.
template <class AtEnd> inline bool scanDouble(const char*& c, AtEnd atEnd, double* result)
{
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

// True when [s, s_end) starts with a decimal number (full stop as separator, whatever the locale);
// only then is *result written. Characters after the number are ignored.
inline bool tryParseDouble(const char* s, const char* s_end, double* result)
{
    const char* c = s;
    return detail::scanDouble(
        c, [s_end](const char* p) { return p >= s_end; }, result);
}

// Skips blanks and reads the token as a number; a token that is not one (or no token) gives the
// default. The cursor moves past the token either way.
inline float parseReal(const char*& token, double default_value = 0.0)
{
    skipBlanks(token);
    // One pass: the number is scanned in place up to where it stops, then the rest of the token
    // is skipped; the same as converting the token's range.
    double value = default_value;
    const char* c = token;
    detail::scanDouble(
        c, [](const char*) { return false; }, &value);
    token = findTokenEnd(c);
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

// Splits at the delimiter; the escape character keeps the next character (delimiter or escape)
// in the piece. Empty pieces are never appended.
void SplitString(const std::string& s, char delim, char escape, std::vector<std::string>& elems);

// Decimal text of a line number for messages.
std::string toString(std::uint64_t n);

} // namespace objreader
