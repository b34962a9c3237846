/*
 * Runs short object texts through the whole loader and checks geometry, shapes, materials,
 * warnings and errors, with message texts compared word for word. Records fill shared lists of
 * positions, normals and texture coordinates, while faces, lines and points refer to those lists
 * and gather into a shape until a group, an object or the end closes it. Because of that the order
 * of lines matters in many tests: relative indices count from what has been read so far, and some
 * faces wait for later positions. The final tests go through files on disk to cover the lookup of
 * material libraries.
 */
#include "ObjTestSupport.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace objreader;
using ObjTest::LoadText;
using ObjTest::MemoryMaterialReader;
using ObjTest::PositionIndices;

namespace
{
using Floats = std::vector<float>;
}

TEST(ObjRecords, VertexWithWeightOrColour)
{
    // One operand list with what it must leave in the three attribute lists. The count tells how
    // the operands were understood: 3 for a position, 4 with a weight, 7 with a colour.
    struct Case
    {
        const char* line;
        Floats position, weight, colour;
        int count; // what parseVertexWithColor returns for the operands
    };
    // A fourth number alone is a weight, and it also lands in the first colour channel. Four extra
    // numbers are a colour, whose first channel doubles as the weight, so 0.1 appears in both
    // lists. With two or three extra numbers neither reading fits, and they are dropped: "v 1 2 3
    // 0.1 0.2" gives weight 1 and white. Numbers behind the seventh are ignored, and a missing
    // coordinate becomes 0 while the count stays 3.
    const Case cases[] = {
        {"v 1 2 3", {1, 2, 3}, {1}, {1, 1, 1, 1}, 3},
        {"v 1 2 3 0.5", {1, 2, 3}, {0.5f}, {0.5f, 1, 1, 1}, 4},
        {"v 1 2 3 0.1 0.2", {1, 2, 3}, {1}, {1, 1, 1, 1}, 3},
        {"v 1 2 3 0.1 0.2 0.3", {1, 2, 3}, {1}, {1, 1, 1, 1}, 3},
        {"v 1 2 3 0.1 0.2 0.3 0.4", {1, 2, 3}, {0.1f}, {0.1f, 0.2f, 0.3f, 0.4f}, 7},
        {"v 1 2 3 0.1 0.2 0.3 0.4 9 9", {1, 2, 3}, {0.1f}, {0.1f, 0.2f, 0.3f, 0.4f}, 7},
        {"v 1 2 3 x 0.2 0.3 0.4", {1, 2, 3}, {1}, {1, 1, 1, 1}, 3},
        {"v 1 2", {1, 2, 0}, {1}, {1, 1, 1, 1}, 3},
        {"v", {}, {}, {}, 0}, // no blank behind the keyword: not a vertex record
        {"v\t-1.5e1\t.5 +2", {-15, 0.5f, 2}, {1}, {1, 1, 1, 1}, 3},
        {"v 1234567.1234567 -0.000001 12345678.5 0.30000001192092896",
         {1234567.1234567f, -0.000001f, 12345678.5f},
         {0.30000001192092896f},
         {0.30000001192092896f, 1, 1, 1},
         4},
    };
    for (const Case& c : cases)
    {
        const auto r = LoadText(std::string(c.line) + "\n");
        ASSERT_TRUE(r.ok) << c.line;
        EXPECT_EQ(r.attrib.vertices, c.position) << c.line;
        EXPECT_EQ(r.attrib.vertex_weights, c.weight) << c.line;
        EXPECT_EQ(r.attrib.colors, c.colour) << c.line;
        // The lone "v" has no operands behind it, and the offset of 2 used below would point past
        // the end of its text.
        if (c.count == 0)
            continue;
        // The routine itself, on a plain text and, as the reader calls it, on a padded line.
        std::istringstream in(std::string(c.line + 2));
        LineBuffer line;
        safeGetline(in, line);
        // The end pointer is optional. With null the routine must find the end of the text by
        // itself, with the padded end it may use the padding, and both ways have to agree.
        for (const char* textEnd : {static_cast<const char*>(nullptr), line.PaddedEnd()})
        {
            SCOPED_TRACE(textEnd ? "padded line" : "plain text");
            float v[7] = {};
            // The cursor is set anew in each pass because the routine takes it as a place to read
            // on from.
            const char* cursor = line.c_str();
            EXPECT_EQ(parseVertexWithColor(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], cursor, 0.0, 0.0,
                                           0.0, textEnd),
                      c.count)
                << c.line;
            EXPECT_EQ(Floats(v, v + 3), c.position) << c.line;
            // The four values behind the position hold the colour, with the weight as its first
            // channel. This is the same layout that the loader stores in its colour list.
            EXPECT_EQ(Floats(v + 3, v + 7), c.colour) << c.line;
        }
    }
}

