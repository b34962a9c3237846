// The checks that keep a broken file from reaching the driver or the console as more than one
// line.
#include "FailureLine.hpp"
#include "FontDamage.hpp"
#include "ImGuiSetup.hpp"
#include "PipelineExpansion.hpp"
#include "SpirvRules.hpp"
#include "TestFiles.hpp"

#include <vulkan/vulkan.h>

#include <gtest/gtest.h>

#include <algorithm>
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
// The bytes are taken as they stand, so the words keep the byte order of the machine. A file that
// cannot be opened gives an empty vector and no exception, and one to three bytes behind the last
// whole word are dropped: 22 bytes give 5 words.
std::vector<uint32_t> ReadWords(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<uint32_t> words(bytes.size() / 4);
    // Copied instead of read through a cast pointer, because the characters of a string need not
    // lie on a 4-byte boundary and may not be read as uint32_t objects.
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

// Relative, so the tests must be started in the folder that holds Resources.
const std::string kShaders = "Resources/Shaders/Compiled/";

// Set 0 as the demo's materials describe it (their stage masks included).
const MaterialInterface::Binding kSceneUniforms{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_ALL};
// The stage mask counts as much as the type: a binding whose mask lacks the stage of the shader's
// slot is a difference, even where the type agrees.
const MaterialInterface::Binding kFragmentSampler{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER,
                                                  VK_SHADER_STAGE_FRAGMENT_BIT};
const MaterialInterface::Binding kFragmentUniforms{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER,
                                                   VK_SHADER_STAGE_FRAGMENT_BIT};
const MaterialInterface::Binding kBothUniforms{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER,
                                               VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT};
const MaterialInterface::Binding kBothSampler{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER,
                                              VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT};

// A binding's number is its place in the list, so reordering a list changes the layout it
// describes. With pushStages 0 the material has no push-constant range at all and its size is 0;
// any other mask gives a range of 176 bytes, the figure the "push block too large" case expects in
// its message.
MaterialInterface Offering(std::vector<MaterialInterface::Binding> bindings, uint32_t pushStages)
{
    return MaterialInterface{std::move(bindings), pushStages != 0, pushStages, pushStages != 0 ? 176u : 0u};
}

// "VolumetricHologramMaterial" and "PostProcessMaterial" as the demo builds them.
const MaterialInterface kHologram = Offering({kSceneUniforms, kFragmentSampler, kBothUniforms, kBothSampler},
                                             VK_SHADER_STAGE_VERTEX_BIT | VK_SHADER_STAGE_FRAGMENT_BIT);
// These become bindings 0, 1 and 2, the same three with the same types that the reflection test
// finds in PostProcess.frag.spv. A change to that shader's descriptors has to be made in both
// places.
const MaterialInterface kPostProcess =
    Offering({kFragmentSampler, kFragmentSampler, kFragmentUniforms}, VK_SHADER_STAGE_FRAGMENT_BIT);

// The hologram's pipeline around a shader: the model vertex as its vertex input.
ShaderContext HologramContext()
{
    // Only the attributes are passed on from the pipeline's configuration. CheckMessage hands this
    // context over for fragment shaders too, so it is not tied to the stage being checked.
    PipelineConfigInfo config{};
    ApplyVertexInput(config, VertexInputModel);
    ShaderContext context;
    context.vertexAttributes = config.attributeDescriptions;
    return context;
}

// Turns the outcome of CheckShaderModule into a string that a test can compare: the exception's
// text when the module is refused, an empty string when it is accepted. The path and the bytes are
// separate arguments, which lets a test put the contents of one file under the name of another.
std::string CheckMessage(const std::string& path, std::span<const char> code, uint32_t stage,
                         const MaterialInterface& material)
{
    try
    {
        CheckShaderModule(path, code, stage, material, HologramContext());
    }
    catch (const std::exception& error)
    {
        return error.what();
    }
    return "";
}
} // namespace

