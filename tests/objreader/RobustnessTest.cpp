/*
 * Feeds the OBJ reader malformed, extreme and very large texts, then checks its return value, its
 * messages and the arrays it fills. Most tests load from memory through LoadText; the
 * self-reference and real-data tests call LoadObj with a file path, so library lookup on disk
 * takes part too. Fatal ASSERT checks come before the code that indexes or slices a result, since
 * the later lines rely on those sizes.
 */
#include "ObjTestSupport.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

using namespace objreader;
using ObjTest::LoadText;
using ObjTest::MemoryMaterialReader;

namespace
{

// Every index a successful load hands out either names a record or was warned about.
void ExpectConsistent(const ObjTest::Loaded& r)
{
    for (const shape_t& shape : r.shapes)
    {
        // These three arrays run in parallel per face entry, while indices holds three corners for
        // each: 2 triangles mean 6 indices, 2 material ids and 2 smoothing groups.
        EXPECT_EQ(shape.mesh.indices.size(), 3 * shape.mesh.num_face_vertices.size());
        EXPECT_EQ(shape.mesh.material_ids.size(), shape.mesh.num_face_vertices.size());
        EXPECT_EQ(shape.mesh.smoothing_group_ids.size(), shape.mesh.num_face_vertices.size());
    }
    EXPECT_EQ(r.attrib.vertices.size() % 3, 0u);
    EXPECT_EQ(r.attrib.colors.size() % 4, 0u);
    // There is one weight per position against three floats, so 4 positions give 12 floats in
    // vertices and 4 weights.
    EXPECT_EQ(r.attrib.vertex_weights.size() * 3, r.attrib.vertices.size());
}

} // namespace

