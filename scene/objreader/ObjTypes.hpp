#pragma once

// The records of the OBJ reader: the vertex data of a file, its shapes, and the primitives that a
// load gathers before they are exported into a shape.

#include <cstdint>
#include <string>
#include <vector>

namespace objreader
{

struct joint_and_weight_t
{
    int joint_id = 0;
    float weight = 0.0f;
};

struct skin_weight_t
{
    int vertex_id = 0; // as written in the file, not converted to 0-based
    std::vector<joint_and_weight_t> weightValues;
};

// The vertex data of one file. Record k of a list with w floats per record occupies floats
// w*k .. w*k + w - 1.
struct attrib_t
{
    std::vector<float> vertices;             // "v": x, y, z
    std::vector<float> vertex_weights;       // "v": one weight per position
    std::vector<float> normals;              // "vn": x, y, z
    std::vector<float> texcoords;            // "vt": u, v, 0, 0
    std::vector<float> texcoord_ws;          // no record writes it
    std::vector<float> colors;               // "v" and "vc" in line order: r, g, b, a
    std::vector<float> texcoords0;           // "vt0": four components
    std::vector<float> texcoords1;           // "vt1": four components
    std::vector<skin_weight_t> skin_weights; // "vw"
};

// One corner of an exported primitive; 0-based, -1 when absent.
struct index_t
{
    int vertex_index = -1;
    int normal_index = -1;
    int texcoord_index = -1;
};

struct tag_t
{
    std::string name;
    std::vector<int> intValues;
    std::vector<float> floatValues;
    std::vector<std::string> stringValues;
};

struct mesh_t
{
    std::vector<index_t> indices;                   // one per face corner
    std::vector<std::uint32_t> num_face_vertices;   // one per face
    std::vector<int> material_ids;                  // one per face: position in the material list or -1
    std::vector<std::uint32_t> smoothing_group_ids; // one per face
    std::vector<tag_t> tags;
};

struct lines_t
{
    std::vector<index_t> indices;       // one per polyline corner
    std::vector<int> num_line_vertices; // one per polyline
};

struct points_t
{
    std::vector<index_t> indices; // one per point
};

struct shape_t
{
    std::string name;
    mesh_t mesh;
    lines_t lines;
    points_t points;
};

// One corner as parsed: position, texture coordinate, normal (note the order); 0-based, -1 absent.
struct vertex_index_t
{
    int v_idx = -1;
    int vt_idx = -1;
    int vn_idx = -1;
};

struct face_t
{
    std::uint32_t smoothing_group_id = 0;
    std::vector<vertex_index_t> vertex_indices;
};

// The primitives of the current shape that are not yet exported.
struct PrimGroup
{
    std::vector<face_t> faceGroup;
    std::vector<std::vector<vertex_index_t>> lineGroup;
    std::vector<std::vector<vertex_index_t>> pointsGroup;

    bool IsEmpty() const { return faceGroup.empty() && lineGroup.empty() && pointsGroup.empty(); }
    void Clear()
    {
        faceGroup.clear();
        lineGroup.clear();
        pointsGroup.clear();
    }
};

struct warning_context
{
    std::string* warn = nullptr;
    std::uint64_t line_number = 0;
};

struct tag_sizes
{
    int num_ints = 0;
    int num_reals = 0;
    int num_strings = 0;
};

} // namespace objreader
