/*
 * Checks how OBJ data becomes vertex and index lists, with no GPU device involved. OBJ text runs
 * through the reader and then BuildShapes, while hand-filled attribute arrays go to BuildShapes
 * directly, so index and float cases can be set exactly. The tests pin down which corners merge,
 * which array feeds which vertex field, how bounds grow, and which message a bad index or size
 * raises. The loading tests at the end write real files and pass them to Builder::LoadModel, which
 * must throw and leave the builder's shapes as they were when a file is unusable.
 */
#include "ExpectThrowMessage.hpp"

#include "ModelBuild.hpp"
#include "VertexIndexMap.hpp"
#include "ZeModel.hpp"
#include "objreader/ObjReader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

#include <sys/stat.h>

using namespace Zetorvin;
using BuildShape = ZeModel::Builder::BuildShape;

namespace
{

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The largest finite float. Bounds start at +kLargest for min and -kLargest for max, so the first
// finite position replaces both, and a shape without vertices still shows these two values.
constexpr float kLargest = 3.4028235e38f;

// The reader's result for an OBJ text, as the model builder sees it.
struct ReadObj
{
    explicit ReadObj(const std::string& text)
    {
        std::istringstream stream(text);
        std::vector<objreader::material_t> materials;
        std::string warn, err;
        // A non-fatal check, since gtest's ASSERT macros return from the function and cannot be
        // used in a constructor. After a failed parse the test goes on with whatever attrib and
        // shapes hold; warnings are dropped.
        EXPECT_TRUE(objreader::LoadObj(&attrib, &shapes, &materials, &warn, &err, &stream)) << err;
    }
    objreader::attrib_t attrib;
    std::vector<objreader::shape_t> shapes;
};

std::vector<std::shared_ptr<BuildShape>> Build(const std::string& text)
{
    const ReadObj obj(text);
    return BuildShapes(obj.attrib, obj.shapes, "test.obj");
}

// Eight corners, numbered from 1 in the faces below. Both cubes share them, so a difference in
// vertex count between the two comes from the normals alone.
const char* const kCubePositions = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                                   "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n";

std::string CubeWithNormals()
{
    // Corners are written position//normal, with the texture index left out. Each position lies on
    // three faces with three different normals, so 8 positions give 8 x 3 = 24 distinct corners.
    return std::string(kCubePositions) +
           "vn 0 0 -1\nvn 0 0 1\nvn 0 -1 0\nvn 0 1 0\nvn -1 0 0\nvn 1 0 0\n"
           "f 1//1 4//1 3//1 2//1\nf 5//2 6//2 7//2 8//2\nf 1//3 2//3 6//3 5//3\n"
           "f 4//4 8//4 7//4 3//4\nf 1//5 5//5 8//5 4//5\nf 2//6 3//6 7//6 6//6\n";
}

std::string CubeWithoutNormals()
{
    // The same six quads in the same winding, but position is now the only thing that tells
    // corners apart, so the 24 corners fall back to 8 vertices.
    return std::string(kCubePositions) + "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";
}

// A triangle whose corners all name record 0 of every array, with the arrays given.
objreader::shape_t OneTriangle(int v, int n, int t)
{
    objreader::shape_t shape;
    // The indices are zero-based here, as the reader hands them over, and -1 means absent. One
    // face of three corners is recorded to match the three entries.
    for (int corner = 0; corner < 3; ++corner)
        shape.mesh.indices.push_back({v, n, t});
    shape.mesh.num_face_vertices.push_back(3);
    return shape;
}

} // namespace