TEST(ObjRobustness, BadTextNeverCrashes)
{
    // Built by count because a "\0" literal would convert to an empty string; joined as a
    // std::string, the zero byte stays inside the text.
    const std::string nul(1, '\0');
    struct Case
    {
        std::string name;
        std::string text;
        bool loads = true; // false: the load fails and says why in the error text
    };
    // A positive index past the end does not fail a load: 2147483647 passes in the polygon case
    // with one position present. What fails the huge indices case must therefore be 99999999999 or
    // -2147483648.
    const Case cases[] = {
        {"empty", ""},
        {"only blanks", " \t \t"},
        {"no line ending", "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3"},
        {"CR only", "v 1 2 3\rv 4 5 6\rv 7 8 9\rf 1 2 3\r"},
        {"NUL bytes",
         "v 1 2" + nul + " 3\n" + nul + "f 1 2 3\nv " + nul + "\ng " + nul + "x\no " + nul + "\n"},
        {"huge numbers", "v 1e999999999 -1e400 99999999999999999999999999\nvt 1e-99999 .\nvn -- ++ ..\n"},
        {"absurd exponents", "v 1e2147483647 1e-2147483648 0e99999999999\nv 1.5e+2147483648 1e 1e+\n"},
        {"huge indices", "v 0 0 0\nf 2147483647 99999999999 1\nf -2147483648 1 1\n", false},
        {"out of range quad", "v 0 0 0\nf 1 2 3 4\nf 1 1 1 99999999\n"},
        {"out of range polygon", "v 0 0 0\nf 1 2 3 4 5 6 7\nf 1/1/1 -1 99 2147483647 7\n"},
        {"huge tag counts", "t a 99999999999/-99999999999/2147483647\nt b 8192/8192/8192 1 2\n"},
        {"only separators", "f ////\nl / /\np //\nf 1/\nv /\n", false},
        {"usemtl without library", "usemtl\nusemtl \nusemtl a b\n"},
        {"keywords at line end", "v\nvt\nvn\nvc\nvt0\nvw\nf\nl\np\ng\no\ns\nt\nmtllib\nusemtl"},
        {"vw without pairs", "vw\nvw \nvw 1 2 3 4 5 6 7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The table is empty, so a library name that reaches this reader ends in a warning and a
        // false return, without touching the disk.
        MemoryMaterialReader reader({});
        const auto r = LoadText(c.text, &reader);
        // A mismatch here ends the whole test, so the cases after it do not run; the trace above
        // tells which one it was.
        ASSERT_EQ(r.ok, c.loads) << r.err;
        if (r.ok)
            ExpectConsistent(r);
        else
            EXPECT_NE(r.err.find("Line"), std::string::npos) << "the error names the line: " << r.err;
    }
}

TEST(ObjRobustness, InfiniteAndZeroValuesStayWhatTheySay)
{
    // The third value is the delicate one: scaling a zero mantissa by an overflowed power of ten
    // would compute 0 * infinity, which is NaN.
    const auto r = LoadText("v 1e999 -1e999 0e999\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.attrib.vertices.size(), 3u);
    EXPECT_TRUE(std::isinf(r.attrib.vertices[0]) && r.attrib.vertices[0] > 0);
    EXPECT_TRUE(std::isinf(r.attrib.vertices[1]) && r.attrib.vertices[1] < 0);
    EXPECT_EQ(r.attrib.vertices[2], 0.0f); // not NaN
}

TEST(ObjRobustness, FaceOfTenThousandCorners)
{
    std::string text;
    const int n = 10000;
    for (int k = 0; k < n; ++k)
    {
        // The corners lie counterclockwise on the unit circle, about 0.00063 apart, so they stay
        // distinct in the six decimals that std::to_string writes.
        const double angle = 2.0 * 3.14159265358979323846 * k / n;
        text += "v " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) + " 0\n";
    }
    text += "f";
    for (int k = 1; k <= n; ++k)
        text += " " + std::to_string(k);
    text += "\nf";
    // For even k this gives 10001 - k, which is odd, so the face runs 1, 9999, 3, 9997 and so on,
    // uses each odd index twice and ends on 1 again. Zero-based, that is 0, 9998, 2, 9996, which
    // is why the expected triangles below hold even numbers.
    for (int k = 1; k <= n; ++k)
        text += " " + std::to_string(k % 2 ? k : n + 1 - k); // a badly self-intersecting one
    const auto r = LoadText(text);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.shapes.size(), 1u);
    ExpectConsistent(r);
    // Each face is clipped whole: the convex one into the fan from its first corner, the other
    // zigzagging between its two halves from corner 0 on.
    using Triangle = std::array<int, 3>;
    std::vector<Triangle> triangles;
    const std::vector<int> corners = ObjTest::PositionIndices(r.shapes[0]);
    for (std::size_t k = 0; k + 2 < corners.size(); k += 3)
        triangles.push_back({corners[k], corners[k + 1], corners[k + 2]});
    // A polygon of n corners yields n - 2 triangles, here 9998 per face and 19996 in all. The
    // slices below depend on this count: the first 9998 belong to the convex face, the rest to the
    // other.
    ASSERT_EQ(triangles.size(), static_cast<std::size_t>(2 * (n - 2)));
    std::vector<Triangle> fan;
    for (int k = 1; k + 1 < n; ++k)
        fan.push_back({0, k, k + 1});
    EXPECT_EQ(std::vector<Triangle>(triangles.begin(), triangles.begin() + (n - 2)), fan);
    EXPECT_EQ(std::vector<Triangle>(triangles.begin() + (n - 2), triangles.begin() + (n - 2) + 8),
              (std::vector<Triangle>{{0, 9998, 2},
                                     {0, 2, 9996},
                                     {0, 9996, 4},
                                     {0, 4, 9994},
                                     {0, 9994, 6},
                                     {0, 6, 9992},
                                     {0, 9992, 8},
                                     {0, 8, 9990}}));
    // The tail is pinned as well as the start, so a change in clipping order that shows up late in
    // the face is still noticed.
    EXPECT_EQ(std::vector<Triangle>(triangles.end() - 8, triangles.end()),
              (std::vector<Triangle>{{3592, 6406, 3584},
                                     {3592, 3584, 6414},
                                     {6408, 3592, 6414},
                                     {6408, 6414, 3586},
                                     {3590, 6408, 3586},
                                     {3590, 3586, 6412},
                                     {6410, 3590, 6412},
                                     {6412, 3588, 6410}}));
}

