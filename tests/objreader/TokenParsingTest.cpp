#include "objreader/TokenParsing.hpp"
#include "ObjTestSupport.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

using namespace objreader;
using ObjTest::PieceBuffer;

namespace
{

std::vector<std::string> GetlineAll(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    // The loop of the readers: read while the next character is not the end.
    while (in.peek() != std::char_traits<char>::eof())
    {
        safeGetline(in, line);
        lines.push_back(line);
    }
    return lines;
}

// The reader's form: the same lines, each followed by its NUL and the zero padding.
std::vector<std::string> BufferLinesAll(std::istream& in)
{
    std::vector<std::string> lines;
    LineBuffer line;
    while (in.peek() != std::char_traits<char>::eof())
    {
        safeGetline(in, line);
        EXPECT_EQ(line.PaddedEnd() - line.c_str(),
                  static_cast<std::ptrdiff_t>(line.size() + 1 + LineBuffer::padding));
        for (const char* p = line.c_str() + line.size(); p != line.PaddedEnd(); ++p)
            EXPECT_EQ(*p, '\0');
        lines.emplace_back(line.c_str(), line.size());
    }
    return lines;
}

std::vector<std::string> BufferLinesAll(const std::string& text)
{
    std::istringstream in(text);
    return BufferLinesAll(in);
}

} // namespace

TEST(SafeGetline, CutsLinesAtEveryEnding)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\nb\rc\n", {"a", "b", "c"}},
        {"x", {"x"}},
        {"", {}},
        {"\n", {""}},
        {"a\n\rb", {"a", "", "b"}}, // LF then CR ends two lines
        {"a\r\r\nb\r\n", {"a", "", "b"}},
        {std::string("n\0ul\n", 5), {std::string("n\0ul", 4)}},
        {"longer than one word\r\nand another line of text\rend",
         {"longer than one word", "and another line of text", "end"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetlineAll(c.text), c.lines) << "text: " << c.text;
        // The reader's form cuts lines exactly the same way, whatever pieces the stream's buffer
        // hands out.
        EXPECT_EQ(BufferLinesAll(c.text), c.lines) << "text: " << c.text;
        for (const std::size_t piece :
             {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{9}})
        {
            PieceBuffer buffer(c.text, piece);
            std::istream in(&buffer);
            EXPECT_EQ(BufferLinesAll(in), c.lines) << "text: " << c.text << ", piece " << piece;
        }
    }
}

TEST(SafeGetline, SetsEndOfFileOnAnExhaustedStream)
{
    std::istringstream in("x\n");
    std::string line;
    safeGetline(in, line);
    EXPECT_EQ(line, "x");
    EXPECT_FALSE(in.eof());
    safeGetline(in, line);
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(in.eof());

    // Nothing behind the line is taken from the stream.
    std::istringstream two("first\r\nsecond");
    LineBuffer buffer;
    safeGetline(two, buffer);
    EXPECT_STREQ(buffer.c_str(), "first");
    std::string rest;
    std::getline(two, rest);
    EXPECT_EQ(rest, "second");
}

TEST(SafeGetline, HandlesLinesAcrossBlocksAndLongerThanABlock)
{
    // Lines around the length of the stream buffer's blocks put the CR of a CR LF on either side
    // of a block boundary; a 3 MiB line outgrows every block.
    constexpr std::size_t block = 65536;
    for (const std::size_t first : {block - 2, block - 1, block})
    {
        std::string text;
        std::vector<std::string> expected;
        const std::string a(first, 'a');
        text += a + "\r\n";
        expected.push_back(a);
        const std::string b(3 << 20, 'b');
        text += b + "\r";
        expected.push_back(b);
        for (int k = 0; k < 100000; ++k)
        {
            const std::string line = "v " + std::to_string(k);
            text += line + (k % 3 ? "\n" : "\r\n");
            expected.push_back(line);
        }
        text += "last";
        expected.push_back("last");
        PieceBuffer buffer(text, block);
        std::istream in(&buffer);
        EXPECT_EQ(BufferLinesAll(in), expected) << first;
    }
}

TEST(ParseString, ReturnsTheTokenAndStopsOnItsEnd)
{
    const char* text = "  name\trest";
    const char* cursor = text;
    EXPECT_EQ(parseString(cursor), "name");
    EXPECT_EQ(*cursor, '\t');
    EXPECT_EQ(parseString(cursor), "rest");
    EXPECT_EQ(parseString(cursor), "");
    EXPECT_EQ(*cursor, '\0');
}