TEST(VertexDeduplication, CubeSharesCornersThatAgreeInEveryField)
{
    // Six quads are split into two triangles each, so both cubes have 6 x 2 x 3 = 36 indices.
    // Merging lowers the vertex count and leaves the index count alone.
    const auto withNormals = Build(CubeWithNormals());
    ASSERT_EQ(withNormals.size(), 1u);
    EXPECT_EQ(withNormals[0]->vertices.size(), 24u);
    EXPECT_EQ(withNormals[0]->indices.size(), 36u);

    const auto plain = Build(CubeWithoutNormals());
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->vertices.size(), 8u);
    ASSERT_EQ(plain[0]->indices.size(), 36u);
    // Vertices stand in the order of first use and every index points at an equal vertex.
    EXPECT_EQ(plain[0]->indices[0], 0u);
    // Checked with ASSERT because an index at or past 8 would point outside the vertex list.
    for (uint32_t index : plain[0]->indices)
        ASSERT_LT(index, 8u);
    for (const Vertex& vertex : plain[0]->vertices)
    {
        EXPECT_EQ(vertex.normal, glm::vec3(0.0f)); // no normal indices: zero normals
        EXPECT_EQ(vertex.uv0, glm::vec4(0.0f));
        EXPECT_EQ(vertex.uv1, glm::vec4(0.0f));
        EXPECT_EQ(vertex.color, glm::vec4(1.0f));
    }
    EXPECT_EQ(plain[0]->min, glm::vec3(-1.0f));
    EXPECT_EQ(plain[0]->max, glm::vec3(1.0f));
}

