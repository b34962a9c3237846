#include "objreader/ShapeAssembly.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

using namespace objreader;

namespace
{

using Triangles = std::vector<std::array<int, 3>>;

struct Polygon
{
    std::vector<float> positions;
    face_t face;
};

// A face over the given points, corner k naming position k, with texcoord k + 100 and normal k + 200.
Polygon MakePolygon(const std::vector<std::array<float, 3>>& points, std::uint32_t smoothing = 0)
{
    Polygon p;
    p.face.smoothing_group_id = smoothing;
    for (std::size_t k = 0; k < points.size(); ++k)
    {
        p.positions.insert(p.positions.end(), points[k].begin(), points[k].end());
        const int i = static_cast<int>(k);
        p.face.vertex_indices.push_back(vertex_index_t{i, i + 100, i + 200});
    }
    return p;
}

// Regular polygon with unit corner distance, counter-clockwise from the first axis, placed by 'place'.
template <class Place> std::vector<std::array<float, 3>> Regular(int n, Place place)
{
    std::vector<std::array<float, 3>> points;
    for (int k = 0; k < n; ++k)
    {
        const double angle = 2.0 * std::numbers::pi * k / n;
        points.push_back(place(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))));
    }
    return points;
}

std::array<float, 3> InXY(float a, float b)
{
    return {a, b, 0.0f};
}

Triangles Triangulate(const Polygon& p, std::string* warn = nullptr, int material = 3)
{
    PrimGroup group;
    group.faceGroup.push_back(p.face);
    shape_t shape;
    EXPECT_TRUE(exportGroupsToShape(&shape, group, {}, material, "poly", true, p.positions, warn));
    const auto& mesh = shape.mesh;
    Triangles out;
    EXPECT_EQ(mesh.indices.size(), 3 * mesh.num_face_vertices.size());
    for (std::size_t t = 0; t < mesh.num_face_vertices.size(); ++t)
    {
        EXPECT_EQ(mesh.num_face_vertices[t], 3u);
        EXPECT_EQ(mesh.material_ids[t], material);
        EXPECT_EQ(mesh.smoothing_group_ids[t], p.face.smoothing_group_id);
        std::array<int, 3> tri{};
        for (int k = 0; k < 3; ++k)
        {
            const index_t& index = mesh.indices[3 * t + k];
            tri[k] = index.vertex_index;
            if (index.vertex_index >= 0) // the other indices travel with the corner
            {
                EXPECT_EQ(index.texcoord_index, index.vertex_index + 100);
                EXPECT_EQ(index.normal_index, index.vertex_index + 200);
            }
        }
        out.push_back(tri);
    }
    return out;
}

} // namespace

TEST(ShapeAssembly, QuadrilateralsSplitOnTheShorterDiagonal)
{
    // Equal diagonals (the square) split on 1-3.
    EXPECT_EQ(Triangulate(MakePolygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 4)),
              (Triangles{{0, 1, 3}, {1, 2, 3}}));
    // Corner 0 to 2 is the shorter diagonal.
    EXPECT_EQ(Triangulate(MakePolygon({{0, 0, 0}, {2, -1, 0}, {1, 0, 0}, {2, 1, 0}})),
              (Triangles{{0, 1, 2}, {0, 2, 3}}));
    // A diagonal that is not a number splits on 1-3 as well.
    const float nan = std::nanf("");
    EXPECT_EQ(Triangulate(MakePolygon({{nan, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})),
              (Triangles{{0, 1, 3}, {1, 2, 3}}));
}

TEST(ShapeAssembly, QuadrilateralWithAnUnusableIndexIsDropped)
{
    Polygon p = MakePolygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    for (const int bad : {4, -1, 2147483647})
    {
        Polygon q = p;
        q.face.vertex_indices[2].v_idx = bad;
        std::string warn;
        EXPECT_TRUE(Triangulate(q, &warn).empty()) << bad;
        EXPECT_EQ(warn, "Face with invalid vertex index found.\n");
    }
}

TEST(ShapeAssembly, RegularPolygonsClipAsTheFormatDoes)
{
    EXPECT_EQ(Triangulate(MakePolygon(Regular(5, InXY))), (Triangles{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}));
    EXPECT_EQ(Triangulate(MakePolygon(Regular(7, InXY))),
              (Triangles{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {4, 5, 6}, {0, 4, 6}}));
    const auto offCentre = Regular(7,
                                   [](float a, float b) {
                                       return std::array<float, 3>{a + 10, b + 10, 0};
                                   });
    EXPECT_EQ(Triangulate(MakePolygon(offCentre)),
              (Triangles{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}}));
}

