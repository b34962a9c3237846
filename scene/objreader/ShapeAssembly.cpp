/*
 * Appends a group's faces, polylines and points to a shape, and splits polygons into triangles.
 * exportGroupsToShape passes the faces on one by one with a shared scratch list, then copies lines
 * and points. triangulateFace chooses by corner count: three corners are emitted directly, four
 * are cut along a diagonal, and five or more go to clipEars, which flattens the face onto two
 * coordinate axes and cuts off one corner at a time. Position indices are tested against the
 * position list before it is read.
 */
#include "objreader/ShapeAssembly.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace objreader
{

namespace
{

// Cross product components are compared with this directly, not scaled by edge length:
// perpendicular edges of 0.0001 give 1e-8 and count as collinear.
constexpr float machineEpsilon = 1.1920929e-07f;

// True when position index v names three floats of the position list.
bool isUsable(int v, const std::vector<float>& positions)
{
    // The 64-bit arithmetic keeps 3 * v from overflowing an int. Index 2 needs floats 6 to 8, so
    // at least nine in the list.
    return v >= 0 && 3 * static_cast<std::uint64_t>(v) + 2 < positions.size();
}

struct Vec3
{
    float x, y, z;
};

// Reads without a bounds check; callers must have had isUsable accept v first.
Vec3 position(int v, const std::vector<float>& positions)
{
    const std::size_t base = 3 * static_cast<std::size_t>(v);
    return {positions[base], positions[base + 1], positions[base + 2]};
}

// Component 'axis' (0 x, 1 y, 2 z) of position v, when the list holds it.
bool component(int v, int axis, const std::vector<float>& positions, float& out)
{
    if (v < 0)
        return false;
    const std::uint64_t at = 3 * static_cast<std::uint64_t>(v) + static_cast<std::uint64_t>(axis);
    if (at >= positions.size())
        return false;
    out = positions[at];
    return true;
}

// On failure x may already be written while y is not, so callers must not use either value then.
bool projected(const vertex_index_t& corner, int a, int b, const std::vector<float>& positions, float& x,
               float& y)
{
    return component(corner.v_idx, a, positions, x) && component(corner.v_idx, b, positions, y);
}

float squaredDistance(const Vec3& p, const Vec3& q)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float dz = q.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

// The two coordinate axes of the plane to clip in: the first corner triple that is not collinear
// decides by its largest normal component (x: (y, z), z: (x, y), otherwise (x, z)).
void chooseAxes(const vertex_index_t* corners, std::size_t n, const std::vector<float>& positions, int& a,
                int& b)
{
    // The (y, z) default stays when every triple is collinear or has an unusable index.
    a = 1;
    b = 2;
    for (std::size_t k = 0; k < n; ++k)
    {
        const int i0 = corners[k % n].v_idx;
        const int i1 = corners[(k + 1) % n].v_idx;
        const int i2 = corners[(k + 2) % n].v_idx;
        if (!isUsable(i0, positions) || !isUsable(i1, positions) || !isUsable(i2, positions))
            continue;
        const Vec3 p0 = position(i0, positions);
        const Vec3 p1 = position(i1, positions);
        const Vec3 p2 = position(i2, positions);
        const Vec3 e0{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
        const Vec3 e1{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
        const float cx = std::fabs(e0.y * e1.z - e0.z * e1.y);
        const float cy = std::fabs(e0.z * e1.x - e0.x * e1.z);
        const float cz = std::fabs(e0.x * e1.y - e0.y * e1.x);
        if (cx > machineEpsilon || cy > machineEpsilon || cz > machineEpsilon)
        {
            // Ties leave the x branch: equal cx and cz give (x, z). A face lying flat in x and y
            // has only cz above zero and gets (x, y).
            if (!(cx > cy && cx > cz))
            {
                a = 0;
                if (cz > cx && cz > cy)
                    b = 1;
            }
            return;
        }
    }
}

// Cuts a polygon into triangles in the plane from chooseAxes; n corners give n - 2 triangles when
// clipping completes. The corners are copied to 'working', so the caller's list stays intact while
// that one shrinks.
void clipEars(mesh_t& mesh, const vertex_index_t* corners, std::size_t n, std::uint32_t smoothing_group_id,
              int material_id, const std::vector<float>& positions, std::vector<vertex_index_t>& working)
{
    int a = 1;
    int b = 2;
    chooseAxes(corners, n, positions, a, b);

    working.assign(corners, corners + n);
    std::size_t guess = 0;
    std::size_t budget = n;
    std::size_t previous = n;
    // Each pass either removes a corner or moves the guess on; a length that stays the same for
    // 'budget' passes means no ear can be found, and the rest of the face is dropped.
    while (working.size() > 3 && budget != 0)
    {
        const std::size_t m = working.size();
        // One subtraction is enough, because a pass either advances guess by one or shortens the
        // list by one, so guess exceeds the last position by at most one.
        if (guess >= m)
            guess -= m;
        if (m != previous)
        {
            previous = m;
            budget = m;
        }
        else
        {
            --budget;
        }

        const vertex_index_t& c0 = working[guess % m];
        const vertex_index_t& c1 = working[(guess + 1) % m];
        const vertex_index_t& c2 = working[(guess + 2) % m];
        float x[3] = {0.0f, 0.0f, 0.0f};
        float y[3] = {0.0f, 0.0f, 0.0f};
        const vertex_index_t* c[3] = {&c0, &c1, &c2};
        for (int k = 0; k < 3; ++k)
        {
            // A corner without a position is put at the plane's origin, so clipping goes on,
            // whereas a quad with such a corner is rejected whole.
            if (!projected(*c[k], a, b, positions, x[k], y[k]))
                x[k] = y[k] = 0.0f;
        }

        // The area is that of the first two points with the plane's origin, as the format's
        // readers have always computed it; it decides which corners count as convex.
        const float area = (x[0] * y[1] - y[0] * x[1]) * 0.5f;
        // The sign gives the turn at the middle corner: (1,0), (1,1), (0,1) yields 1, and the area
        // above is 0.5, so the signs agree. A zero product also passes, which lets collinear
        // corners be clipped.
        const float cross = (x[1] - x[0]) * (y[2] - y[1]) - (y[1] - y[0]) * (x[2] - x[1]);
        if (area * cross < 0.0f)
        {
            ++guess;
            continue;
        }

        bool overlap = false;
        // Offsets 0 to 2 are the candidate triangle itself, so only the other corners are tested
        // for lying inside it.
        for (std::size_t j = 3; j < m && !overlap; ++j)
        {
            float tx = 0.0f;
            float ty = 0.0f;
            if (!projected(working[(guess + j) % m], a, b, positions, tx, ty))
                continue;
            bool inside = false;
            static constexpr int edges[3][2] = {{0, 2}, {1, 0}, {2, 1}};
            for (const auto& edge : edges)
            {
                const int i = edge[0];
                const int k = edge[1];
                // Even-odd test: each edge crossed to the right of the point flips 'inside'. For
                // (0,0), (4,0), (0,4) and the point (1,1), only the slanted edge counts, since 1 <
                // 3. The first condition also guarantees differing y values, so the division is
                // never by zero.
                if ((y[i] > ty) != (y[k] > ty) && tx < (x[k] - x[i]) * (ty - y[i]) / (y[k] - y[i]) + x[i])
                    inside = !inside;
            }
            overlap = inside;
        }
        if (overlap)
        {
            ++guess;
            continue;
        }

        // Must come before the erase, which shifts the elements that c0, c1 and c2 refer to.
        detail::emitTriangle(mesh, c0, c1, c2, material_id, smoothing_group_id);
        working.erase(working.begin() + static_cast<std::ptrdiff_t>((guess + 1) % m));
    }
    // The last three corners are emitted without a convexity or overlap test.
    if (working.size() == 3)
        detail::emitTriangle(mesh, working[0], working[1], working[2], material_id, smoothing_group_id);
}

} // namespace

namespace detail
{

// 'scratch' is overwritten only for five or more corners; its earlier contents do not matter.
void triangulateFace(mesh_t& mesh, const vertex_index_t* corners, std::size_t count,
                     std::uint32_t smoothing_group_id, int material_id, const std::vector<float>& v,
                     std::string* warn, std::vector<vertex_index_t>& scratch)
{
    if (count < 3)
    {
        if (warn)
            *warn += "Degenerated face found\n.";
        return;
    }
    // No position is looked up here, so a triangle's indices are not range-checked.
    if (count == 3)
    {
        detail::emitTriangle(mesh, corners[0], corners[1], corners[2], material_id, smoothing_group_id);
        return;
    }
    if (count == 4)
    {
        // All four corners are checked before anything is emitted, so a rejected quad leaves no
        // half behind.
        for (std::size_t k = 0; k < 4; ++k)
        {
            if (!isUsable(corners[k].v_idx, v))
            {
                if (warn)
                    *warn += "Face with invalid vertex index found.\n";
                return;
            }
        }
        const Vec3 p0 = position(corners[0].v_idx, v);
        const Vec3 p1 = position(corners[1].v_idx, v);
        const Vec3 p2 = position(corners[2].v_idx, v);
        const Vec3 p3 = position(corners[3].v_idx, v);
        // Cuts along the shorter diagonal; squared lengths order the same way without a root. In a
        // unit square both are 2, and the tie goes to the diagonal from corner 1 to 3.
        if (squaredDistance(p0, p2) < squaredDistance(p1, p3))
        {
            detail::emitTriangle(mesh, corners[0], corners[1], corners[2], material_id, smoothing_group_id);
            detail::emitTriangle(mesh, corners[0], corners[2], corners[3], material_id, smoothing_group_id);
        }
        else
        {
            detail::emitTriangle(mesh, corners[0], corners[1], corners[3], material_id, smoothing_group_id);
            detail::emitTriangle(mesh, corners[1], corners[2], corners[3], material_id, smoothing_group_id);
        }
        return;
    }
    clipEars(mesh, corners, count, smoothing_group_id, material_id, v, scratch);
}

} // namespace detail

namespace
{

void exportLinesAndPoints(shape_t& shape, const PrimGroup& prim_group)
{
    for (const auto& polyline : prim_group.lineGroup)
    {
        for (const vertex_index_t& corner : polyline)
            shape.lines.indices.push_back(detail::toIndex(corner));
        // The counts are what separates the polylines in the flat index list: lengths 3 and 2 give
        // five indices. Point sets below get no counts, so their boundaries are not kept.
        shape.lines.num_line_vertices.push_back(static_cast<int>(polyline.size()));
    }
    for (const auto& pointSet : prim_group.pointsGroup)
    {
        for (const vertex_index_t& corner : pointSet)
            shape.points.indices.push_back(detail::toIndex(corner));
    }
}

} // namespace

// Returns false and leaves the shape untouched when it is null or the group is empty. True means
// the group held something, not that each face produced triangles. Lines and points are appended
// on repeated calls, while the name is replaced. One material_id serves the entire group, so faces
// of different materials need separate calls.
bool exportGroupsToShape(shape_t* shape, const PrimGroup& prim_group, const std::vector<tag_t>& tags,
                         int material_id, const std::string& name, bool /*triangulate*/,
                         const std::vector<float>& v, std::string* warn)
{
    if (!shape || prim_group.IsEmpty())
        return false;
    shape->name = name;
    // Shared by all faces so that its storage can be reused.
    std::vector<vertex_index_t> scratch;
    for (const face_t& face : prim_group.faceGroup)
        detail::exportFace(shape->mesh, face, material_id, v, warn, scratch);
    // A group with only lines or points keeps the tags already in the mesh.
    if (!prim_group.faceGroup.empty())
        shape->mesh.tags = tags;
    exportLinesAndPoints(*shape, prim_group);
    return true;
}

} // namespace objreader