// Validity is judged on the words alone here, without a material. Both directions are needed: a
// validator that refuses everything would fail the first loop, one that accepts everything the
// second.
TEST(ShaderModuleCheck, EveryDemoShaderIsValidAndEveryCutOfOneIsNot)
{
    for (const char* name :
         {"PostProcess.frag", "VolumetricHologram.vert", "DownsampleBlur.frag", "TerrainRVT.comp",
          "Terrain.vert", "Visibility.frag", "ShadowMapping.vert", "Screenspace.vert", "Screenspace.frag",
          "UpsampleBlur.frag", "VolumetricHologram.frag", "PostProcess.vert"})
    {
        const std::vector<uint32_t> words = ReadWords(kShaders + name + ".spv");
        // A SPIR-V header is five words, so a module with any instruction has more. A missing file
        // reads as no words and ends the test here, with the shader's name.
        ASSERT_GT(words.size(), 5u) << name;
        EXPECT_EQ(SpirvValidationError(words), "") << name;
    }
    // Also a cut just behind a function's end, which a count of whole instructions passes.
    const std::vector<uint32_t> words = ReadWords(kShaders + "PostProcess.frag.spv");
    // The cut is the number of words kept, from none up to all but the last. The whole module is
    // left out on purpose, since it is valid. The span only borrows the words, so nothing is
    // copied for a cut.
    for (size_t cut = 0; cut < words.size(); ++cut)
        EXPECT_NE(SpirvValidationError(std::span<const uint32_t>(words.data(), cut)), "") << "cut at " << cut;
}

TEST(ShaderModuleCheck, ReflectionReadsStageEntryPointUsedDescriptorsAndPushBlock)
{
    // The count of entry points is asserted before the first one is read, as indexing an empty
    // list would be undefined.
    const ShaderInterface hologram = ReflectShader(ReadWords(kShaders + "VolumetricHologram.frag.spv"));
    ASSERT_EQ(hologram.entryPoints.size(), 1u);
    EXPECT_EQ(hologram.entryPoints[0].name, "main");
    EXPECT_EQ(hologram.entryPoints[0].stage, uint32_t(VK_SHADER_STAGE_FRAGMENT_BIT));
    EXPECT_EQ(hologram.pushConstantSize, 0u) << "only its vertex shader reads the object's block";
    const ShaderInterface hologramVertex = ReflectShader(ReadWords(kShaders + "VolumetricHologram.vert.spv"));
    EXPECT_EQ(hologramVertex.entryPoints[0].stage, uint32_t(VK_SHADER_STAGE_VERTEX_BIT));
    EXPECT_GT(hologramVertex.pushConstantSize, 0u);
    // 176 bytes is the range Offering gives a material, so a larger block in this shader would no
    // longer fit kHologram.
    EXPECT_LE(hologramVertex.pushConstantSize, 176u);

    const ShaderInterface post = ReflectShader(ReadWords(kShaders + "PostProcess.frag.spv"));
    std::vector<std::pair<uint32_t, uint32_t>> used; // binding, type
    for (const ShaderDescriptor& d : post.descriptors)
    {
        // Checked for each descriptor because the pairs collected below carry only binding and
        // type; a wrong set, count or use would otherwise go unnoticed.
        EXPECT_EQ(d.set, 0u);
        EXPECT_EQ(d.count, 1u);
        EXPECT_TRUE(d.used);
        used.emplace_back(d.binding, d.descriptorType);
    }
    // Sorted by binding and then by type, so the comparison does not depend on the order in which
    // reflection lists the descriptors.
    std::sort(used.begin(), used.end());
    EXPECT_EQ(used,
              (std::vector<std::pair<uint32_t, uint32_t>>{{0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER},
                                                          {1, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER},
                                                          {2, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER}}));

    const ShaderInterface page = ReflectShader(ReadWords(kShaders + "TerrainRVT.comp.spv"));
    ASSERT_EQ(page.entryPoints.size(), 1u);
    EXPECT_EQ(page.entryPoints[0].stage, uint32_t(VK_SHADER_STAGE_COMPUTE_BIT));
    // Binding and type must match in the same descriptor. The flag stays true once one is found,
    // whatever follows it, so the shader's other descriptors are left open.
    bool storageImage = false;
    for (const ShaderDescriptor& d : page.descriptors)
        storageImage =
            storageImage || (d.binding == 0 && d.descriptorType == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE);
    EXPECT_TRUE(storageImage);
}

