#pragma once

// Turns the pending primitives of a group into the index lists of a shape: triangles pass through,
// quadrilaterals split on their shorter diagonal, larger polygons are ear-clipped in the plane of
// two coordinate axes chosen from the face's orientation.

#include "objreader/ObjTypes.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace objreader
{

// Appends the group's primitives to the shape (whose lists accumulate over calls) and sets its
// name. False, with the shape unchanged, when the group is empty. Faces are triangulated whatever
// the flag says. v holds the positions read so far, three floats each; warn may be null.
bool exportGroupsToShape(shape_t* shape, const PrimGroup& prim_group, const std::vector<tag_t>& tags,
                         int material_id, const std::string& name, bool triangulate,
                         const std::vector<float>& v, std::string* warn);

namespace detail
{

inline index_t toIndex(const vertex_index_t& corner)
{
    return index_t{corner.v_idx, corner.vn_idx, corner.vt_idx};
}

// Appends one triangle: its three corners, the corner count 3, the material and smoothing group.
inline void emitTriangle(mesh_t& mesh, const vertex_index_t& c0, const vertex_index_t& c1,
                         const vertex_index_t& c2, int material_id, std::uint32_t smoothing_group_id)
{
    mesh.indices.push_back(toIndex(c0));
    mesh.indices.push_back(toIndex(c1));
    mesh.indices.push_back(toIndex(c2));
    mesh.num_face_vertices.push_back(3);
    mesh.material_ids.push_back(material_id);
    mesh.smoothing_group_ids.push_back(smoothing_group_id);
}

// Triangulates a face of four or more corners (or warns about one of fewer than three) into the
// mesh. scratch is working memory reused across faces.
void triangulateFace(mesh_t& mesh, const vertex_index_t* corners, std::size_t count,
                     std::uint32_t smoothing_group_id, int material_id, const std::vector<float>& v,
                     std::string* warn, std::vector<vertex_index_t>& scratch);

// The export of one face, as exportGroupsToShape makes it for each face of a group.
inline void exportFace(mesh_t& mesh, const face_t& face, int material_id, const std::vector<float>& v,
                       std::string* warn, std::vector<vertex_index_t>& scratch)
{
    const std::vector<vertex_index_t>& c = face.vertex_indices;
    if (c.size() == 3)
        emitTriangle(mesh, c[0], c[1], c[2], material_id, face.smoothing_group_id);
    else
        triangulateFace(mesh, c.data(), c.size(), face.smoothing_group_id, material_id, v, warn, scratch);
}

} // namespace detail

} // namespace objreader