TEST(ShapeAssembly, ProjectionPlaneFollowsTheFaceOrientation)
{
    // The heptagon's result depends on the projected coordinates themselves, so it only comes out
    // when each plane is projected onto its own two axes in their order.
    const Triangles expected{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {4, 5, 6}, {0, 4, 6}};
    const auto inYZ = Regular(7, [](float a, float b) { return std::array<float, 3>{3, a, b}; });
    const auto inXZ = Regular(7, [](float a, float b) { return std::array<float, 3>{a, 3, b}; });
    const auto inXY = Regular(7, [](float a, float b) { return std::array<float, 3>{a, b, 3}; });
    EXPECT_EQ(Triangulate(MakePolygon(inYZ)), expected);
    EXPECT_EQ(Triangulate(MakePolygon(inXZ)), expected);
    EXPECT_EQ(Triangulate(MakePolygon(inXY)), expected);
    // Off the projection plane's origin the same heptagons give the fan.
    const Triangles fan{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 6}};
    const auto farYZ = Regular(7, [](float a, float b) { return std::array<float, 3>{3, a + 10, b + 10}; });
    const auto farXZ = Regular(7, [](float a, float b) { return std::array<float, 3>{a + 10, 3, b + 10}; });
    const auto farXY = Regular(7, [](float a, float b) { return std::array<float, 3>{a + 10, b + 10, 3}; });
    EXPECT_EQ(Triangulate(MakePolygon(farYZ)), fan);
    EXPECT_EQ(Triangulate(MakePolygon(farXZ)), fan);
    EXPECT_EQ(Triangulate(MakePolygon(farXY)), fan);
}

TEST(ShapeAssembly, DegeneratePolygonsNeverFail)
{
    // All corners on one point: no orientation, every ear passes, a fan comes out.
    EXPECT_EQ(Triangulate(MakePolygon({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}})),
              (Triangles{{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}));
    // Unusable positions project to the origin without a warning.
    Polygon p = MakePolygon(Regular(6, InXY));
    p.face.vertex_indices[3] = vertex_index_t{1000, 1100, 1200};
    p.face.vertex_indices[4].v_idx = -7;
    std::string warn;
    // The unusable corners take part as points at the origin of the projection plane.
    EXPECT_EQ(Triangulate(p, &warn), (Triangles{{0, 1, 2}, {0, 2, 1000}, {0, 1000, -7}, {0, -7, 5}}));
    EXPECT_TRUE(warn.empty());
}

TEST(ShapeAssembly, ClippingThatCannotFinishDropsTheRest)
{
    // Self-intersecting faces on which the ear search runs out: what was found is kept, the
    // rest dropped silently.
    std::string warn;
    EXPECT_EQ(Triangulate(MakePolygon({{0, -1, 0}, {-3, -2, 0}, {2, -1, 0}, {-3, -3, 0}, {-3, 3, 0}}), &warn),
              Triangles{});
    EXPECT_EQ(Triangulate(MakePolygon({{2, -3, 0}, {3, 3, 0}, {-1, 0, 0}, {-2, -3, 0}, {2, 1, 0}}), &warn),
              (Triangles{{1, 2, 3}}));
    EXPECT_TRUE(warn.empty());
}

// A star: the even corners of a regular polygon pulled in to half its radius.
std::vector<std::array<float, 3>> Star(int n)
{
    std::vector<std::array<float, 3>> star = Regular(n, InXY);
    for (int k = 0; k < n; k += 2)
        star[k] = {star[k][0] * 0.5f, star[k][1] * 0.5f, 0};
    return star;
}

TEST(ShapeAssembly, StarsLoseTheirTipsFirst)
{
    // Each tip is an ear in turn; the last tip's ear closes the ring, and the inner hexagon is
    // clipped from corner 2 on.
    EXPECT_EQ(Triangulate(MakePolygon(Star(12))), (Triangles{{0, 1, 2},
                                                             {2, 3, 4},
                                                             {4, 5, 6},
                                                             {6, 7, 8},
                                                             {8, 9, 10},
                                                             {10, 11, 0},
                                                             {10, 0, 2},
                                                             {2, 4, 6},
                                                             {2, 6, 8},
                                                             {2, 8, 10}}));
}