// The interfaces are built by hand, so each rule is tested by itself and without a shader file.
TEST(ShaderModuleCheck, EveryDifferenceOfInterfaceAndMaterialIsNamed)
{
    // A descriptor is given as set, binding, type and count. Its "used" mark is left at the
    // default, which has to mean read: "binding missing" expects a complaint about binding 2 that
    // disappears once the mark is false. Binding 1 is not read, so the "fits" case also shows that
    // a material may offer more than the shader takes.
    const ShaderInterface fragment{
        {{"main", VK_SHADER_STAGE_FRAGMENT_BIT}},
        {{0, 0, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1}, {0, 2, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1}},
        16};
    // Changes a copy, so no case sees the alteration made for another.
    auto with = [&](auto change)
    {
        ShaderInterface shader = fragment;
        change(shader);
        return shader;
    };
    const struct
    {
        const char* name;
        ShaderInterface shader;
        // The stage of the slot the shader is put into, which need not be the shader's own: "wrong
        // stage" puts the fragment interface into a vertex slot. Its material offers everything to
        // the vertex stage, so the stage remains the one difference.
        uint32_t stage;
        MaterialInterface material;
        // The complete list in order, empty where the shader fits. An additional complaint fails a
        // case just as a missing one does.
        std::vector<std::string> differences;
    } cases[] = {
        {"fits", fragment, VK_SHADER_STAGE_FRAGMENT_BIT, kPostProcess, {}},
        {"fits a range for more stages",
         fragment,
         VK_SHADER_STAGE_FRAGMENT_BIT,
         Offering({kBothSampler, kSceneUniforms, kSceneUniforms}, VK_SHADER_STAGE_ALL_GRAPHICS),
         {}},
        {"wrong stage",
         fragment,
         VK_SHADER_STAGE_VERTEX_BIT,
         Offering({kBothSampler, kBothSampler, kBothUniforms}, VK_SHADER_STAGE_VERTEX_BIT),
         {"it is a fragment shader in the slot of a vertex shader"}},
        {"no main",
         with([](ShaderInterface& s) { s.entryPoints[0].name = "start"; }),
         VK_SHADER_STAGE_FRAGMENT_BIT,
         kPostProcess,
         {"it has no entry point \"main\""}},
        {"type differs",
         fragment,
         VK_SHADER_STAGE_FRAGMENT_BIT,
         Offering({kFragmentSampler, kFragmentSampler, kFragmentSampler}, VK_SHADER_STAGE_FRAGMENT_BIT),
         {"binding 2 is a uniform buffer in the shader and a combined image sampler in the material"}},
        {"binding missing",
         fragment,
         VK_SHADER_STAGE_FRAGMENT_BIT,
         Offering({kFragmentSampler}, VK_SHADER_STAGE_FRAGMENT_BIT),
         {"binding 2 (a uniform buffer) is not among the material's 1 bindings"}},
        {"stage left out",
         fragment,
         VK_SHADER_STAGE_FRAGMENT_BIT,
         Offering({kFragmentSampler,
                   kFragmentSampler,
                   {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_VERTEX_BIT}},
                  VK_SHADER_STAGE_FRAGMENT_BIT),
         {"binding 2 is not visible to the fragment stage"}},
        {"array",
         with([](ShaderInterface& s) { s.descriptors[0].count = 4; }),
         VK_SHADER_STAGE_FRAGMENT_BIT,
         kPostProcess,
         {"binding 0 is an array of 4, the material binds one descriptor"}},
        {"another set",
         with([](ShaderInterface& s) { s.descriptors[0].set = 1; }),
         VK_SHADER_STAGE_FRAGMENT_BIT,
         kPostProcess,
         {"binding 0 of set 1 is read, the material has set 0 only"}},
        {"push block too large",
         with([](ShaderInterface& s) { s.pushConstantSize = 192; }),
         VK_SHADER_STAGE_FRAGMENT_BIT,
         kPostProcess,
         {"its push-constant block (192 bytes) is larger than the material's range (176 bytes)"}},
        {"push block without a range",
         fragment,
         VK_SHADER_STAGE_FRAGMENT_BIT,
         Offering(kPostProcess.bindings, 0),
         {"its push-constant block (16 bytes) has no range in the material"}},
        {"push range for other stages",
         fragment,
         VK_SHADER_STAGE_FRAGMENT_BIT,
         Offering(kPostProcess.bindings, VK_SHADER_STAGE_VERTEX_BIT),
         {"the material's push-constant range leaves out the fragment stage"}},
        {"a declaration never read needs nothing",
         with([](ShaderInterface& s) { s.descriptors[1].used = false; }),
         VK_SHADER_STAGE_FRAGMENT_BIT,
         Offering({kFragmentSampler}, VK_SHADER_STAGE_FRAGMENT_BIT),
         {}},
        {"no push block needs no range",
         with([](ShaderInterface& s) { s.pushConstantSize = 0; }),
         VK_SHADER_STAGE_FRAGMENT_BIT,
         Offering(kPostProcess.bindings, 0),
         {}},
    };
    // The lists are compared whole. For "push block too large", 192 bytes against the range of 176
    // must give that one sentence and nothing about the bindings, which still fit.
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceDifferences(c.shader, c.stage, c.material), c.differences) << c.name;
}