TEST(VertexDeduplication, SignedZerosMergeAndNotANumberNeverDoes)
{
    // Filled by hand, without the reader. Positions 0 and 1 differ only in the sign of their zero
    // x, and position 2 has a NaN x. The face sizes stay empty: the nine entries in mesh.indices
    // are what the builder has to turn into nine indices.
    objreader::attrib_t attrib;
    attrib.vertices = {0.0f, 1.0f, 2.0f, -0.0f, 1.0f, 2.0f, kNaN, 0.0f, 0.0f};
    // Four floats for each of the three positions, because colour is looked up with the position
    // index and a shorter array would be refused.
    attrib.colors.assign(12, 1.0f);
    objreader::shape_t shape;
    // Corner by corner: 0 appends vertex 0, 1 finds it again, the two 2s append vertices 1 and 2,
    // then 1 and 0 find vertex 0. The next two 2s append 3 and 4, and the last 0 finds vertex 0.
    for (int v : {0, 1, 2, 2, 1, 0, 2, 2, 0})
        shape.mesh.indices.push_back({v, -1, -1});
    const auto built = BuildShapes(attrib, {shape}, "zeros.obj");
    ASSERT_EQ(built.size(), 1u);
    // +0 and -0 are one vertex; each NaN corner appends its own.
    EXPECT_EQ(built[0]->indices, (std::vector<uint32_t>{0, 0, 1, 2, 0, 0, 3, 4, 0}));
    EXPECT_EQ(built[0]->vertices.size(), 5u);
    // The NaN component moves no bound; the others still count.
    EXPECT_EQ(built[0]->min, glm::vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(built[0]->max, glm::vec3(0.0f, 1.0f, 2.0f));

    Vertex plus, minus;
    // The two zeros compare equal but differ in their bits. Equal vertices must also hash alike,
    // so a hash over the raw bytes would break the lookup here.
    minus.uv1.w = -0.0f;
    EXPECT_TRUE(VerticesEqual(plus, minus));
    EXPECT_EQ(HashVertex(plus), HashVertex(minus));
    // NaN is unequal even to itself, so a vertex holding one can never be found again; HasNaN has
    // to report it from any field, here a colour component.
    Vertex nan;
    nan.color.g = kNaN;
    EXPECT_FALSE(VerticesEqual(nan, nan));
    EXPECT_TRUE(HasNaN(nan));
}

TEST(VertexDeduplication, ManyDistinctVerticesGrowTheMapAndKeepTheirIndices)
{
    std::vector<Vertex> vertices;
    // The map appends to this vector and hands out positions in it, so the vector has to outlive
    // the map.
    VertexIndexMap map(vertices);
    // Round 0 appends 5000 vertices that differ in uv0.x alone. Round 1 looks up the same values
    // and must get the old indices back, which fails if growing the map loses or renumbers an
    // entry. The final size of 5000 shows that round 1 appended nothing.
    for (uint32_t round = 0; round < 2; ++round)
        for (uint32_t i = 0; i < 5000; ++i)
        {
            Vertex vertex;
            vertex.uv0.x = static_cast<float>(i);
            ASSERT_EQ(map.FindOrAppend(vertex), i);
        }
    EXPECT_EQ(vertices.size(), 5000u);
}

TEST(VertexDeduplication, FieldsComeFromTheirArraysAndVtSilencesTheExtraSets)
{
    // Colour always follows the position index; "vc" moves later colours one place back.
    const auto coloured = Build("v 0 0 0 0.1 0.2 0.3 0.4\nvc 0.9 0.9 0.9 1\nv 1 0 0\nv 0 1 0\n"
                                "vt0 1 2 3 4\nvt1 5 6 7 8\nf 1/1 2/1 3/1\n");
    ASSERT_EQ(coloured.size(), 1u);
    const auto& v = coloured[0]->vertices;
    // The three positions differ, so nothing merges although all corners name texture record 1.
    // The colour list here is: first "v", then "vc", then the two later "v" lines, which is why
    // position 1 gets the "vc" colour.
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].color, glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(v[1].color, glm::vec4(0.9f, 0.9f, 0.9f, 1.0f)); // the "vc" entry sits at index 1
    EXPECT_EQ(v[0].uv0, glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(v[0].uv1, glm::vec4(5, 6, 7, 8));

    // Any "vt" record: uv0 from it, uv1 zero, whatever "vt0" and "vt1" hold.
    const auto withVt =
        Build("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nvt0 1 2 3 4\nvt1 5 6 7 8\nf 1/1 2/1 3/1\n");
    for (const Vertex& vertex : withVt[0]->vertices)
    {
        EXPECT_EQ(vertex.uv0, glm::vec4(0.25f, 0.75f, 0.0f, 0.0f));
        EXPECT_EQ(vertex.uv1, glm::vec4(0.0f));
    }
}

TEST(VertexDeduplication, BoundsCoverTheUsedPositionsOnlyAndShapesKeepTheirOrder)
{
    // The first face uses positions 2 to 4 and the last one 5, 2 and 3, so each shape's bounds
    // must come from its own corners. For the last, x runs from -3 to 1, y from -3 to 0 and z from
    // -3 to 5.
    const auto built = Build("v 9 9 9\nv 0 0 5\nv 1 0 5\nv 0 2 5\nv -3 -3 -3\n"
                             "o first\nf 2 3 4\no lines\nl 1 5\no second\nf 5 2 3\n");
    ASSERT_EQ(built.size(), 3u);
    // Position 1 (9, 9, 9) is used by no face: it stays out of the bounds.
    EXPECT_EQ(built[0]->min, glm::vec3(0.0f, 0.0f, 5.0f));
    EXPECT_EQ(built[0]->max, glm::vec3(1.0f, 2.0f, 5.0f));
    // A shape without faces keeps its slot, empty, with the initial bounds.
    EXPECT_TRUE(built[1]->vertices.empty());
    EXPECT_TRUE(built[1]->indices.empty());
    EXPECT_EQ(built[1]->min, glm::vec3(kLargest));
    EXPECT_EQ(built[1]->max, glm::vec3(-kLargest));
    EXPECT_EQ(built[2]->min, glm::vec3(-3.0f));
    EXPECT_EQ(built[2]->max, glm::vec3(1.0f, 0.0f, 5.0f));
}

TEST(ModelIndexChecks, EveryIndexPastItsArrayFailsNamingTheFile)
{
    // One triangle with the same index triple at all three corners, together with the record count
    // of each array. An index equal to the count is the first one out of range.
    struct Case
    {
        const char* what;
        int v, n, t;
        size_t positions, colors, normals, texcoords, texcoords0, texcoords1;
        const char* message; // null: the model builds
    };
    // Each failing row keeps the other arrays long enough, so the message tells which check fired.
    // In "position", index 3 meets 3 positions but 4 colours; in "colour", index 2 fits 3
    // positions but not 2 colours. Texture index 1 against one "vt0" and two "vt1" records fails
    // on the first set, and the other way round on the second.
    const Case cases[] = {
        {"last records of each array", 2, 1, 1, 3, 3, 2, 2, 0, 0, nullptr},
        {"absent indices read nothing", -1, -1, -1, 0, 0, 0, 0, 0, 0, nullptr},
        {"position", 3, -1, -1, 3, 4, 0, 0, 0, 0, "positions"},
        {"colour", 2, -1, -1, 3, 2, 0, 0, 0, 0, "colours"},
        {"normal", 0, 2, -1, 3, 3, 2, 0, 0, 0, "normals"},
        {"vt", 0, -1, 2, 3, 3, 0, 2, 0, 0, "texture coordinates"},
        {"vt0 without vt", 0, -1, 1, 3, 3, 0, 0, 1, 2, "texture coordinates"},
        {"vt1 without vt", 0, -1, 1, 3, 3, 0, 0, 2, 1, "second texture coordinates"},
        {"no texture coordinates at all", 0, -1, 0, 3, 3, 0, 0, 0, 0, "texture coordinates"},
        {"vt makes vt1 irrelevant", 0, -1, 1, 3, 3, 0, 2, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        objreader::attrib_t attrib;
        // Counts are in records while the arrays are flat floats: three per position and normal,
        // four per colour and texture coordinate. A wrong factor would shift the limit under test.
        attrib.vertices.assign(3 * c.positions, 0.5f);
        attrib.colors.assign(4 * c.colors, 0.5f);
        attrib.normals.assign(3 * c.normals, 0.5f);
        attrib.texcoords.assign(4 * c.texcoords, 0.5f);
        attrib.texcoords0.assign(4 * c.texcoords0, 0.5f);
        attrib.texcoords1.assign(4 * c.texcoords1, 0.5f);
        const std::vector<objreader::shape_t> shapes = {OneTriangle(c.v, c.n, c.t)};
        // A null message marks a row that must build, and its three corners must come out as three
        // indices.
        if (!c.message)
        {
            EXPECT_EQ(BuildShapes(attrib, shapes, "Resources/Models/bad.obj").at(0)->indices.size(), 3u);
            continue;
        }
        const std::string expected =
            std::string("ZETORIVN ERROR::Model file [Resources/Models/bad.obj] has a face index past its ") +
            c.message + "!";
        ZetorvinTest::ExpectThrowMessage([&] { BuildShapes(attrib, shapes, "Resources/Models/bad.obj"); },
                                         expected.c_str());
    }
}

TEST(ModelIndexChecks, ShapesBeyondThe32BitCopySizeFailNamingTheFile)
{
    // A copy must stay below 2^32 bytes. With 72-byte vertices, 59652323 give 4294967256 bytes and
    // fit, while one more gives 4294967328. For four-byte indices the limit falls between
    // 1073741823 and 1073741824.
    EXPECT_TRUE(FitsOneCopy(59652323, sizeof(Vertex)));
    EXPECT_FALSE(FitsOneCopy(59652324, sizeof(Vertex)));
    EXPECT_TRUE(FitsOneCopy(1073741823, sizeof(uint32_t)));
    EXPECT_FALSE(FitsOneCopy(1073741824, sizeof(uint32_t)));
    EXPECT_NO_THROW(CheckShapeCopySize(59652323, 1073741823, "big.obj"));
    // Each pair breaks one limit and keeps the other small, so vertices and indices are both shown
    // to be checked on their own.
    for (const auto& [vertices, indices] : {std::pair<size_t, size_t>{59652324, 3}, {3, 1073741824}})
        ZetorvinTest::ExpectThrowMessage([&] { CheckShapeCopySize(vertices, indices, "big.obj"); },
                                         "ZETORIVN ERROR::Model file [big.obj] has a shape too large for one "
                                         "upload!");
}

TEST(ModelLoading, FailedReadsAndBadIndicesThrowAndLeaveTheBuilderAsItWas)
{
    ZeModel::Builder builder;
    ZetorvinTest::ExpectThrowMessage([&] { builder.LoadModel("no/such/model.obj"); },
                                     "ZETORIVN ERROR:: Cannot open file [no/such/model.obj]\n");
    EXPECT_TRUE(builder.shapes.empty());

    const auto folder = std::filesystem::temp_directory_path() / "zt_model_build_test";
    std::filesystem::create_directories(folder);
    const std::string good = (folder / "good.obj").string();
    const std::string bad = (folder / "bad.obj").string();
    // The unnamed stream is closed at the end of the statement, so the text is on disk before
    // LoadModel opens the file.
    std::ofstream(good) << CubeWithNormals();
    // Accepted by the reader with an end-of-file warning only.
    std::ofstream(bad) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 4\n";

    // The good file goes first so that the builder holds one shape when the bad load fails. The
    // count must still be 1 afterwards: the bad file may neither clear the list nor add the valid
    // part of its own content. Its second face names position 4 of 3.
    builder.LoadModel(good);
    ASSERT_EQ(builder.shapes.size(), 1u);
    const std::string expected =
        "ZETORIVN ERROR::Model file [" + bad + "] has a face index past its positions!";
    ZetorvinTest::ExpectThrowMessage([&] { builder.LoadModel(bad); }, expected.c_str());
    EXPECT_EQ(builder.shapes.size(), 1u);
    std::filesystem::remove_all(folder);
}

// Every model that cannot be used is refused with one message naming its file: the reader's
// parse errors get the file behind their line numbers, a path that is no regular file is not
// opened (a pipe would block the load for ever), and a file that reads without error but holds
// no face is refused rather than loaded as a model that draws nothing.
TEST(ModelLoading, EveryUnusableModelFileIsRefusedNamingTheFile)
{
    const auto folder = std::filesystem::temp_directory_path() / "zt_model_refused_test";
    // Leftovers of an interrupted run must go first, because mkfifo fails when its path already
    // exists.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    // The length is passed explicitly since the text holds zero bytes, at which a plain C string
    // would end. The literal is cut after each "\0" that a digit follows; joined up, "\0" and "0"
    // would be read as one octal escape.
    const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("v\0 \0"
                                                                       "0\0 \0"
                                                                       "0\0 \0"
                                                                       "0\0\n\0",
                                                                       16);
    struct Case
    {
        const char* what;
        std::function<void(const std::string& path)> make;
        std::string message; // behind "ZETORIVN ERROR::"; "@" stands for the path
    };
    // The inner lambda keeps its own copy of the content, because it runs long after this call has
    // returned. Binary mode writes the bytes unchanged.
    const auto text = [](std::string content)
    { return [content](const std::string& path) { std::ofstream(path, std::ios::binary) << content; }; };
    const std::string noFaces = "Model file [@] has no faces!";
    const Case cases[] = {
        {"a zero index", text(triangle + "f 0 1 2\n"),
         " A zero value index found (will have a value of -1 for normal and tex indices. Line 4).\n"
         "Failed to parse `f' line (e.g. a zero value for vertex index or invalid relative vertex index). "
         "Line 4).\nModel file [@] could not be read!"},
        {"a relative index before the first record", text(triangle + "f -5 1 2\n"),
         " Failed to parse `f' line (e.g. a zero value for vertex index or invalid relative vertex index). "
         "Line 4).\nModel file [@] could not be read!"},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); },
         " Cannot open file [@]: it is a folder\n"},
        {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         " Cannot open file [@]: it is not a regular file\n"},
        {"an empty file", text(""), noFaces},
        {"vertices only", text(triangle), noFaces},
        {"cut before its faces", text(triangle + "vn 0 0 1\ng body\nusemtl red\n"), noFaces},
        {"polylines only", text(triangle + "l 1 2 3\n"), noFaces},
        {"UTF-16 text",
         text(utf16 + std::string("f\0 \0"
                                  "1\0 \0"
                                  "1\0 \0"
                                  "1\0\n\0",
                                  16)),
         noFaces},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Every case gets a path of its own, so a folder or pipe made by one is not in the way of
        // the next.
        const std::string path = (folder / ("model" + std::to_string(index++) + ".obj")).string();
        c.make(path);
        std::string expected = "ZETORIVN ERROR::" + c.message;
        // Replaces one "@" per pass until none is left, which relies on the path containing no "@"
        // itself.
        for (size_t at; (at = expected.find('@')) != std::string::npos;)
            expected.replace(at, 1, path);
        ZeModel::Builder builder;
        ZetorvinTest::ExpectThrowMessage([&] { builder.LoadModel(path); }, expected.c_str());
        EXPECT_TRUE(builder.shapes.empty());
    }
    std::filesystem::remove_all(folder);
}
