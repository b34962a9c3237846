// The checks that keep a broken file from reaching the driver or the console as more than one
// line.
#include "FailureLine.hpp"
#include "FontDamage.hpp"
#include "ImGuiSetup.hpp"
#include "SpirvRules.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

using namespace Zetorvin;
using namespace ZetorvinTest;

namespace
{
std::vector<uint32_t> ReadWords(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

constexpr uint32_t Instruction(uint32_t wordCount, uint32_t opcode)
{
    return wordCount << 16 | opcode;
}
} // namespace

TEST(SpirvModuleComplete, EveryShaderOfTheDemoPassesAndEveryCutBeforeItsEndFails)
{
    for (const char* name : {"PostProcess.frag", "VolumetricHologram.vert", "DownsampleBlur.frag"})
    {
        const std::vector<uint32_t> words =
            ReadWords(std::string("Resources/Shaders/Compiled/") + name + ".spv");
        ASSERT_GT(words.size(), 5u) << name;
        EXPECT_TRUE(SpirvModuleComplete(words)) << name;
        // A cut passes only just behind a function's end (of an earlier function: the module
        // then lacks code it calls, which the driver reports instead of running off the end).
        for (size_t cut = 0; cut < words.size(); ++cut)
            EXPECT_TRUE(!SpirvModuleComplete(std::span<const uint32_t>(words.data(), cut)) ||
                        words[cut - 1] == Instruction(1, 56))
                << name << " cut at word " << cut;
    }
}

TEST(SpirvModuleComplete, RefusesWhatIsNoWholeModule)
{
    const uint32_t magic = 0x07230203u;
    const uint32_t header[] = {magic, 0x00010000u, 0, 10, 0};
    auto module = [&](std::vector<uint32_t> body)
    {
        std::vector<uint32_t> words(std::begin(header), std::end(header));
        words.insert(words.end(), body.begin(), body.end());
        return words;
    };
    // OpEntryPoint Fragment %1 "main", OpFunction, OpLabel, OpReturn, OpFunctionEnd.
    const std::vector<uint32_t> entry = {Instruction(4, 15), 4, 1, 0x6E69616Du};
    const std::vector<uint32_t> function = {
        Instruction(5, 54), 2, 1, 0, 3, Instruction(2, 248), 4, Instruction(1, 253), Instruction(1, 56)};
    std::vector<uint32_t> whole = entry;
    whole.insert(whole.end(), function.begin(), function.end());
    EXPECT_TRUE(SpirvModuleComplete(module(whole)));

    EXPECT_FALSE(SpirvModuleComplete({}));
    EXPECT_FALSE(SpirvModuleComplete(std::span<const uint32_t>(header))) << "a header alone";
    std::vector<uint32_t> swapped = module(whole);
    swapped[0] = 0x03022307u;
    EXPECT_FALSE(SpirvModuleComplete(swapped)) << "the other byte order";
    EXPECT_FALSE(SpirvModuleComplete(module(function))) << "no entry point";
    std::vector<uint32_t> zeroCount = module(whole);
    zeroCount[5 + 4] = Instruction(0, 54);
    EXPECT_FALSE(SpirvModuleComplete(zeroCount)) << "an instruction of no words never ends";
    std::vector<uint32_t> pastTheEnd = module(whole);
    pastTheEnd.back() = Instruction(2, 56);
    EXPECT_FALSE(SpirvModuleComplete(pastTheEnd)) << "the last instruction runs past the code";
    std::vector<uint32_t> trailing = module(whole);
    trailing.push_back(Instruction(1, 253));
    EXPECT_FALSE(SpirvModuleComplete(trailing)) << "code behind the last function";
}

TEST(FailureLine, LineBreaksInsideBecomeOneSpaceAndThoseAtTheEndsGo)
{
    const struct
    {
        const char* message;
        const char* line;
    } cases[] = {
        {"ZETORVIN ERROR::Failed to load Texture File!", "ZETORVIN ERROR::Failed to load Texture File!"},
        {"ZETORIVN ERROR:: Cannot open file [a.obj]\n", "ZETORIVN ERROR:: Cannot open file [a.obj]"},
        {"ZETORIVN ERROR:: first (Line 8).\nsecond (Line 8).\n",
         "ZETORIVN ERROR:: first (Line 8). second (Line 8)."},
        {"a\r\n\r\nb\n\n", "a b"},
        {"\n\nleading", "leading"},
        {"", ""},
        {"\n", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailureLine(c.message), c.line) << c.message;
}

namespace
{
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool DrawsUiText(const std::string& font)
{
    return FontDrawsUiText(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(font.data()), font.size()));
}

// A TrueType font (outlines in "glyf", located by "loca") that a Debian package installs.
const char* const trueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
} // namespace

TEST(FontDrawsUiText, TheUiFontPassesAndEveryCutOrForeignFileFails)
{
    const std::string font = ReadBytes("Resources/Fonts/NeusharpBold.otf");
    ASSERT_GT(font.size(), 4096u);
    EXPECT_TRUE(DrawsUiText(font));
    // (Cut in its last table, the metrics of glyphs far beyond those of the panel's text, the
    // font still draws that text: FreeType reads only what is there.)
    for (size_t cut :
         {size_t(0), size_t(4), size_t(11), size_t(12), size_t(100), size_t(4096), font.size() / 2})
        EXPECT_FALSE(DrawsUiText(font.substr(0, cut))) << "cut at " << cut;

    std::string foreign = font;
    foreign.replace(0, 4, "GIF8");
    EXPECT_FALSE(DrawsUiText(foreign)) << "no font's first tag";
    std::string noTables = font;
    noTables[4] = noTables[5] = 0;
    EXPECT_FALSE(DrawsUiText(noTables));
}

// The tables FreeType reads while drawing text, each damaged behind a sound table directory.
TEST(FontDrawsUiText, DamagedCharacterMapOutlinesOrMetricsFail)
{
    const std::string openType = ReadBytes("Resources/Fonts/NeusharpBold.otf");
    ASSERT_TRUE(FindFontTable(openType, "CFF ").found);
    EXPECT_FALSE(DrawsUiText(DamagedCmap(openType))) << "cmap";
    EXPECT_FALSE(DrawsUiText(DamagedOutlines(openType))) << "CFF";
    EXPECT_FALSE(DrawsUiText(DamagedHmtx(openType))) << "hmtx";

    const std::string trueType = ReadBytes(trueTypeFont);
    if (trueType.empty())
        GTEST_SKIP() << trueTypeFont << " is not installed (Debian's fonts-dejavu-core)";
    ASSERT_TRUE(FindFontTable(trueType, "glyf").found);
    EXPECT_TRUE(DrawsUiText(trueType));
    EXPECT_FALSE(DrawsUiText(DamagedCmap(trueType))) << "cmap";
    EXPECT_FALSE(DrawsUiText(DamagedOutlines(trueType))) << "glyf";
    EXPECT_FALSE(DrawsUiText(DamagedLoca(trueType))) << "loca";
    EXPECT_FALSE(DrawsUiText(DamagedHmtx(trueType))) << "hmtx";
}