TEST(ObjRecords, NumbersReadAsTheTokenRoutineReadsThem)
{
    // The reader takes the common short numbers a word at a time; every number must come out bit
    // for bit as parseReal makes it, in every record and at every length around the word size.
    std::vector<std::string> texts = {"0",
                                      "1",
                                      "-0",
                                      "-0.0",
                                      "+7",
                                      "0.1",
                                      "0.123",
                                      "0.1234",
                                      "123.4567",
                                      "-150.125",
                                      "9999999.9999999",
                                      "1234567.1234567",
                                      "12345678.5",
                                      "1.12345678",
                                      "0.123456789",
                                      "00000001.5",
                                      ".5",
                                      "-.5",
                                      "5.",
                                      ".",
                                      "-",
                                      "1e3",
                                      "1.5E-2",
                                      "2.e1",
                                      "1.5e",
                                      "12abc",
                                      "1.5x",
                                      "1.5/2",
                                      "abc",
                                      "--1",
                                      "3.14159265358979",
                                      "1.0000001",
                                      "2.9999999",
                                      "16777217",
                                      "0.30000001192092896",
                                      "-0.000001",
                                      "7\xC3\xA9"};
    // A fixed start value makes the 20000 texts the same in each run, so a failure can be
    // repeated. The unsigned arithmetic wraps at 2^32 by definition.
    std::uint32_t state = 2024;
    for (int k = 0; k < 20000; ++k)
    {
        state = state * 1664525u + 1013904223u;
        // The top three bits and bits 5 to 7 choose the two lengths, each from 0 to 7. Both are
        // taken before the state moves on in the fraction loop.
        const int integerDigits = static_cast<int>(state >> 29);     // 0 to 7
        const int fractionDigits = static_cast<int>(state >> 5 & 7); // 0 to 7
        std::string text = (state & 1) ? "-" : "";
        for (int d = 0; d < integerDigits; ++d)
            text += static_cast<char>('0' + (state >> (d + 8)) % 10);
        // The point is added even if both lengths are 0, so texts such as "." and "-." without a
        // digit are tested too. They must give the default 0 from both routes.
        text += ".";
        for (int d = 0; d < fractionDigits; ++d)
        {
            state = state * 1664525u + 1013904223u;
            text += static_cast<char>('0' + (state >> 16) % 10);
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts)
    {
        // Parsing the lone text gives the reference value. The 0.0 is what the routine returns for
        // a text that is no number, such as "abc".
        const char* cursor = text.c_str();
        const float expected = parseReal(cursor, 0.0);
        // Each text stands in front of a blank, a tab and a line end, and in four kinds of record,
        // because a number's end may be found differently in each of these places.
        const auto r = LoadText("v " + text + " " + text + "\t" + text + "\nvt " + text + "\nvn 1 " + text +
                                "\nvc " + text + "\n");
        ASSERT_TRUE(r.ok) << text;
        // The "v" record adds four colour values of its own, so the first channel of the "vc"
        // record is at index 4.
        const Floats read = {r.attrib.vertices[0],  r.attrib.vertices[1], r.attrib.vertices[2],
                             r.attrib.texcoords[0], r.attrib.normals[1],  r.attrib.colors[4]};
        // The bits are compared, not the values, because -0 and 0 are equal as floats. A lost sign
        // on the text "-0" would go unnoticed otherwise.
        for (const float value : read)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected)) << text;
    }
}