// The real files in the slots where a careless copy puts them.
TEST(ShaderModuleCheck, SwappedWrongStageAndBrokenFilesAreRefusedNamingTheFile)
{
    const std::string path = kShaders + "VolumetricHologram.frag.spv";
    const std::string hologram = ReadFileText(path);
    // The unaltered pair has to be accepted first; otherwise the refusals below could come from
    // kHologram itself and not from the exchanged files.
    EXPECT_EQ(CheckMessage(path, hologram, VK_SHADER_STAGE_FRAGMENT_BIT, kHologram), "");
    EXPECT_EQ(CheckMessage(path, ReadFileText(kShaders + "VolumetricHologram.vert.spv"),
                           VK_SHADER_STAGE_VERTEX_BIT, kHologram),
              "");

    // Another fragment shader over it: the post-process one reads an image where the hologram's
    // material holds its uniforms.
    EXPECT_EQ(CheckMessage(path, ReadFileText(kShaders + "PostProcess.frag.spv"),
                           VK_SHADER_STAGE_FRAGMENT_BIT, kHologram),
              "ZETORIVN ERROR::Shader " + path +
                  " does not fit its material: binding 0 is a combined image sampler in the shader and a "
                  "uniform buffer in the material");
    // The material leaves the vertex stage its uniforms and push range, so the slot is all that is
    // wrong here.
    EXPECT_EQ(CheckMessage(path, ReadFileText(kShaders + "VolumetricHologram.vert.spv"),
                           VK_SHADER_STAGE_FRAGMENT_BIT, kHologram),
              "ZETORIVN ERROR::Shader " + path +
                  " does not fit its material: it is a vertex shader in the slot "
                  "of a fragment shader");
    // Cut off inside a word (a size of the file's own, whatever the build made of the shader).
    const size_t ragged = hologram.size() / 2 / 4 * 4 + 1;
    // For a file of 1000 bytes, 1000 / 2 / 4 * 4 + 1 is 501: 125 words and one byte over. The
    // length is refused before the contents are validated, hence a message different from the one
    // below.
    EXPECT_EQ(CheckMessage(path, std::vector<char>(hologram.begin(), hologram.begin() + ragged),
                           VK_SHADER_STAGE_FRAGMENT_BIT, kHologram),
              "ZETORIVN ERROR::Shader " + path + " is not SPIR-V: its " + std::to_string(ragged) +
                  " bytes are no whole number of words");
    const std::string invalid = "ZETORIVN ERROR::Shader " + path + " is not valid SPIR-V: ";
    // These sizes are all multiples of four, so they get past the length check and reach the
    // validator: an empty file, the bare five-word header, about half the module, and all but its
    // last word. Finding the prefix at position 0 means the message starts with it; the
    // validator's own words behind it are left open.
    for (const size_t size : {size_t(0), size_t(20), hologram.size() / 2 / 4 * 4, hologram.size() - 4})
        EXPECT_EQ(CheckMessage(path, std::vector<char>(hologram.begin(), hologram.begin() + size),
                               VK_SHADER_STAGE_FRAGMENT_BIT, kHologram)
                      .rfind(invalid, 0),
                  0u)
            << size << " bytes";
    std::vector<char> swapped(hologram.begin(), hologram.end());
    // Only the first word is turned round, the magic number 0x07230203. The instructions behind it
    // stay intact, so the refusal rests on that word.
    std::reverse(swapped.begin(), swapped.begin() + 4);
    EXPECT_EQ(CheckMessage(path, swapped, VK_SHADER_STAGE_FRAGMENT_BIT, kHologram).rfind(invalid, 0), 0u)
        << "the other byte order";
}