TEST(ObjRobustness, LongLineWithoutEnding)
{
    // One 8 MB line of blanks and a token at the end, without a line feed.
    std::string text(8 << 20, ' ');
    text = "v" + text + "5";
    const auto r = LoadText(text);
    ASSERT_TRUE(r.ok);
    // The lone number becomes x, and the two absent coordinates are filled with zero.
    EXPECT_EQ(r.attrib.vertices, (std::vector<float>{5, 0, 0}));
}

namespace
{

// Gives each test its own directory under the system's temporary path, named after the running
// test. GoogleTest calls TearDown even after a fatal assertion, so the files go away on failure
// too.
class ObjSelfReference : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() /
               (std::string("zt_objself_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
};

} // namespace

TEST_F(ObjSelfReference, LibraryThatNamesTheModelOrNothing)
{
    const std::filesystem::path obj = root / "self.obj";
    {
        // The inner scope closes the stream, which flushes the text to disk before LoadObj opens
        // the file.
        std::ofstream out(obj, std::ios::binary);
        out << "mtllib self.obj\nmtllib self.obj missing.mtl\nmtllib .\nv 0 0 0\nf 1 1 1\n";
    }
    attrib_t attrib;
    std::vector<shape_t> shapes;
    std::vector<material_t> materials;
    std::string warn, err;
    // The warnings checked below repeat this string verbatim, closing slash included.
    const std::string folder = root.string() + "/";
    ASSERT_TRUE(LoadObj(&attrib, &shapes, &materials, &warn, &err, obj.string().c_str(), folder.c_str()))
        << err;
    // The model read as a material file is one nameless material full of unknown keys, read once;
    // a name already read does not stop the line, so the missing one behind it is still tried.
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0].unknown_parameters.at("v"), "0 0 0");
    // The second mtllib line warns about missing.mtl alone, because self.obj on the same line
    // counts as loaded. The third line has no usable name, so the general failure message follows
    // it, once.
    EXPECT_EQ(warn, "Material file [ missing.mtl ] not found in a path : " + folder +
                        "\nMaterial file [ . ] not found in a path : " + folder +
                        "\nFailed to load material file(s). Use default material.\n");
    EXPECT_EQ(shapes.size(), 1u);
}

TEST(ObjRealData, SpotTheCow)
{
    const std::filesystem::path folder =
        std::filesystem::path(ZT_SOURCE_DIR) / ".." / "shared" / "data" / "obj";
    const std::filesystem::path file = folder / "spot.obj";
    // The model is optional data outside the source directory, so its absence skips the test
    // instead of failing it.
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "no real-world data at " << folder;
    attrib_t attrib;
    std::vector<shape_t> shapes;
    std::vector<material_t> materials;
    std::string warn, err;
    ASSERT_TRUE(LoadObj(&attrib, &shapes, &materials, &warn, &err, file.string().c_str(), nullptr)) << err;
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_TRUE(warn.empty()) << warn;
    EXPECT_EQ(attrib.vertices.size(), 2930u * 3);
    EXPECT_EQ(attrib.colors.size(), 2930u * 4);
    // Texture coordinates take four floats per record, like colours, so 3225 records give 12900
    // floats.
    EXPECT_EQ(attrib.texcoords.size(), 3225u * 4);
    std::size_t triangles = 0;
    for (const shape_t& shape : shapes)
    {
        triangles += shape.mesh.num_face_vertices.size();
        for (const index_t& index : shape.mesh.indices)
        {
            EXPECT_GE(index.vertex_index, 0);
            EXPECT_LT(index.vertex_index, 2930);
            EXPECT_GE(index.texcoord_index, 0);
            EXPECT_LT(index.texcoord_index, 3225);
            // -1 marks a corner that has no normal.
            EXPECT_EQ(index.normal_index, -1);
        }
    }
    // This equals 2 * 2930 - 4, the triangle count of a closed surface without handles that uses
    // all 2930 positions.
    EXPECT_EQ(triangles, 5856u);
    // Its first position, as the file writes it.
    EXPECT_FLOAT_EQ(attrib.vertices[0], 0.348799f);
    EXPECT_FLOAT_EQ(attrib.vertices[2], -0.0832331f);
}