TEST(ParseInt, ConvertsThePrefixAndStepsOverTheToken)
{
    struct Case
    {
        const char* text;
        int value;
        int consumed;
    };
    const Case cases[] = {
        {"-12abc def", -12, 6},
        {"12/7/3", 12, 6},
        {"  +7", 7, 4},
        {"abc", 0, 3},
        {"", 0, 0},
        {"99999999999999999999", std::numeric_limits<int>::max(), 20},
        {"-99999999999999999999", std::numeric_limits<int>::min(), 21},
        {"2147483647", 2147483647, 10},
        {"-2147483648", std::numeric_limits<int>::min(), 11},
    };
    for (const Case& c : cases)
    {
        const char* cursor = c.text;
        EXPECT_EQ(parseInt(cursor), c.value) << c.text;
        EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
    }
}

TEST(TryParseDouble, AcceptsAndRejectsLikeTheFormat)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"7", true, 7.0},
        {"+7", true, 7.0},
        {"-2.5", true, -2.5},
        {".5", true, 0.5},
        {"-.5", true, -0.5},
        {"5.", true, 5.0},
        {".", true, 0.0},
        {"1e3", true, 1000.0},
        {"1.e3", true, 1000.0},
        {"1.5E-2", true, 0.015},
        {"1.5x", true, 1.5},
        {"12abc", true, 12.0},
        {"2e+2", true, 200.0},
        {"", false, 0.0},
        {"-", false, 0.0},
        {"+", false, 0.0},
        {"e5", false, 0.0},
        {"1e", false, 0.0},
        {"1e+", false, 0.0},
        {"1ex", false, 0.0},
        {"abc", false, 0.0},
        {"--1", false, 0.0},
        {"-x", false, 0.0},
        // Exponents: the largest that fits, one that does not, absurd ones.
        {"1e2147483647", true, std::numeric_limits<double>::infinity()},
        {"1e-2147483647", true, 0.0},
        {"1e2147483648", false, 0.0},
        {"1e2147483649", false, 0.0},
        {"1e99999999999", false, 0.0},
        {"1e400", true, std::numeric_limits<double>::infinity()},
        // A zero mantissa stays zero whatever the exponent.
        {"0e400", true, 0.0},
        {"0.0e99999", true, 0.0},
    };
    for (const Case& c : cases)
    {
        double value = -123.0;
        const std::string text = c.text;
        EXPECT_EQ(tryParseDouble(text.data(), text.data() + text.size(), &value), c.ok) << c.text;
        if (c.ok)
        {
            if (std::isinf(c.value))
                EXPECT_EQ(value, c.value) << c.text;
            else
                EXPECT_NEAR(value, c.value, 1e-12) << c.text;
        }
        else
        {
            EXPECT_EQ(value, -123.0) << c.text << ": the out value is written only on success";
        }
    }
}

TEST(TryParseDouble, DecidesByTheRangeAlone)
{
    const char* text = "12345";
    double value = 0.0;
    ASSERT_TRUE(tryParseDouble(text, text + 2, &value));
    EXPECT_EQ(value, 12.0);
    EXPECT_FALSE(tryParseDouble(text, text, &value));
}

TEST(TryParseDouble, UsesTablePowersThenComputedOnes)
{
    // The fraction digits are added one by one, digit times a power of ten: 1 x 0.1 + 2 x 0.01 + ...
    // + 9 x 1e-9, in double precision. That sum ends one unit in the last place above the double
    // nearest to 0.123456789 (0x1.f9add3739635fp-4), which a correctly rounding conversion gives.
    const double expected = 0x1.f9add37396360p-4;
    const std::string text = "0.123456789";
    double value = 0.0;
    ASSERT_TRUE(tryParseDouble(text.data(), text.data() + text.size(), &value));
    EXPECT_EQ(value, expected);
    const char* cursor = text.c_str();
    EXPECT_EQ(parseReal(cursor, 1.0), 0.123456789f);
}