// A run of breaks counts as one: in "a\r\n\r\nb\n\n" the four characters in the middle become a
// single space and the two at the end vanish. A message of nothing but breaks becomes an empty
// line.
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
// The bytes are viewed in place and not copied. A temporary such as a substr result is fine as the
// argument, since it lives until the call has returned.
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
    const std::string font = ReadFileText("Resources/Fonts/NeusharpBold.otf");
    // The cuts below go up to 4096 bytes. In a font no longer than that, substr would return the
    // whole file, which should pass, not fail. The cuts at 11 and 12 lie just inside and just
    // behind the 12-byte header in front of the table directory.
    ASSERT_GT(font.size(), 4096u);
    EXPECT_TRUE(DrawsUiText(font));
    // (Cut in its last table, the metrics of glyphs far beyond those of the panel's text, the
    // font still draws that text: FreeType reads only what is there.)
    for (size_t cut :
         {size_t(0), size_t(4), size_t(11), size_t(12), size_t(100), size_t(4096), font.size() / 2})
        EXPECT_FALSE(DrawsUiText(font.substr(0, cut))) << "cut at " << cut;

    // Only the leading tag is replaced and all the tables stay, so the refusal is due to the tag.
    std::string foreign = font;
    foreign.replace(0, 4, "GIF8");
    EXPECT_FALSE(DrawsUiText(foreign)) << "no font's first tag";
    std::string noTables = font;
    // Bytes 4 and 5 hold the number of tables. With both at 0 the tag is still right but the
    // directory is empty.
    noTables[4] = noTables[5] = 0;
    EXPECT_FALSE(DrawsUiText(noTables));
}

// The tables FreeType reads while drawing text, each damaged behind a sound table directory.
TEST(FontDrawsUiText, DamagedCharacterMapOutlinesOrMetricsFail)
{
    const std::string openType = ReadFileText("Resources/Fonts/NeusharpBold.otf");
    // The tag is four characters long, so the blank belongs to it. This font keeps its outlines in
    // that table, where the TrueType font below uses "glyf" and "loca".
    ASSERT_TRUE(FindFontTable(openType, "CFF ").found);
    // Each damaged font is made from the intact one, so every refusal belongs to a single table.
    EXPECT_FALSE(DrawsUiText(DamagedCmap(openType))) << "cmap";
    EXPECT_FALSE(DrawsUiText(DamagedOutlines(openType))) << "CFF";
    EXPECT_FALSE(DrawsUiText(DamagedHmtx(openType))) << "hmtx";
    EXPECT_FALSE(DrawsUiText(RandomHmtx(openType))) << "random hmtx";

    const std::string trueType = ReadFileText(trueTypeFont);
    // Skipping ends the test only here, after the OpenType checks have run; a failure among them
    // still fails the test.
    if (trueType.empty())
        GTEST_SKIP() << trueTypeFont << " is not installed (Debian's fonts-dejavu-core)";
    ASSERT_TRUE(FindFontTable(trueType, "glyf").found);
    // The undamaged font must pass, or the refusals below would show nothing about the damage.
    EXPECT_TRUE(DrawsUiText(trueType));
    EXPECT_FALSE(DrawsUiText(DamagedCmap(trueType))) << "cmap";
    EXPECT_FALSE(DrawsUiText(DamagedOutlines(trueType))) << "glyf";
    EXPECT_FALSE(DrawsUiText(DamagedLoca(trueType))) << "loca";
    EXPECT_FALSE(DrawsUiText(DamagedHmtx(trueType))) << "hmtx";
    EXPECT_FALSE(DrawsUiText(RandomHmtx(trueType))) << "random hmtx";
}
