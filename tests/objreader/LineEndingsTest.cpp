// One model written with LF, CR LF, CR and mixed line endings must read the same in every way:
// attributes, shapes, warnings (whose line numbers count every line) and errors. The model is long
// enough to cross the reader's growing blocks several times, and it is also fed through a stream
// that hands out odd-sized pieces, so that lines, and CR LF pairs, are split at block ends.

#include "ObjTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <streambuf>
#include <vector>

using namespace objreader;
using ObjTest::MemoryMaterialReader;
using ObjTest::PieceBuffer;

namespace
{

// A model of many small groups that uses every kind of record, with warnings along the way. Its
// lines carry no ending yet.
std::vector<std::string> ModelLines(std::size_t groups)
{
    std::vector<std::string> lines = {"# twins",   "mtllib m.mtl", "mtllib",  "t crease 2/1/1 4 5 0.8 sharp",
                                      "  v 0 0 0", "vt 0 0",       "vn 0 0 1"};
    std::uint32_t state = 12345;
    const auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (std::size_t g = 0; g < groups; ++g)
    {
        lines.push_back(g % 7 == 0 ? "g " : "g part " + std::to_string(g));
        lines.push_back(g % 3 == 0 ? "usemtl red" : g % 3 == 1 ? "usemtl blue" : "usemtl none");
        lines.push_back("s " + std::to_string(g % 4));
        for (int k = 0; k < 6; ++k)
        {
            const std::string n = std::to_string(next() % 100000);
            lines.push_back("v " + n + ".25 -0." + n + " 1e-3" + (k == 0 ? " 0.5 0.25 0.125 1" : ""));
            lines.push_back("vt 0." + n + " 0.5\t");
            lines.push_back("vn 0 1 0");
        }
        lines.push_back("vc 0.1 0.2 0.3");
        lines.push_back("vt0 1 2 3 4");
        lines.push_back("vw 1 0 0.5 1 0.5");
        lines.push_back("f -1/-1/-1 -2/-2/-2 -3/-3/-3");
        lines.push_back("f -6/-6 -5/-5 -4/-4 -3/-3");
        lines.push_back("f -6//-6 -5//-5 -4//-4 -3//-3 -2//-2 -1//-1");
        lines.push_back("f 1/0 2/0 3/0");
        lines.push_back("f -1 -2");
        lines.push_back("l -1 -2 -3");
        lines.push_back("p -4");
        lines.push_back("");
        lines.push_back("\t# comment");
    }
    lines.push_back("o last object ");
    lines.push_back("f 1 2 99999999"); // beyond the positions: warned about at the end
    return lines;
}

enum class Ending
{
    LF,
    CRLF,
    CR,
    Mixed
};

std::string Join(const std::vector<std::string>& lines, Ending ending)
{
    std::string text;
    std::uint32_t state = 777;
    bool afterCR = false;
    for (std::size_t k = 0; k < lines.size(); ++k)
    {
        text += lines[k];
        if (k + 1 == lines.size())
            break; // the last line has no ending
        const char* end = "\n";
        switch (ending)
        {
        case Ending::LF:
            break;
        case Ending::CRLF:
            end = "\r\n";
            break;
        case Ending::CR:
            end = "\r";
            break;
        case Ending::Mixed:
            state = state * 1664525u + 1013904223u;
            end = (state >> 16) % 3 == 0 ? "\n" : (state >> 16) % 3 == 1 ? "\r\n" : "\r";
            // An empty line's LF behind a CR would join the two endings into one CR LF.
            if (afterCR && lines[k].empty() && end[0] == '\n')
                end = "\r";
            break;
        }
        text += end;
        afterCR = end[std::char_traits<char>::length(end) - 1] == '\r';
    }
    return text;
}

ObjTest::Loaded Load(std::istream& in)
{
    MemoryMaterialReader reader(ObjTest::Files{{"m.mtl", "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n"}});
    ObjTest::Loaded r;
    r.ok = LoadObj(&r.attrib, &r.shapes, &r.materials, &r.warn, &r.err, &in, &reader);
    return r;
}

std::vector<int> Flat(const std::vector<index_t>& indices)
{
    std::vector<int> out;
    for (const index_t& i : indices)
    {
        out.push_back(i.vertex_index);
        out.push_back(i.normal_index);
        out.push_back(i.texcoord_index);
    }
    return out;
}

void ExpectSame(const ObjTest::Loaded& a, const ObjTest::Loaded& b)
{
    EXPECT_EQ(a.ok, b.ok);
    EXPECT_EQ(a.warn, b.warn);
    EXPECT_EQ(a.err, b.err);
    EXPECT_EQ(a.attrib.vertices, b.attrib.vertices);
    EXPECT_EQ(a.attrib.vertex_weights, b.attrib.vertex_weights);
    EXPECT_EQ(a.attrib.normals, b.attrib.normals);
    EXPECT_EQ(a.attrib.texcoords, b.attrib.texcoords);
    EXPECT_EQ(a.attrib.colors, b.attrib.colors);
    EXPECT_EQ(a.attrib.texcoords0, b.attrib.texcoords0);
    EXPECT_EQ(a.attrib.texcoords1, b.attrib.texcoords1);
    ASSERT_EQ(a.attrib.skin_weights.size(), b.attrib.skin_weights.size());
    ASSERT_EQ(a.shapes.size(), b.shapes.size());
    for (std::size_t s = 0; s < a.shapes.size(); ++s)
    {
        const shape_t& x = a.shapes[s];
        const shape_t& y = b.shapes[s];
        EXPECT_EQ(x.name, y.name) << s;
        EXPECT_EQ(Flat(x.mesh.indices), Flat(y.mesh.indices)) << s;
        EXPECT_EQ(x.mesh.num_face_vertices, y.mesh.num_face_vertices) << s;
        EXPECT_EQ(x.mesh.material_ids, y.mesh.material_ids) << s;
        EXPECT_EQ(x.mesh.smoothing_group_ids, y.mesh.smoothing_group_ids) << s;
        EXPECT_EQ(x.mesh.tags.size(), y.mesh.tags.size()) << s;
        EXPECT_EQ(Flat(x.lines.indices), Flat(y.lines.indices)) << s;
        EXPECT_EQ(x.lines.num_line_vertices, y.lines.num_line_vertices) << s;
        EXPECT_EQ(Flat(x.points.indices), Flat(y.points.indices)) << s;
    }
}

} // namespace

