/*
 * Feeds short material texts to the reader and compares the resulting records, name map and
 * warnings with exact expectations. Most tests go through one helper that runs the stream reader
 * on a string. The last two use a scratch folder and the file reader, which looks a library up in
 * a list of folders. Materials are appended to the caller's list, and the map leads from a name to
 * an index in that list, so both must be passed on together when several libraries are read.
 */
#include "objreader/MtlReader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace objreader;

namespace
{

// Holds what one run of the reader writes. The values in the map are indices into the material
// list, so the two belong together.
struct Mtl
{
    std::vector<material_t> materials;
    std::map<std::string, int> map;
    std::string warn;
};

// Starts from empty lists on each call, so ids begin at 0 and no warning from an earlier text can
// leak into a check.
Mtl Read(const std::string& text)
{
    Mtl m;
    std::istringstream in(text);
    LoadMtl(&m.map, &m.materials, &in, &m.warn);
    return m;
}

// Copies the triple into a vector, because comparing two arrays with EXPECT_EQ would compare their
// addresses. The reference to an array of three makes the compiler refuse other lengths.
std::vector<float> Rgb(const float (&c)[3])
{
    return {c[0], c[1], c[2]};
}

} // namespace

TEST(MtlReader, DefaultsOfANewMaterial)
{
    material_t m;
    m.name = "x";
    m.diffuse[0] = 5;
    m.unknown_parameters["k"] = "v";
    // The record is made dirty first, so the checks below show that the call resets old values and
    // does not rely on a fresh object. The bump map is the one whose channel default is 'l' where
    // the diffuse and normal maps have 'm'.
    InitMaterial(&m);
    EXPECT_TRUE(m.name.empty());
    EXPECT_EQ(Rgb(m.diffuse), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(m.shininess, 1.0f);
    EXPECT_EQ(m.ior, 1.0f);
    EXPECT_EQ(m.dissolve, 1.0f);
    EXPECT_EQ(m.illum, 0);
    EXPECT_TRUE(m.unknown_parameters.empty());
    EXPECT_EQ(m.bump_texture_option.imfchan, 'l');
    EXPECT_EQ(m.diffuse_texture_option.imfchan, 'm');
    EXPECT_EQ(m.normal_texture_option.imfchan, 'm');
    EXPECT_EQ(m.diffuse_texture_option.texture_resolution, -1);
    EXPECT_EQ(Rgb(m.diffuse_texture_option.scale), (std::vector<float>{1, 1, 1}));
    EXPECT_TRUE(m.diffuse_texture_option.blendu);
    EXPECT_FALSE(m.diffuse_texture_option.clamp);
}

TEST(MtlReader, ReadsEveryKey)
{
    // Some keys share a field, and the later line wins: Tf overwrites the 0.1 values of Kt,
    // map_Bump replaces b1.png with b2.png, and map_disp replaces the d.png of disp. "Kd 0.5"
    // gives one operand, so green and blue become 0. Indentation before a key and blanks behind
    // the operands are dropped.
    const auto r = Read("# header\n"
                        "newmtl full\n"
                        "  Ka 0.1 0.2 0.3\n"
                        "Kd 0.5\n"
                        "Ks 1 1 1 \t\n"
                        "Kt 0.1 0.1 0.1\n"
                        "Tf 0.2 0.3 0.4\n"
                        "Ke 1 2 3\n"
                        "Ni\n"
                        "Ni \n"
                        "Ns 96.5\n"
                        "illum 2\n"
                        "Pr 0.1\nPm 0.2\nPs 0.3\nPc 0.4\nPcr 0.5\naniso 0.6\nanisor 0.7\n"
                        "map_Ka a.png\nmap_Ks s.png\nmap_Ns ns.png\nmap_bump b1.png\nmap_Bump b2.png\n"
                        "disp d.png\nrefl r.png\nmap_Pr pr.png\nmap_Pm pm.png\nmap_Ps ps.png\nmap_Ke ke.png\n"
                        "norm n.png\nmap_disp d2.png\n");
    ASSERT_EQ(r.materials.size(), 1u);
    const material_t& m = r.materials[0];
    EXPECT_EQ(m.name, "full");
    EXPECT_EQ(Rgb(m.ambient), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(Rgb(m.diffuse), (std::vector<float>{0.5f, 0, 0}));
    EXPECT_EQ(Rgb(m.specular), (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(Rgb(m.transmittance), (std::vector<float>{0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(Rgb(m.emission), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(m.ior, 1.0f); // "Ni" alone is trimmed to a key without a blank: unknown, ignored
    EXPECT_EQ(m.shininess, 96.5f);
    EXPECT_EQ(m.illum, 2);
    EXPECT_EQ(m.roughness, 0.1f);
    EXPECT_EQ(m.metallic, 0.2f);
    EXPECT_EQ(m.sheen, 0.3f);
    EXPECT_EQ(m.clearcoat_thickness, 0.4f);
    EXPECT_EQ(m.clearcoat_roughness, 0.5f);
    EXPECT_EQ(m.anisotropy, 0.6f);
    EXPECT_EQ(m.anisotropy_rotation, 0.7f);
    EXPECT_EQ(m.ambient_texture, "a.png");
    EXPECT_EQ(m.specular_texture, "s.png");
    EXPECT_EQ(m.specular_highlight_texture, "ns.png");
    EXPECT_EQ(m.bump_texture, "b2.png");
    EXPECT_EQ(m.displacement_texture, "d2.png");
    EXPECT_EQ(m.reflection_texture, "r.png");
    EXPECT_EQ(m.roughness_texture, "pr.png");
    EXPECT_EQ(m.metallic_texture, "pm.png");
    EXPECT_EQ(m.sheen_texture, "ps.png");
    EXPECT_EQ(m.emissive_texture, "ke.png");
    EXPECT_EQ(m.normal_texture, "n.png");
    // A key that the reader stopped recognising would end up in this map, so the check covers the
    // whole list of keys above.
    EXPECT_TRUE(m.unknown_parameters.empty());
    EXPECT_EQ(r.map.at("full"), 0);
    EXPECT_TRUE(r.warn.empty());
}

TEST(MtlReader, NumbersWithoutOperandsTakeTheirDefaults)
{
    // "Ni" with a blank and then a non-number reads the default 0.
    const auto r = Read("newmtl a\nNi x\nKd\t0.5\n");
    EXPECT_EQ(r.materials.at(0).ior, 0.0f);
    EXPECT_EQ(Rgb(r.materials.at(0).diffuse), (std::vector<float>{0.5f, 0, 0}));
}

TEST(MtlReader, DiffuseTextureWithoutDiffuseColour)
{
    struct Case
    {
        const char* text;
        float diffuse;
    };
    // A diffuse map without a diffuse colour gets 0.6 in each channel, so that the texture is not
    // multiplied by black. A Kd line overrides this on either side of the map line: in the third
    // case 0.6 is set first and then replaced by 1.
    const Case cases[] = {
        {"newmtl a\nmap_Kd t.png\n", 0.6f},
        {"newmtl a\nKd 1 1 1\nmap_Kd t.png\n", 1.0f},
        {"newmtl a\nmap_Kd t.png\nKd 1 1 1\n", 1.0f},
        {"newmtl first\nKd 1 1 1\nnewmtl a\nmap_Kd t.png\n", 0.6f}, // an earlier material's Kd does not count
    };
    for (const Case& c : cases)
    {
        const auto r = Read(c.text);
        // The last case holds two materials, and the one under test is the last in each text.
        const material_t& m = r.materials.back();
        EXPECT_EQ(m.name, "a");
        // The parentheses matter: they make three copies of the value, while braces would make a
        // list of the two numbers 3 and the value.
        EXPECT_EQ(Rgb(m.diffuse), (std::vector<float>(3, c.diffuse))) << c.text;
        EXPECT_EQ(m.diffuse_texture, "t.png");
    }
}

TEST(MtlReader, DissolveFromDOrTr)
{
    // Builds the full expected warning. The line it names is the one on which the second of the
    // two keys was met.
    auto warning = [](int line)
    {
        return "Both `d` and `Tr` parameters defined for \"glass\". Use the value of `d` for dissolve "
               "(line " +
               std::to_string(line) + " in .mtl.)\n";
    };
    struct Case
    {
        std::string text;
        float dissolve;
        std::string warn;
    };
    const Case cases[] = {
        {"d 0.5\nTr 0.3\n", 0.5f, warning(3)},
        {"Tr 0.3\n", 1.0f - 0.3f, ""},
        {"Tr 0.3\nd 0.5\n", 0.5f, warning(3)},
        {"d 0.25\n", 0.25f, ""},
    };
    for (const Case& c : cases)
    {
        const auto r = Read("newmtl glass\n" + c.text + "newmtl next\n");
        ASSERT_EQ(r.materials.size(), 2u);
        EXPECT_EQ(r.materials[0].dissolve, c.dissolve) << c.text;
        // The second material has neither key and must be back at 1, so neither the value nor the
        // memory of having seen d or Tr may pass a "newmtl".
        EXPECT_EQ(r.materials[1].dissolve, 1.0f);
        EXPECT_EQ(r.warn, c.warn) << c.text;
    }
}

TEST(MtlReader, TextureOptions)
{
    // Options are read only in front of the file name, and what follows the first word that is no
    // option is the name, blanks included. That gives both "my file.png" and "a.png -clamp on". An
    // option whose operand does not fit keeps its default: "rg" has two letters, so the channel
    // stays 'm', and "maybe" leaves blendu on.
    const auto r = Read("newmtl t\n"
                        "map_Kd -s 2 2 2 -clamp on my file.png\n"
                        "map_Ka a.png -clamp on\n"
                        "map_Ks -s 3 named.png\n"
                        "map_Ns -imfchan rg x.png\n"
                        "map_Pr -imfchan r -type cube_top -texres 512 -mm 0.1 2 -o 1 2 3 -t 4 5 6 y.png\n"
                        "bump -bm 0.5 -boost 2 -blendu off -blendv off -colorspace sRGB b.png\n"
                        "map_Ke -type sphere -type cube_backx -blendu maybe e.png\n"
                        "map_d -clamp off\n"
                        "refl -type cube_bottom\n");
    ASSERT_EQ(r.materials.size(), 1u);
    const material_t& m = r.materials[0];
    EXPECT_EQ(m.diffuse_texture, "my file.png");
    EXPECT_EQ(Rgb(m.diffuse_texture_option.scale), (std::vector<float>{2, 2, 2}));
    EXPECT_TRUE(m.diffuse_texture_option.clamp);
    EXPECT_EQ(m.ambient_texture, "a.png -clamp on");
    EXPECT_FALSE(m.ambient_texture_option.clamp);
    // "-s 3 named.png" reads the name as the second number: no file name, only the options change.
    EXPECT_EQ(m.specular_texture, "");
    // Only the first number was given. The second operand was not a number and the third was
    // absent, so both fall back to 1, the default of a scale.
    EXPECT_EQ(Rgb(m.specular_texture_option.scale), (std::vector<float>{3, 1, 1}));
    EXPECT_EQ(m.specular_highlight_texture, "x.png");
    EXPECT_EQ(m.specular_highlight_texture_option.imfchan, 'm');
    const texture_option_t& pr = m.roughness_texture_option;
    EXPECT_EQ(m.roughness_texture, "y.png");
    EXPECT_EQ(pr.imfchan, 'r');
    EXPECT_EQ(pr.type, 2);
    EXPECT_EQ(pr.texture_resolution, 512);
    EXPECT_EQ(pr.brightness, 0.1f);
    EXPECT_EQ(pr.contrast, 2.0f);
    EXPECT_EQ(Rgb(pr.origin_offset), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(Rgb(pr.turbulence), (std::vector<float>{4, 5, 6}));
    const texture_option_t& bump = m.bump_texture_option;
    EXPECT_EQ(m.bump_texture, "b.png");
    EXPECT_EQ(bump.bump_multiplier, 0.5f);
    EXPECT_EQ(bump.sharpness, 2.0f);
    EXPECT_FALSE(bump.blendu);
    EXPECT_FALSE(bump.blendv);
    EXPECT_EQ(bump.colorspace, "sRGB");
    EXPECT_EQ(bump.imfchan, 'l');
    EXPECT_EQ(m.emissive_texture_option.type, 5); // the last -type wins; prefixes decide
    EXPECT_TRUE(m.emissive_texture_option.blendu);
    // map_d keeps the raw text when no file name is found.
    EXPECT_EQ(m.alpha_texture, "-clamp off");
    EXPECT_FALSE(m.alpha_texture_option.clamp);
    EXPECT_EQ(m.reflection_texture, "");
    EXPECT_EQ(m.reflection_texture_option.type, 3);
}

TEST(MtlReader, ParseTextureNameAndOptionDirectly)
{
    texture_option_t option;
    std::string name = "before";
    // A carriage return ends the text just as its real end does, so the name behind it is not
    // seen.
    EXPECT_FALSE(ParseTextureNameAndOption(&name, &option, "\rname.png"));
    EXPECT_FALSE(ParseTextureNameAndOption(&name, &option, ""));
    EXPECT_FALSE(ParseTextureNameAndOption(&name, &option, "-o 1 1 1"));
    // The three failed calls leave the name alone, so a caller's earlier file name survives a line
    // that has none.
    EXPECT_EQ(name, "before");
    EXPECT_TRUE(ParseTextureNameAndOption(&name, &option, "\t -clamp on\tfile name.tga"));
    EXPECT_EQ(name, "file name.tga");
    EXPECT_TRUE(option.clamp);
    // This value comes from the third call, which returned false. Options take effect as they are
    // read, even if no name follows, and a later call does not reset them.
    EXPECT_EQ(option.origin_offset[0], 1.0f);
}

TEST(MtlReader, MaterialBoundariesAndNames)
{
    // Lines before the first "newmtl" shape a material that is dropped there.
    auto r = Read("Kd 1 1 1\nnewmtl a\nnewmtl a\nKs 1 1 1\n");
    ASSERT_EQ(r.materials.size(), 2u);
    EXPECT_EQ(Rgb(r.materials[0].diffuse), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(r.map.size(), 1u);
    EXPECT_EQ(r.map.at("a"), 0); // the first id of a name stays

    // With no "newmtl" at all the unnamed material is also the last one, and the last one is
    // stored at the end of the text.
    r = Read("Ns 5\n");
    ASSERT_EQ(r.materials.size(), 1u);
    EXPECT_EQ(r.materials[0].name, "");
    EXPECT_EQ(r.materials[0].shininess, 5.0f);
    EXPECT_EQ(r.map.at(""), 0);

    // An empty "newmtl" name can only come from text that ends early (a NUL byte).
    r = Read(std::string("newmtl ") + '\0' + "junk\nKd 1 0 0\nnewmtl b\n");
    EXPECT_EQ(r.warn, "empty material name in `newmtl`\n");
    ASSERT_EQ(r.materials.size(), 1u); // the unnamed one is dropped at the next "newmtl"
    EXPECT_EQ(r.materials[0].name, "b");
    // The NUL is added as a single character because a plain literal would be cut off there when
    // it is turned into a string.
    r = Read(std::string("newmtl b\nnewmtl ") + '\0' + "\n");
    ASSERT_EQ(r.materials.size(), 2u); // ...but kept when it is the last
    EXPECT_EQ(r.materials[1].name, "");

    // The lists are appended to, ids continue from the list length.
    std::vector<material_t> materials(3);
    std::map<std::string, int> map;
    std::istringstream in("newmtl x\n");
    LoadMtl(&map, &materials, &in, nullptr);
    EXPECT_EQ(map.at("x"), 3);
}

TEST(MtlReader, AByteOrderMarkBeforeTheFirstRecordIsSkipped)
{
    const Mtl m = Read("\xEF\xBB\xBFnewmtl first\nKd 1 0 0\nnewmtl second\n");
    // Had the mark stayed part of the first key, "newmtl first" would not have been recognised.
    // Its Kd would then have gone to an unnamed material that the next "newmtl" drops, leaving one
    // material instead of two.
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[0].name, "first");
    EXPECT_EQ(Rgb(m.materials[0].diffuse), (std::vector<float>{1, 0, 0}));
    EXPECT_TRUE(m.materials[0].unknown_parameters.empty());
    EXPECT_EQ(m.map.at("first"), 0);
}

TEST(MtlReader, UnknownParameters)
{
    const auto r = Read("newmtl u\n"
                        "Zz 1 2  3\n"
                        "Zz 9\n"
                        "Yy\t4 5\n"
                        "Xx\t6 7\n"
                        "Ww\t8\n"
                        "lonely\n");
    const auto& unknown = r.materials.at(0).unknown_parameters;
    // Six lines follow the material name, but only four keys remain: the second Zz does not
    // replace the first, and "lonely" has no blank to split it into key and value.
    ASSERT_EQ(unknown.size(), 4u);
    EXPECT_EQ(unknown.at("Zz"), "1 2  3"); // the first value stays
    EXPECT_EQ(unknown.at("Yy\t4"), "5");   // a later space ends the key, tab included
    EXPECT_EQ(unknown.at("Xx\t6"), "7");
    EXPECT_EQ(unknown.at("Ww"), "8"); // no space: the tab ends the key
}

namespace
{

// Gives each test its own folder with two subfolders, so that the order of a search list can be
// tested on real files.
class MtlFolder : public ::testing::Test
{
protected:
    // The folder is named after the running test, so the tests of this fixture do not see each
    // other's files.
    void SetUp() override
    {
        root =
            std::filesystem::temp_directory_path() /
            (std::string("zt_mtlreader_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "one");
        std::filesystem::create_directories(root / "two");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // Takes a path below the scratch folder and writes in binary mode, so the line endings reach
    // the reader as given on each platform. The subfolder must exist already.
    void Write(const std::string& path, const std::string& text)
    {
        std::ofstream out(root / path, std::ios::binary);
        out << text;
    }
    // Runs a new file reader with a new map on each call, while the warning and the materials
    // belong to the caller and pile up over several calls. The preset error text shows that the
    // reader reports through warnings alone, also when it fails.
    bool Find(const std::string& searchList, const std::string& name, std::string& warn,
              std::vector<material_t>& materials)
    {
        MaterialFileReader reader(searchList);
        std::map<std::string, int> map;
        std::string err = "untouched";
        const bool ok = reader(name, &materials, &map, &warn, &err);
        EXPECT_EQ(err, "untouched");
        return ok;
    }

    std::filesystem::path root;
};

} // namespace

TEST_F(MtlFolder, SearchListFoldersInOrder)
{
    Write("one/a.mtl", "newmtl fromOne\n");
    Write("two/a.mtl", "newmtl fromTwo\n");
    Write("two/b.mtl", "newmtl b\n");
    const std::string one = (root / "one").string();
    const std::string two = (root / "two").string();
    std::string warn;
    std::vector<material_t> materials;
    // Both folders have this file, and the first in the list wins. The list mixes folders with and
    // without a closing slash, since the reader has to join either form to the name.
    EXPECT_TRUE(Find(one + ";" + two + "/", "a.mtl", warn, materials));
    EXPECT_EQ(materials.back().name, "fromOne");
    EXPECT_TRUE(Find(one + "/;" + two + ";", "b.mtl", warn, materials));
    EXPECT_EQ(materials.back().name, "b");
    // The first folder does not have b.mtl, but a hit in a later folder counts as success and
    // leaves no warning. The trailing semicolon in that list does no harm either.
    EXPECT_TRUE(warn.empty());
    // A folder that is not there, and a "library" that is a folder: neither is read.
    EXPECT_FALSE(Find(one, "missing.mtl", warn, materials));
    EXPECT_EQ(warn, "Material file [ missing.mtl ] not found in a path : " + one + "\n");
    // Warnings are appended, so the text is emptied to make the next check look at the folder case
    // alone.
    warn.clear();
    EXPECT_FALSE(Find(root.string(), "two", warn, materials));
    EXPECT_FALSE(warn.empty());
}

TEST_F(MtlFolder, EmptySearchListOpensTheNameItself)
{
    Write("one/c.mtl", "newmtl c\n");
    std::string warn;
    std::vector<material_t> materials;
    EXPECT_TRUE(Find("", (root / "one/c.mtl").string(), warn, materials));
    EXPECT_EQ(materials.at(0).name, "c");
    EXPECT_FALSE(Find("", "nowhere.mtl", warn, materials));
    // The search list is quoted as it was given, so an empty one leaves nothing between the colon
    // and the line end.
    EXPECT_EQ(warn, "Material file [ nowhere.mtl ] not found in a path : \n");
}