TEST(ObjRecords, TexcoordNormalAndColourRecords)
{
    const auto r = LoadText("v 0 0 0\n"
                            "vt 0.25 0.75 0.5\n"
                            "vt\n" // not a record
                            "vt 1\n"
                            "vt0 1 2\n"
                            "vt1 1 2 3 4 5\n"
                            "vn 0 1\n"
                            "vc 0.5\n"
                            "v 1 1 1\n"
                            "vc\t0.1 0.2 0.3 0.4\n"
                            "vp 1 2 3\n");
    ASSERT_TRUE(r.ok);
    // Each "vt" takes four floats: the third operand, 0.5, is dropped and the last two places are
    // 0. Two records therefore give eight values, and a texture index has to be multiplied by four
    // to reach its data.
    EXPECT_EQ(r.attrib.texcoords, (Floats{0.25f, 0.75f, 0, 0, 1, 0, 0, 0}));
    // The numbered sets keep all four operands. Missing ones become 0, except the last, which
    // becomes 1, and the fifth operand of "vt1" is ignored.
    EXPECT_EQ(r.attrib.texcoords0, (Floats{1, 2, 0, 1}));
    EXPECT_EQ(r.attrib.texcoords1, (Floats{1, 2, 3, 4}));
    EXPECT_EQ(r.attrib.normals, (Floats{0, 1, 0}));
    // Colours in line order: v, vc, v, vc.
    EXPECT_EQ(r.attrib.colors, (Floats{1, 1, 1, 1, 0.5f, 0, 0, 1, 1, 1, 1, 1, 0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_TRUE(r.attrib.texcoord_ws.empty());
    EXPECT_TRUE(r.shapes.empty());
    EXPECT_TRUE(r.warn.empty());
}

TEST(ObjRecords, SkinWeights)
{
    // One "vw" line with its outcome. The failure text is set only in the cases that must fail and
    // is read only there.
    struct Case
    {
        const char* line;
        bool ok;
        int vertex;
        std::vector<std::pair<int, float>> pairs;
        const char* failure = nullptr; // what the error says of the joint
    };
    // The joint and weight come in pairs, and an odd last joint gets weight 0. No pair at all is
    // valid too. The joint is read as a real number and cut to an integer, so 2.9 becomes 2, and
    // that is why the range limit is tested with a float. A word such as "x" is reported as
    // negative, just like -1.
    const Case cases[] = {
        {"vw 3 0 0.5 1 0.5", true, 3, {{0, 0.5f}, {1, 0.5f}}},
        {"vw 3 1", true, 3, {{1, 0.0f}}},
        {"vw 3", true, 3, {}},
        {"vw 3 ", true, 3, {}},
        {"vw 3 2.9 1", true, 3, {{2, 1.0f}}},
        {"vw 3 2147483520 1", true, 3, {{2147483520, 1.0f}}}, // the largest float below 2^31
        {"vw 3 -1 0.5", false, 0, {}, "negative"},
        {"vw 3 x 0.5", false, 0, {}, "negative"},
        // A joint beyond 32 bits is refused, not truncated, and not called negative.
        {"vw 3 2147483648 0.5", false, 0, {}, "out of range"},
        {"vw 3 1e20 0.5", false, 0, {}, "out of range"},
    };
    for (const Case& c : cases)
    {
        const auto r = LoadText(std::string("v 0 0 0\n") + c.line + "\n");
        EXPECT_EQ(r.ok, c.ok) << c.line;
        if (!c.ok)
        {
            EXPECT_EQ(r.err, std::string("Failed parse `vw' line. joint_id is ") + c.failure + ". line 2.)\n")
                << c.line;
            // The position was read without trouble, yet nothing of it reaches the caller once a
            // later line has failed.
            EXPECT_TRUE(r.attrib.vertices.empty());
            continue;
        }
        ASSERT_EQ(r.attrib.skin_weights.size(), 1u) << c.line;
        const auto& w = r.attrib.skin_weights[0];
        EXPECT_EQ(w.vertex_id, c.vertex);
        ASSERT_EQ(w.weightValues.size(), c.pairs.size()) << c.line;
        for (std::size_t k = 0; k < c.pairs.size(); ++k)
        {
            EXPECT_EQ(w.weightValues[k].joint_id, c.pairs[k].first) << c.line;
            EXPECT_EQ(w.weightValues[k].weight, c.pairs[k].second) << c.line;
        }
    }
}

TEST(ObjIndices, RelativeAndAbsoluteCorners)
{
    // Four positions, two texture coordinates and one normal are read before the faces. A relative
    // index counts back from the size of its own list, so -1/-1 means position 4 - 1 = 3 and
    // texture coordinate 2 - 1 = 1. Absolute indices start at 1 in the text and at 0 in the
    // result, and an absent part is stored as -1.
    const auto r = LoadText("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
                            "f -1/-1 -2/-2 -3/-1\n"
                            "f 1//1 2//-1 3//1\n"
                            "f 1/2/1 2/1/1 3/2/1\n"
                            "f 1 2 3\n");
    ASSERT_TRUE(r.ok) << r.err;
    ASSERT_EQ(r.shapes.size(), 1u);
    const auto& idx = r.shapes[0].mesh.indices;
    ASSERT_EQ(idx.size(), 12u);
    const int expected[12][3] = {// v, vt, vn
                                 {3, 1, -1}, {2, 0, -1}, {1, 1, -1}, {0, -1, 0},  {1, -1, 0},  {2, -1, 0},
                                 {0, 1, 0},  {1, 0, 0},  {2, 1, 0},  {0, -1, -1}, {1, -1, -1}, {2, -1, -1}};
    for (int k = 0; k < 12; ++k)
    {
        EXPECT_EQ(idx[k].vertex_index, expected[k][0]) << k;
        EXPECT_EQ(idx[k].texcoord_index, expected[k][1]) << k;
        EXPECT_EQ(idx[k].normal_index, expected[k][2]) << k;
    }
    EXPECT_EQ(r.shapes[0].mesh.num_face_vertices, (std::vector<std::uint32_t>{3, 3, 3, 3}));
    // The material list has one entry per face, not per corner, and -1 stands for no material.
    EXPECT_EQ(r.shapes[0].mesh.material_ids, (std::vector<int>{-1, -1, -1, -1}));
    EXPECT_TRUE(r.warn.empty()) << r.warn;
}

TEST(ObjIndices, IndicesOfEveryLength)
{
    // Polyline corners are copied unchecked, so they show the index conversion itself: every digit
    // count, signs, leading zeros and white space, trailing text and saturation.
    const auto r = LoadText("v 0 0 0\n"
                            "l 1 22 333 4444 55555 666666 7777777 88888888 999999999 2147483647 2147483648 "
                            "00012 +5 7x 9/8/7 3a/4b/5c 1234567/7654321/12345678\n");
    ASSERT_TRUE(r.ok) << r.err;
    ASSERT_EQ(r.shapes.size(), 1u);
    const auto& idx = r.shapes[0].lines.indices;
    // Each value is one less than in the text. The number 2147483648 does not fit an int, so it is
    // held at 2147483647 and gives the same 2147483646 as its neighbour. In "7x" the number ends
    // at the letter and the rest of the word is skipped.
    const std::vector<int> expected{0,       21,       332,       4443,       55554,      666665,
                                    7777776, 88888887, 999999998, 2147483646, 2147483646, 11,
                                    4,       6,        8,         2,          1234566};
    ASSERT_EQ(idx.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(idx[k].vertex_index, expected[k]) << k;
    EXPECT_EQ(idx[14].texcoord_index, 7);
    EXPECT_EQ(idx[14].normal_index, 6);
    // Letters behind a number do not end the corner: the reader moves on to the next slash, so
    // "3a/4b/5c" still gives three indices.
    EXPECT_EQ(idx[15].texcoord_index, 3);
    EXPECT_EQ(idx[15].normal_index, 4);
    EXPECT_EQ(idx[16].texcoord_index, 7654320);
    EXPECT_EQ(idx[16].normal_index, 12345677);
}

TEST(ObjIndices, FullCornersOfEveryShape)
{
    // Corners whose indices have one to seven digits are read a word at a time; every other shape
    // of corner (longer indices, zero, relative or trailing text) must read exactly the same.
    struct Case
    {
        std::string corners;
        std::vector<std::array<int, 3>> expected; // v, vt, vn
        std::string warn;
    };
    const std::string zero =
        "A zero value index found (will have a value of -1 for normal and tex indices. Line 4).\n";
    // A zero texture or normal index is stored as -1 with a warning, and the polyline stays valid.
    // The corner "2/" counts as such a zero, since there is no digit behind its slash, so "1//0
    // 2/" warns twice. The case with a NUL passes an explicit length to keep the text behind it in
    // the string, and the line must end at that NUL with one corner.
    const Case cases[] = {
        {"1/2/3", {{0, 1, 2}}, ""},
        {"1234567/7654321/1000000", {{1234566, 7654320, 999999}}, ""},
        {"12345678/2/3 4/12345678/6 7/8/12345678",
         {{12345677, 1, 2}, {3, 12345677, 5}, {6, 7, 12345677}},
         ""},
        {"0000001/0000002/0000003\t4/5/6\r", {{0, 1, 2}, {3, 4, 5}}, ""},
        {"1/2/3x 4/5/6", {{0, 1, 2}, {3, 4, 5}}, ""},
        {"1/0/3 1/2/0", {{0, -1, 2}, {0, 1, -1}}, zero + zero},
        {"-1/-1/-1 +1/1/1", {{0, 0, 0}, {0, 0, 0}}, ""},
        {std::string("1/2/3\0 4/5/6", 13), {{0, 1, 2}}, ""},
        {"1//3 4/5 6\t7//8\r", {{0, -1, 2}, {3, 4, -1}, {5, -1, -1}, {6, -1, 7}}, ""},
        {"7654321//1234567 1234567/7654321 12345678//1 1//12345678 1/12345678",
         {{7654320, -1, 1234566},
          {1234566, 7654320, -1},
          {12345677, -1, 0},
          {0, -1, 12345677},
          {0, 12345677, -1}},
         ""},
        {"1\xC3\xA9/2 3 4/5\xC3\xA9 6//7x", {{0, 1, -1}, {2, -1, -1}, {3, 4, -1}, {5, -1, 6}}, ""},
        {"1//0 2/", {{0, -1, -1}, {1, -1, -1}}, zero + zero},
    };
    for (const Case& c : cases)
    {
        const auto r = LoadText("v 0 0 0\nvt 0 0\nvn 0 0 1\nl " + c.corners + "\n");
        ASSERT_TRUE(r.ok) << c.corners << ": " << r.err;
        ASSERT_EQ(r.shapes.size(), 1u) << c.corners;
        const auto& idx = r.shapes[0].lines.indices;
        // The count has to match before the loop runs, because the loop uses the loaded length to
        // index the expected corners.
        ASSERT_EQ(idx.size(), c.expected.size()) << c.corners;
        for (std::size_t k = 0; k < idx.size(); ++k)
        {
            EXPECT_EQ(idx[k].vertex_index, c.expected[k][0]) << c.corners << " corner " << k;
            EXPECT_EQ(idx[k].texcoord_index, c.expected[k][1]) << c.corners << " corner " << k;
            EXPECT_EQ(idx[k].normal_index, c.expected[k][2]) << c.corners << " corner " << k;
        }
        EXPECT_EQ(r.warn, c.warn) << c.corners;
    }
}

TEST(ObjIndices, FailuresAndWarnings)
{
    const std::string fFail =
        "Failed to parse `f' line (e.g. a zero value for vertex index or invalid relative "
        "vertex index). Line ";
    const std::string zero =
        "A zero value index found (will have a value of -1 for normal and tex indices. Line ";
    struct Case
    {
        std::string body; // behind three positions
        bool ok;
        std::string warn;
        std::string err;
    };
    const Case cases[] = {
        {"f -5 1 2\n", false, "", fFail + "4).\n"},
        {"f 0 1 2\n", false, zero + "4).\n", fFail + "4).\n"},
        {"f 1/0 2/0 3/0\n", true, zero + "4).\n" + zero + "4).\n" + zero + "4).\n", ""},
        {"l 1 0\n", false, zero + "4).\n",
         "Failed to parse `l' line (e.g. a zero value for vertex index. Line 4).\n"},
        {"p -9\n", false, "", "Failed to parse `p' line (e.g. a zero value for vertex index. Line 4).\n"},
        {"f 1 2 7\n# end\n\n", true, "Vertex indices out of bounds (line 6.)\n\n", ""},
        {"vn 0 0 1\nf 1//2 2//1 3//1\n", true, "Vertex normal indices out of bounds (line 5.)\n\n", ""},
        {"f 1/2 2/1 3/1\n", true, "Vertex texcoord indices out of bounds (line 4.)\n\n", ""},
        {"f 1/-1 2/1 3/1\n", false, "", fFail + "4).\n"}, // a relative texcoord with no "vt" read
        {"l 1 9\np 12\n", true, "", ""},                  // only faces are bounds-checked
    };
    for (const Case& c : cases)
    {
        const auto r = LoadText("v 0 0 0\nv 1 0 0\nv 0 1 0\n" + c.body);
        EXPECT_EQ(r.ok, c.ok) << c.body;
        EXPECT_EQ(r.warn, c.warn) << c.body;
        EXPECT_EQ(r.err, c.err) << c.body;
        if (!c.ok)
        {
            EXPECT_TRUE(r.attrib.vertices.empty()) << "the attribute set is written only on success";
            EXPECT_TRUE(r.attrib.colors.empty());
            EXPECT_TRUE(r.shapes.empty());
        }
    }
    const auto zeroTex = LoadText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/0 2/0 3/0\n");
    for (const auto& index : zeroTex.shapes.at(0).mesh.indices)
        EXPECT_EQ(index.texcoord_index, -1);
}

TEST(ObjIndices, FailedLoadKeepsEarlierShapesAndUntouchedLists)
{
    std::istringstream in("v 0 0 0\nv 1 0 0\nv 0 1 0\ng a\nf 1 2 3\ng b\nf 1 2 3\nf 0 1 2\nf 1 2 3\n");
    attrib_t attrib;
    attrib.vertex_weights = {42.0f};
    std::vector<shape_t> shapes;
    std::vector<material_t> materials;
    std::string warn, err;
    EXPECT_FALSE(LoadObj(&attrib, &shapes, &materials, &warn, &err, &in));
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].name, "a");
    // The preset value is still there because the attributes are collected separately and handed
    // over only when the load succeeds. Callers must not take a non-empty shape list as a sign of
    // success.
    EXPECT_EQ(attrib.vertex_weights, Floats{42.0f});
    EXPECT_TRUE(attrib.vertices.empty());
    EXPECT_EQ(err.substr(err.size() - 4), "8).\n"); // the failing line's message is the last text
}

TEST(ObjIndices, AbsentTextsDropMessagesOnly)
{
    // The zero index would bring both a warning and an error, so both null pointers are put to use
    // in this run.
    std::istringstream in("v 0 0 0\nf 0 1 1\n");
    attrib_t attrib;
    std::vector<shape_t> shapes;
    std::vector<material_t> materials;
    EXPECT_FALSE(LoadObj(&attrib, &shapes, &materials, nullptr, nullptr, &in));
    // Position indices 2 and 3 are out of bounds and the material is unknown, so there are
    // warnings to drop. The return value and the shape must be the same as with a text to write
    // to.
    std::istringstream ok("v 0 0 0\nf 1 2 3\ng\nusemtl x\nmtllib\n");
    MemoryMaterialReader reader({});
    EXPECT_TRUE(LoadObj(&attrib, &shapes, &materials, nullptr, nullptr, &ok, &reader));
    EXPECT_EQ(shapes.size(), 1u);
}

TEST(ObjGroups, NamesOfGroupsAndObjects)
{
    struct Case
    {
        std::string line;
        std::string name;
        std::string warn;
    };
    // The two records treat blanks differently. A group name is split into words that are joined
    // again with one space, so "a  b" becomes "a b". An object name is the rest of the line behind
    // one separator, with its inner, leading and trailing blanks kept.
    const Case cases[] = {
        {"g a", "a", ""},
        {"g a  b", "a b", ""},
        {"g\ta\t\tb c ", "a b c", ""},
        {"g ", "", "Empty group name. line: 2\n"},
        {"o  My Object ", " My Object ", ""},
        {"o x\ty", "x\ty", ""},
    };
    for (const Case& c : cases)
    {
        // A shape without elements would not be stored, so a face follows the name. Using the one
        // position three times is enough for that.
        const auto r = LoadText("v 0 0 0\n" + c.line + "\nf 1 1 1\n");
        ASSERT_TRUE(r.ok) << c.line;
        ASSERT_EQ(r.shapes.size(), 1u) << c.line;
        EXPECT_EQ(r.shapes[0].name, c.name) << c.line;
        EXPECT_EQ(r.warn, c.warn) << c.line;
    }
    // "g" without a blank behind it is no record at all: the earlier name stays.
    const auto bare = LoadText("g first\nv 0 0 0\ng\nf 1 1 1\n");
    ASSERT_EQ(bare.shapes.size(), 1u);
    EXPECT_EQ(bare.shapes[0].name, "first");
    EXPECT_TRUE(bare.warn.empty());
}

TEST(ObjGroups, ShapesCloseAtGroupsAndObjects)
{
    // Faces in front of the first group form a shape with an empty name. The group called "empty"
    // has no elements and leaves no shape behind, so five sections give four shapes.
    const auto r = LoadText("v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                            "f 1 2 3\n"
                            "g lines\nl 1 2 3\n"
                            "g empty\n"
                            "o points\np 1 2\np 3\n"
                            "g tri\nf 1 2 3\nf 3 2 1\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.shapes.size(), 4u);
    EXPECT_EQ(r.shapes[0].name, "");
    EXPECT_EQ(PositionIndices(r.shapes[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.shapes[1].name, "lines");
    EXPECT_EQ(r.shapes[1].lines.num_line_vertices, std::vector<int>{3});
    EXPECT_TRUE(r.shapes[1].mesh.indices.empty());
    EXPECT_EQ(r.shapes[2].name, "points");
    // Points are kept as one flat list, so "p 1 2" and "p 3" together give three entries and the
    // division into lines is lost. Polylines do keep their corner counts.
    EXPECT_EQ(r.shapes[2].points.indices.size(), 3u);
    EXPECT_EQ(r.shapes[3].name, "tri");
    EXPECT_EQ(PositionIndices(r.shapes[3]), (std::vector<int>{0, 1, 2, 2, 1, 0}));
}

TEST(ObjGroups, PolylineCornersAndEmptyRecords)
{
    // Two blanks behind the keyword are allowed. An "l" with a blank but no corners is still
    // stored as a polyline of length 0, so code that walks the counts must accept 0.
    const auto r = LoadText("v 0 0 0\nv 1 0 0\nl  1 2\nl 1/1 2/2\nl \nf \n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.shapes.size(), 1u);
    EXPECT_EQ(r.shapes[0].lines.num_line_vertices, (std::vector<int>{2, 2, 0}));
    // Entry 2 is the first corner of the second polyline, since the first one used two entries.
    // Its texture index 1 becomes 0 although no "vt" was read, as polylines are not checked
    // against the lists.
    EXPECT_EQ(r.shapes[0].lines.indices[2].texcoord_index, 0);
    // The corner-less face is pending like any other and then dropped by the assembly.
    EXPECT_EQ(r.warn, "Degenerated face found\n.");
}

TEST(ObjGroups, FlushSeesOnlyPositionsReadSoFar)
{
    // The quad's positions arrive only after the flush of "g": it is dropped, the triangle kept.
    const auto r = LoadText("f 1 2 3 4\nf 1 2 3\ng next\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.shapes.size(), 1u);
    EXPECT_EQ(PositionIndices(r.shapes[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.warn, "Face with invalid vertex index found.\n");
}

TEST(ObjGroups, FacesThatNeedLaterPositionsWaitForTheFlush)
{
    // Triangles and quadrilaterals whose positions are all read go into the shape as they come;
    // a quadrilateral behind them that names positions read only later must still wait for the
    // flush, which sees them and splits it on its shorter diagonal (here 1-3), without a warning.
    const std::string text = "v 0 0 0\nv 1 0 0\nv 1 1 0\n"
                             "f 1 2 3\nf 1 2 3 1\nf 1 2 3\nf 1 2 3 4\nf 1 2 3\n"
                             "v 0 5 0\n";
    const auto r = LoadText(text);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.warn, "");
    ASSERT_EQ(r.shapes.size(), 1u);
    // The list keeps the order of the faces in the text: the last triangle comes after the waiting
    // quadrilateral, though its own positions were ready. For "1 2 3 1" the squared diagonals are
    // 2 between corners 0 and 2 and 1 between corners 1 and 3, so it splits into 0 1 0 and 1 2 0.
    // For "1 2 3 4" they are 2 and 26, because the last position is (0, 5, 0), so the split is 0 1
    // 2 and 0 2 3.
    EXPECT_EQ(PositionIndices(r.shapes[0]),
              (std::vector<int>{0, 1, 2, 0, 1, 0, 1, 2, 0, 0, 1, 2, 0, 1, 2, 0, 2, 3, 0, 1, 2}));
}

TEST(ObjMaterials, MaterialChangesWithinOneShape)
{
    MemoryMaterialReader reader(ObjTest::Files{{"m.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n"}});
    // A change of material does not close a shape, so the four faces share one. "usemtlblue" has
    // no blank behind the keyword and is accepted all the same, unlike a bare "g" or "v".
    const auto r = LoadText("mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                            "usemtl red\nf 1 2 3\n"
                            "usemtl red\nf 1 2 3\n"
                            "usemtlblue\nf 1 2 3\n"
                            "usemtl green\nf 1 2 3\n",
                            &reader);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.materials.size(), 2u);
    ASSERT_EQ(r.shapes.size(), 1u);
    // The ids are indices into the loaded material list: red is 0 and blue is 1. The unknown green
    // gives -1 and does not keep the blue of the face before it.
    EXPECT_EQ(r.shapes[0].mesh.material_ids, (std::vector<int>{0, 0, 1, -1}));
    EXPECT_EQ(r.warn, "material [ 'green' ] not found in .mtl\n");
}

TEST(ObjMaterials, PolylinesReachTheShapeOnceAcrossMaterialChanges)
{
    MemoryMaterialReader reader(ObjTest::Files{{"m.mtl", "newmtl a\nnewmtl b\n"}});
    // The polyline is pending when the first of three material changes comes. Each change has to
    // deal with the faces gathered so far without copying lines or points again.
    const auto r = LoadText("mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                            "l 1 2\nusemtl a\nf 1 2 3\nusemtl b\nf 1 2 3\np 3\nusemtl a\n",
                            &reader);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.shapes.size(), 1u);
    // A second copy of the polyline would show here as {2, 2}.
    EXPECT_EQ(r.shapes[0].lines.num_line_vertices, std::vector<int>{2});
    EXPECT_EQ(r.shapes[0].points.indices.size(), 1u);
    EXPECT_EQ(r.shapes[0].mesh.material_ids, (std::vector<int>{0, 1}));
}

TEST(ObjMaterials, LibrariesAreTriedInOrderAndReadOnce)
{
    const std::string mtl = "newmtl m\n";
    const std::string failed = "Failed to load material file(s). Use default material.\n";
    // The requested names are listed in order, so a case also shows which libraries were not asked
    // for.
    struct Case
    {
        std::string lines;
        std::map<std::string, std::string> files;
        std::vector<std::string> requested;
        std::string warn;
        std::size_t materials;
    };
    // The names on a line are alternatives: the search stops at the first one that loads, so b.mtl
    // is not requested when a.mtl is found. The general failure message appears only if none of
    // them loads. A library already read is not requested again by a second line. A backslash in
    // front of a space makes the space part of the name, so that case asks for one file called "a
    // b.mtl".
    const Case cases[] = {
        {"mtllib a.mtl b.mtl\n", {{"a.mtl", mtl}, {"b.mtl", mtl}}, {"a.mtl"}, "", 1},
        {"mtllib a.mtl b.mtl\n", {{"b.mtl", mtl}}, {"a.mtl", "b.mtl"}, "missing a.mtl\n", 1},
        {"mtllib a.mtl b.mtl\n", {}, {"a.mtl", "b.mtl"}, "missing a.mtl\nmissing b.mtl\n" + failed, 0},
        {"mtllib   \n", {}, {}, "Looks like empty filename for mtllib. Use default material (line 1.)\n", 0},
        {"mtllib a\\ b.mtl\n", {{"a b.mtl", mtl}}, {"a b.mtl"}, "", 1},
        {"mtllib a.mtl\nmtllib a.mtl\n", {{"a.mtl", mtl}}, {"a.mtl"}, "", 1},
        {"mtllib\ta.mtl\n", {{"a.mtl", mtl}}, {"a.mtl"}, "", 1},
        {"mtllib \ta.mtl b\t\n", {{"\ta.mtl", mtl}}, {"\ta.mtl"}, "", 1}, // tabs belong to the names
    };
    for (const Case& c : cases)
    {
        MemoryMaterialReader reader(c.files);
        const auto r = LoadText(c.lines, &reader);
        // A missing library does not make the load fail. The faces just go without a material.
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(reader.requested, c.requested) << c.lines;
        EXPECT_EQ(r.warn, c.warn) << c.lines;
        EXPECT_EQ(r.materials.size(), c.materials) << c.lines;
    }
    // Without a material reader "mtllib" is ignored.
    const auto none = LoadText("mtllib a.mtl\n");
    EXPECT_TRUE(none.warn.empty());
}

TEST(ObjRecords, SmoothingGroups)
{
    struct Case
    {
        const char* line;
        std::uint32_t id;
    };
    // Group 5 is set beforehand to tell a record that sets 0 from one that does nothing: "s  " has
    // no operand and leaves 5 in place. Words and negative numbers give 0, and "7x" is read up to
    // the letter.
    const Case cases[] = {{"s off", 0}, {"s offset", 0}, {"s -3", 0}, {"s 2", 2},
                          {"s  ", 5},   {"s of", 0},     {"s 7x", 7}};
    for (const Case& c : cases)
    {
        const auto r = LoadText(std::string("v 0 0 0\ns 5\n") + c.line + "\nf 1 1 1\n");
        ASSERT_EQ(r.shapes.size(), 1u);
        EXPECT_EQ(r.shapes[0].mesh.smoothing_group_ids, std::vector<std::uint32_t>{c.id}) << c.line;
    }
}

TEST(ObjRecords, Tags)
{
    // The three numbers behind the name are the counts of integers, reals and words that follow,
    // so 2/1/0 takes 4 and 5 as integers and 0.8 as a real. Tags are delivered with a shape, which
    // is why a face ends the text.
    const auto r = LoadText("v 0 0 0\nt crease 2/1/0 4 5 0.8\nt big 9000\nt neg -4/-1/-2 1\n"
                            "t names 0/0/2 first second\nt short 3/2/1 7\nf 1 1 1\n");
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.shapes.size(), 1u);
    const auto& tags = r.shapes[0].mesh.tags;
    ASSERT_EQ(tags.size(), 5u);
    EXPECT_EQ(tags[0].name, "crease");
    EXPECT_EQ(tags[0].intValues, (std::vector<int>{4, 5}));
    EXPECT_EQ(tags[0].floatValues, Floats{0.8f});
    EXPECT_TRUE(tags[0].stringValues.empty());
    // The line asks for 9000 integers, but the count is cut to 8192. The list has that full length
    // although the line holds no values.
    EXPECT_EQ(tags[1].intValues.size(), 8192u);
    // Negative counts are taken as 0, and the value behind them is left unread.
    EXPECT_TRUE(tags[2].intValues.empty() && tags[2].floatValues.empty() && tags[2].stringValues.empty());
    EXPECT_EQ(tags[3].stringValues, (std::vector<std::string>{"first", "second"}));
    // Six values are promised and one is given. The rest is filled up with zeros and an empty
    // word, so the list lengths follow the counts and not the text.
    EXPECT_EQ(tags[4].intValues, (std::vector<int>{7, 0, 0}));
    EXPECT_EQ(tags[4].floatValues, (Floats{0, 0}));
    EXPECT_EQ(tags[4].stringValues, std::vector<std::string>{""});
}

TEST(ObjRecords, LayoutAndLineEndingsDoNotMatter)
{
    const std::string body = "# comment\n\n  v 0 0 0\n\tv 1 0 0\nv 0 1 0 \nvp 1\nunknown stuff\n f 1 2 3\n";
    std::string crlf, cr;
    // The two other texts are made from the same body, so the line endings are the only difference
    // between the three.
    for (char c : body)
    {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    const auto lf = LoadText(body);
    for (const std::string& text : {crlf, cr})
    {
        const auto other = LoadText(text);
        ASSERT_TRUE(other.ok);
        EXPECT_EQ(other.attrib.vertices, lf.attrib.vertices);
        ASSERT_EQ(other.shapes.size(), 1u);
        EXPECT_EQ(PositionIndices(other.shapes[0]), PositionIndices(lf.shapes[0]));
    }
    // Three positions give nine floats. The "vp" line and the unknown record add nothing, and the
    // blanks in front of a record are skipped.
    EXPECT_EQ(lf.attrib.vertices.size(), 9u);
    // The line counter counts every line, so messages carry the same number in all three.
    const auto counted = LoadText("\r\n\r\n\rg \n");
    EXPECT_EQ(counted.warn, "Empty group name. line: 4\n");
}

// Editors that save UTF-8 with a byte-order mark put it before the first record; that record
// (here the first position, which every index counts from) is read like the others.
TEST(ObjRecords, AByteOrderMarkBeforeTheFirstRecordIsSkipped)
{
    const std::string body = "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n";
    const auto marked = LoadText("\xEF\xBB\xBF" + body);
    ASSERT_TRUE(marked.ok) << marked.err;
    // If the mark had hidden the first record, only six floats would be left and each face index
    // would point one position too far.
    EXPECT_EQ(marked.attrib.vertices, (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    ASSERT_EQ(marked.shapes.size(), 1u);
    EXPECT_EQ(PositionIndices(marked.shapes[0]), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(marked.warn, "");
    // Only at the start of the file: elsewhere the bytes are no record, as before.
    const auto inside = LoadText(body + "\xEF\xBB\xBFv 0 0 0\n");
    EXPECT_EQ(inside.attrib.vertices.size(), 9u);
}

// The overload that takes a path empties the attributes and shapes even if the file cannot be
// opened, unlike a failing line in a stream, which leaves the caller's attributes as they were.
// The materials and the warning stay, and the error text is replaced, not extended.
TEST(ObjFile, CannotOpenReplacesTheErrorText)
{
    attrib_t attrib;
    attrib.vertices = {1, 2, 3};
    attrib.colors = {1, 1, 1, 1};
    std::vector<shape_t> shapes(2);
    std::vector<material_t> materials(1);
    std::string warn = "w", err = "earlier";
    EXPECT_FALSE(LoadObj(&attrib, &shapes, &materials, &warn, &err, "no/such/file.obj", "Resources/Models/"));
    EXPECT_EQ(err, "Cannot open file [no/such/file.obj]\n");
    EXPECT_EQ(warn, "w");
    EXPECT_TRUE(attrib.vertices.empty());
    EXPECT_TRUE(attrib.colors.empty());
    EXPECT_TRUE(shapes.empty());
    EXPECT_EQ(materials.size(), 1u);
}

namespace
{

// A scratch folder with an OBJ and its MTL, removed afterwards.
class ObjFolder : public ::testing::Test
{
protected:
    // The name joins the test run's seed and the test's name, so tests of this fixture work in
    // separate folders. The subfolder has to be made here because Write does not create any.
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() /
               ("zt_objreader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "Models");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // The path is relative to the scratch folder. Binary mode keeps the line endings as they are
    // in the text on each platform.
    void Write(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream out(root / path, std::ios::binary);
        out << text;
    }

    std::filesystem::path root;
};

} // namespace

TEST_F(ObjFolder, BaseFolderWithOrWithoutSeparator)
{
    Write("Models/cube.obj", "mtllib cube.mtl\nv 0 0 0\nusemtl shiny\nf 1 1 1\n");
    Write("Models/cube.mtl", "newmtl shiny\nNs 50\n");
    const std::string obj = (root / "Models/cube.obj").string();
    // The loader must add a separator where the folder has none. Without it the name would become
    // "Modelscube.mtl", and the library would not be found.
    for (const std::string& folder : {(root / "Models").string() + "/", (root / "Models").string()})
    {
        // The lists are new in each pass, because materials are appended and a second load into
        // the same list would give two.
        attrib_t attrib;
        std::vector<shape_t> shapes;
        std::vector<material_t> materials;
        std::string warn, err;
        ASSERT_TRUE(LoadObj(&attrib, &shapes, &materials, &warn, &err, obj.c_str(), folder.c_str())) << err;
        EXPECT_EQ(warn, "") << folder;
        ASSERT_EQ(materials.size(), 1u) << folder;
        // The value 50 can only come from the material file, as a material starts with a shininess
        // of 1.
        EXPECT_EQ(materials[0].shininess, 50.0f);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].mesh.material_ids, std::vector<int>{0});
    }
}

// A library that opens but whose read breaks off (here a file that every read fails on) is not
// counted as read: none of its materials is used, and the warnings name it.
TEST_F(ObjFolder, ALibraryWhoseReadBreaksOffIsNotCountedAsRead)
{
    const char* unreadable = "/proc/self/mem"; // a regular file whose reads at offset 0 fail
    if (!std::filesystem::exists(unreadable))
        GTEST_SKIP() << unreadable << " is not there";
    // The library is named by its absolute path, and the load below passes no base folder to put
    // in front of it.
    Write("Models/a.obj", std::string("mtllib ") + unreadable + "\nv 0 0 0\nusemtl any\nf 1 1 1\n");
    const std::string obj = (root / "Models/a.obj").string();
    attrib_t attrib;
    std::vector<shape_t> shapes;
    std::vector<material_t> materials;
    std::string warn, err;
    // The load itself succeeds, since a library that cannot be used is a matter for warnings and
    // leaves the geometry intact.
    ASSERT_TRUE(LoadObj(&attrib, &shapes, &materials, &warn, &err, obj.c_str()));
    EXPECT_TRUE(materials.empty());
    EXPECT_NE(warn.find("Failed to read the material file: "), std::string::npos) << warn;
    // The search text spans three messages, which checks their order too: the library is given up
    // first, then the default material is announced, and only then does "usemtl" miss its name.
    EXPECT_NE(
        warn.find("Material file [ /proc/self/mem ] could not be read to its end; its materials are not "
                  "used.\nFailed to load material file(s). Use default material.\nmaterial [ 'any' ] "
                  "not found in .mtl\n"),
        std::string::npos)
        << warn;
    EXPECT_TRUE(err.empty());
}

TEST_F(ObjFolder, MissingLibraryWarnsWithTheSearchList)
{
    Write("Models/a.obj", "mtllib none.mtl\nv 0 0 0\n");
    const std::string obj = (root / "Models/a.obj").string();
    const std::string folder = (root / "Models").string() + "/";
    attrib_t attrib;
    std::vector<shape_t> shapes;
    std::vector<material_t> materials;
    std::string warn, err;
    ASSERT_TRUE(LoadObj(&attrib, &shapes, &materials, &warn, &err, obj.c_str(), folder.c_str()));
    // The folder is quoted exactly as passed, with its closing slash. The reader's own warning
    // comes first and the loader's general one follows it.
    EXPECT_EQ(warn, "Material file [ none.mtl ] not found in a path : " + folder +
                        "\nFailed to load material file(s). Use default material.\n");
    EXPECT_TRUE(err.empty());
}