TEST(ObjLineEndings, TwinsReadTheSameAcrossBlocks)
{
    std::vector<std::string> lines = ModelLines(7000);
    for (const bool failing : {false, true})
    {
        SCOPED_TRACE(failing ? "ends in a failing line" : "reads to the end");
        if (failing)
            lines.push_back("f 0 1 2");
        const std::string lf = Join(lines, Ending::LF);
        ASSERT_GT(lf.size(), std::size_t{3} << 20); // several of the reader's blocks
        std::istringstream lfStream(lf);
        const ObjTest::Loaded reference = Load(lfStream);
        ASSERT_EQ(reference.ok, !failing) << reference.err;
        // What the model holds, so that the comparisons below compare something.
        EXPECT_GT(reference.shapes.size(), 5000u);
        EXPECT_NE(reference.warn.find("Empty group name. line: "), std::string::npos);
        EXPECT_NE(reference.warn.find("A zero value index found"), std::string::npos);
        EXPECT_NE(reference.warn.find("Degenerated face found"), std::string::npos);
        EXPECT_NE(reference.warn.find("material [ 'none' ] not found"), std::string::npos);
        EXPECT_EQ(reference.warn.find("Vertex indices out of bounds") != std::string::npos, !failing);
        EXPECT_EQ(reference.err.empty(), !failing);

        for (const Ending ending : {Ending::LF, Ending::CRLF, Ending::CR, Ending::Mixed})
        {
            const std::string text = Join(lines, ending);
            for (const std::size_t piece : {std::size_t{0}, std::size_t{4093}, std::size_t{7}})
            {
                SCOPED_TRACE("ending " + std::to_string(static_cast<int>(ending)) + ", piece " +
                             std::to_string(piece));
                if (piece == 0)
                {
                    std::istringstream in(text);
                    ExpectSame(Load(in), reference);
                }
                else
                {
                    PieceBuffer buffer(text, piece);
                    std::istream in(&buffer);
                    ExpectSame(Load(in), reference);
                    // The reader took the text piece by piece, so lines met the pieces' ends.
                    EXPECT_EQ(buffer.refills, (text.size() + piece - 1) / piece);
                }
            }
        }
    }
}