TEST(WordScans, ShortNumbersAreTheGeneralScanBitForBit)
{
    // Whatever the word scan accepts it must read to the same double, stopping at the same place,
    // as the general scan; what it declines the general scan reads. Texts sit in a padded buffer,
    // as LineBuffer leaves them.
    const auto check = [](const std::string& text)
    {
        std::string padded = text;
        padded.append(32, '\0');
        const char* general = padded.c_str();
        double expected = -12345.0;
        const bool generalOk = detail::scanDouble(general, padded.c_str() + padded.size(), &expected);
        const char* fast = padded.c_str();
        double value = -12345.0;
        if (!words::scanShortNumber(fast, value))
        {
            EXPECT_EQ(fast, padded.c_str()) << text;
            return false;
        }
        EXPECT_TRUE(generalOk) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << text;
        EXPECT_EQ(fast, general) << text;
        return true;
    };
    // tryParseDouble takes the word scan when its range holds the bytes it loads, as a padded line
    // does; over the padded line it must give what it gives over the bare text, to the bit and
    // to the character where the number stops.
    const auto sameOverPaddedRange = [](const std::string& text)
    {
        std::string padded = text;
        padded.append(32, '\0');
        double bare = -12345.0, wide = -12345.0;
        const char* bareEnd = nullptr;
        const char* wideEnd = nullptr;
        const bool bareOk = tryParseDouble(text.data(), text.data() + text.size(), &bare, &bareEnd);
        const bool wideOk = tryParseDouble(padded.data(), padded.data() + padded.size(), &wide, &wideEnd);
        EXPECT_EQ(bareOk, wideOk) << text;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(bare), std::bit_cast<std::uint64_t>(wide)) << text;
        if (bareOk && wideOk)
        {
            EXPECT_EQ(bareEnd - text.data(), wideEnd - padded.data()) << text;
        }
    };
    const auto checkBoth = [&](const std::string& text)
    {
        sameOverPaddedRange(text);
        return check(text);
    };
    for (const char* text : {"0", "-0", "-0.0", "+7", "7.", "0.1234567", "1234567.7654321", "9999999.9999999",
                             "1.5 2", "1.5\t", "1.5\r", "1.5x", "1.5/2", "1.5.5", "0000001", "1\xC3\xA9"})
        EXPECT_TRUE(checkBoth(text)) << text;
    for (const char* text : {"", ".5", "-.5", ".", "-", "+", "--1", "abc", "1e3", "1.5E-2", "1.e1",
                             "12345678", "1.12345678", "00000001", "\xC3\xA9"})
        EXPECT_FALSE(checkBoth(text)) << text;
    // Every length of integer and fraction part with random digits and the common endings.
    std::uint32_t state = 99;
    const auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int k = 0; k < 200000; ++k)
    {
        std::string text = next() % 3 == 0 ? "-" : "";
        const unsigned integerDigits = next() % 9;
        for (unsigned d = 0; d < integerDigits; ++d)
            text += static_cast<char>('0' + next() % 10);
        if (next() % 8 != 0)
        {
            text += '.';
            const unsigned fractionDigits = next() % 9;
            for (unsigned d = 0; d < fractionDigits; ++d)
                text += static_cast<char>('0' + next() % 10);
        }
        text += " \t\r/xe"[next() % 7];
        checkBoth(text);
    }
}

TEST(WordScans, PlainIndicesAreTheIntegerConversion)
{
    for (const char* text : {"1", "0000001", "1234567", "7654321/", "12 ", "3\t", "5\r", "9x"})
    {
        std::string padded = std::string(text) + std::string(32, '\0');
        int value = 0, digits = 0;
        ASSERT_TRUE(words::plainIndex(padded.c_str(), value, digits)) << text;
        EXPECT_EQ(value, toInt(padded.c_str())) << text;
        EXPECT_FALSE(isDigit(padded[static_cast<std::size_t>(digits)])) << text;
    }
    // Zero warns, and longer or signed indices take the general conversion.
    for (const char* text : {"0", "0000000", "12345678", "-1", "+1", "/1", " 1", ""})
    {
        std::string padded = std::string(text) + std::string(32, '\0');
        int value = 0, digits = 0;
        EXPECT_FALSE(words::plainIndex(padded.c_str(), value, digits)) << text;
    }
}

TEST(ParseReal, FallsBackToTheDefaultAndStillConsumesTheToken)
{
    const char* cursor = "abc 2.5";
    EXPECT_EQ(parseReal(cursor, 1.0), 1.0f);
    EXPECT_EQ(*cursor, ' ');
    EXPECT_EQ(parseReal(cursor, 1.0), 2.5f);
    EXPECT_EQ(parseReal(cursor, 1.0), 1.0f); // the line has ended
    const char* huge = "1e300";
    EXPECT_TRUE(std::isinf(parseReal(huge)));

    float x = 0, y = 0, z = 0;
    const char* three = " 1 two 3";
    parseReal3(&x, &y, &z, three, 7.0, 8.0, 9.0);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 8.0f);
    EXPECT_EQ(z, 3.0f);
    const char* two = "";
    parseReal2(&x, &y, two, 4.0, 5.0);
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(y, 5.0f);
}

TEST(SplitString, SplitsAtUnescapedDelimiters)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a\\ b  c", {"a b", "c"}},
        {"x\\", {"x"}},
        {"", {}},
        {"   ", {}},
        {" lead trail ", {"lead", "trail"}},
        {"a\\\\b", {"a\\b"}},
        {"tab\tinside", {"tab\tinside"}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::string> pieces{"kept"};
        SplitString(c.text, ' ', '\\', pieces);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(pieces, expected) << c.text;
    }
}

TEST(ToString, PrintsPlainDecimal)
{
    EXPECT_EQ(toString(0), "0");
    EXPECT_EQ(toString(1234567), "1234567");
    EXPECT_EQ(toString(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
}