TEST(ShapeAssembly, LargePolygonsFinish)
{
    // A convex 10,000-gon becomes the fan from corner 0; a star of the same size is clipped whole
    // as well, tips first.
    const int n = 10000;
    Triangles fan;
    for (int k = 1; k + 1 < n; ++k)
        fan.push_back({0, k, k + 1});
    EXPECT_EQ(Triangulate(MakePolygon(Regular(n, InXY))), fan);
    const Triangles star = Triangulate(MakePolygon(Star(n)));
    ASSERT_EQ(star.size(), static_cast<std::size_t>(n - 2));
    EXPECT_EQ(Triangles(star.begin(), star.begin() + 6),
              (Triangles{{0, 1, 2}, {2, 3, 4}, {4, 5, 6}, {6, 7, 8}, {8, 9, 10}, {10, 11, 12}}));
    EXPECT_EQ(Triangles(star.end() - 6, star.end()), (Triangles{{5004, 9988, 9990},
                                                                {5004, 9990, 9992},
                                                                {5004, 9992, 9994},
                                                                {5004, 9994, 9996},
                                                                {5004, 9996, 9998},
                                                                {2, 5004, 9998}}));
}

TEST(ShapeAssembly, DegeneratedFacesWarn)
{
    PrimGroup group;
    group.faceGroup.push_back(face_t{0, {vertex_index_t{0, -1, -1}, vertex_index_t{1, -1, -1}}});
    group.faceGroup.push_back(face_t{});
    shape_t shape;
    std::string warn;
    EXPECT_TRUE(exportGroupsToShape(&shape, group, {}, -1, "two", true, {0, 0, 0, 1, 1, 1}, &warn));
    EXPECT_EQ(warn, "Degenerated face found\n.Degenerated face found\n.");
    EXPECT_TRUE(shape.mesh.indices.empty());
    EXPECT_EQ(shape.name, "two");
    // Triangles are not validated and need no positions.
    group.faceGroup = {
        face_t{1, {vertex_index_t{5, 1, 2}, vertex_index_t{6, -1, -1}, vertex_index_t{99, -1, -1}}}};
    EXPECT_TRUE(exportGroupsToShape(&shape, group, {}, 2, "two", true, {}, nullptr));
    ASSERT_EQ(shape.mesh.indices.size(), 3u);
    EXPECT_EQ(shape.mesh.indices[0].vertex_index, 5);
    EXPECT_EQ(shape.mesh.indices[0].normal_index, 2);
    EXPECT_EQ(shape.mesh.indices[0].texcoord_index, 1);
    EXPECT_EQ(shape.mesh.smoothing_group_ids, std::vector<std::uint32_t>{1});
}

TEST(ShapeAssembly, GroupsAccumulateIntoOneShape)
{
    shape_t shape;
    shape.name = "kept";
    EXPECT_FALSE(exportGroupsToShape(&shape, PrimGroup{}, {}, 0, "other", true, {}, nullptr));
    EXPECT_EQ(shape.name, "kept");

    PrimGroup lines;
    lines.lineGroup.push_back({vertex_index_t{0, 1, 2}, vertex_index_t{1, -1, -1}});
    lines.pointsGroup.push_back({vertex_index_t{2, -1, -1}});
    std::vector<tag_t> tags(1);
    tags[0].name = "crease";
    EXPECT_TRUE(exportGroupsToShape(&shape, lines, tags, 0, "lines", true, {}, nullptr));
    EXPECT_EQ(shape.name, "lines");
    EXPECT_TRUE(shape.mesh.indices.empty());
    EXPECT_TRUE(shape.mesh.tags.empty()); // tags go only with faces
    EXPECT_EQ(shape.lines.num_line_vertices, std::vector<int>{2});
    EXPECT_EQ(shape.lines.indices[0].normal_index, 2);
    EXPECT_EQ(shape.points.indices.size(), 1u);

    PrimGroup faces;
    faces.faceGroup.push_back(face_t{0, {vertex_index_t{0}, vertex_index_t{1}, vertex_index_t{2}}});
    EXPECT_TRUE(exportGroupsToShape(&shape, faces, tags, 4, "faces", true, {}, nullptr));
    EXPECT_TRUE(exportGroupsToShape(&shape, faces, tags, 5, "faces", true, {}, nullptr));
    EXPECT_EQ(shape.mesh.material_ids, (std::vector<int>{4, 5}));
    ASSERT_EQ(shape.mesh.tags.size(), 1u);
    EXPECT_EQ(shape.mesh.tags[0].name, "crease");
}
