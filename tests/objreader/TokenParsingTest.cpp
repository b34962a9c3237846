#include "objreader/TokenParsing.hpp"
#include "objreader/LineReader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace objreader;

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

std::vector<std::string> LineReaderAll(const std::string& text)
{
    std::istringstream in(text);
    LineReader reader(in);
    std::vector<std::string> lines;
    char* line = nullptr;
    std::size_t length = 0;
    while (reader.Next(line, length))
    {
        EXPECT_EQ(line[length], '\0');
        lines.emplace_back(line, length);
    }
    return lines;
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
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetlineAll(c.text), c.lines) << "text: " << c.text;
        // The readers' block line source cuts lines exactly the same way.
        EXPECT_EQ(LineReaderAll(c.text), c.lines) << "text: " << c.text;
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
}

TEST(LineReader, HandlesLinesAcrossBlocksAndLongerThanABlock)
{
    // The first block is 64 KiB: first lines around that length put the CR of a CR LF on either
    // side of the block boundary; a 3 MiB line outgrows every block.
    for (const std::size_t first : {std::size_t{65534}, std::size_t{65535}, std::size_t{65536}})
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
        EXPECT_EQ(LineReaderAll(text), expected) << first;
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
    // Digit by digit: the first seven fraction digits from the table, the rest from pow.
    double expected = 0.0;
    const int digits[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int k = 1; k <= 9; ++k)
    {
        static constexpr double table[] = {1.0, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.000001, 0.0000001};
        expected += digits[k - 1] * (k < 8 ? table[k] : std::pow(10.0, -k));
    }
    const std::string text = "0.123456789";
    double value = 0.0;
    ASSERT_TRUE(tryParseDouble(text.data(), text.data() + text.size(), &value));
    EXPECT_EQ(value, expected);
    const char* cursor = text.c_str();
    EXPECT_EQ(parseReal(cursor, 1.0), static_cast<float>(expected));
}

TEST(WordScans, ShortNumbersAreTheGeneralScanBitForBit)
{
    // Whatever the word scan accepts it must read to the same double, stopping at the same place,
    // as the general scan; what it declines the general scan reads. Texts sit in a padded buffer,
    // as the line reader leaves them.
    const auto check = [](const std::string& text)
    {
        std::string padded = text;
        padded.append(32, '\0');
        const char* general = padded.c_str();
        double expected = -12345.0;
        const bool generalOk = detail::scanDouble(
            general, [](const char*) { return false; }, &expected);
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
    for (const char* text : {"0", "-0", "-0.0", "+7", "7.", "0.1234567", "1234567.7654321", "9999999.9999999",
                             "1.5 2", "1.5\t", "1.5\r", "1.5x", "1.5/2", "1.5.5", "0000001", "1\xC3\xA9"})
        EXPECT_TRUE(check(text)) << text;
    for (const char* text : {"", ".5", "-.5", ".", "-", "+", "--1", "abc", "1e3", "1.5E-2", "1.e1",
                             "12345678", "1.12345678", "00000001", "\xC3\xA9"})
        EXPECT_FALSE(check(text)) << text;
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
        check(text);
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
