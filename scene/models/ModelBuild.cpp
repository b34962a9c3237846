/*
 * Turns parsed model data into indexed shapes, merging equal face corners into one vertex and
 * growing each shape's bounds along the way. BuildShapes drives it: for each corner CornerVertex
 * gathers the attributes, and VertexIndexMap finds or appends the vertex whose index is stored. A
 * face index past its array, or a shape too large for one upload, throws an error naming the file,
 * so a caller gets every shape or none. The remaining functions word a read failure and test for
 * faces.
 */
#include "ModelBuild.hpp"

#include "VertexIndexMap.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace Zetorvin
{

namespace
{
using BuildShape = ZeModel::Builder::BuildShape;

[[noreturn]] void FailPast(const std::string& path, const char* what)
{
    throw std::runtime_error("ZETORIVN ERROR::Model file [" + path + "] has a face index past its " + what +
                             "!");
}

// How many whole records of `width` floats an array holds.
size_t Records(const std::vector<float>& floats, size_t width)
{
    // Integer division drops an incomplete last record: 10 floats at width 4 give 2 records, so
    // indices 0 and 1 pass the later checks.
    return floats.size() / width;
}

// The arrays a face corner reads, with their record counts.
struct Sources
{
    // One of two texture layouts is chosen for the whole file. With texcoords filled, the second
    // count is set to the maximum, meaning no limit; otherwise texcoords0 and texcoords1 are read
    // in parallel by the same index.
    explicit Sources(const objreader::attrib_t& attrib)
        : attrib(attrib), positions(Records(attrib.vertices, 3)), colors(Records(attrib.colors, 4)),
          normals(Records(attrib.normals, 3)), hasVt(!attrib.texcoords.empty()),
          texcoords(Records(hasVt ? attrib.texcoords : attrib.texcoords0, 4)),
          texcoords1(hasVt ? std::numeric_limits<size_t>::max() : Records(attrib.texcoords1, 4))
    {
    }

    // Held by reference, so the parsed data must outlive this object.
    const objreader::attrib_t& attrib;
    size_t positions, colors, normals;
    // Must stay declared before texcoords and texcoords1: members are initialised in declaration
    // order, and both of their initialisers read it.
    bool hasVt;
    size_t texcoords, texcoords1;
};

glm::vec3 Vec3At(const std::vector<float>& floats, size_t record)
{
    const float* p = floats.data() + 3 * record;
    return {p[0], p[1], p[2]};
}

glm::vec4 Vec4At(const std::vector<float>& floats, size_t record)
{
    const float* p = floats.data() + 4 * record;
    return {p[0], p[1], p[2], p[3]};
}

// The corner's vertex; every index is checked before it is read.
Vertex CornerVertex(const Sources& from, const objreader::index_t& corner, BuildShape& shape,
                    const std::string& path)
{
    Vertex vertex{};
    // A negative index means the corner lacks that attribute, which then keeps its initial value.
    // The sign is tested before the cast, since -1 as size_t would become a huge number. Without a
    // position the bounds stay untouched too.
    if (corner.vertex_index >= 0)
    {
        const size_t v = static_cast<size_t>(corner.vertex_index);
        if (v >= from.positions)
            FailPast(path, "positions");
        // Colours share the position's index, so a file with fewer colour than position records
        // fails as soon as a corner uses one of the uncoloured positions.
        if (v >= from.colors)
            FailPast(path, "colours");
        vertex.position = Vec3At(from.attrib.vertices, v);
        // A component that is not a number moves neither bound.
        shape.min = glm::vec3(vertex.position.x < shape.min.x ? vertex.position.x : shape.min.x,
                              vertex.position.y < shape.min.y ? vertex.position.y : shape.min.y,
                              vertex.position.z < shape.min.z ? vertex.position.z : shape.min.z);
        shape.max = glm::vec3(vertex.position.x > shape.max.x ? vertex.position.x : shape.max.x,
                              vertex.position.y > shape.max.y ? vertex.position.y : shape.max.y,
                              vertex.position.z > shape.max.z ? vertex.position.z : shape.max.z);
        vertex.color = Vec4At(from.attrib.colors, v);
    }
    if (corner.normal_index >= 0)
    {
        const size_t n = static_cast<size_t>(corner.normal_index);
        if (n >= from.normals)
            FailPast(path, "normals");
        vertex.normal = Vec3At(from.attrib.normals, n);
    }
    if (corner.texcoord_index >= 0)
    {
        const size_t t = static_cast<size_t>(corner.texcoord_index);
        if (t >= from.texcoords)
            FailPast(path, "texture coordinates");
        if (from.hasVt)
            vertex.uv0 = Vec4At(from.attrib.texcoords, t);
        else
        {
            // The two arrays may differ in length, so passing the first check does not cover the
            // second.
            if (t >= from.texcoords1)
                FailPast(path, "second texture coordinates");
            vertex.uv0 = Vec4At(from.attrib.texcoords0, t);
            vertex.uv1 = Vec4At(from.attrib.texcoords1, t);
        }
    }
    return vertex;
}
} // namespace

std::string ReadFailureMessage(const std::string& warn, const std::string& err, const std::string& path)
{
    std::string message = "ZETORIVN ERROR:: " + warn + err;
    const std::string named = "[" + path + "]";
    // The path is added only if the reader's own text does not already name it in brackets, which
    // avoids naming the file twice.
    if (message.find(named) == std::string::npos)
        message += "Model file " + named + " could not be read!";
    return message;
}

// False for an empty list as well as for shapes without indices. The pointers must not be null.
bool HasFaces(const std::vector<std::shared_ptr<BuildShape>>& shapes)
{
    return std::any_of(shapes.begin(), shapes.end(),
                       [](const std::shared_ptr<BuildShape>& shape) { return !shape->indices.empty(); });
}

bool FitsOneCopy(size_t count, size_t elementSize)
{
    // Dividing the limit avoids a product that could overflow. For 4-byte indices the limit is
    // 4294967295 / 4 = 1073741823 elements, or 4294967292 bytes; one more would need 2^32 bytes,
    // which the uint32_t copySize of UploadDeviceLocal cannot hold. elementSize must not be 0.
    return static_cast<uint64_t>(count) <= std::numeric_limits<uint32_t>::max() / elementSize;
}

// A count of 0 passes, so a caller can check one count alone: the index count is known up front,
// the vertex count only as corners are merged.
void CheckShapeCopySize(size_t vertexCount, size_t indexCount, const std::string& path)
{
    if (!FitsOneCopy(vertexCount, sizeof(Vertex)) || !FitsOneCopy(indexCount, sizeof(uint32_t)))
        throw std::runtime_error("ZETORIVN ERROR::Model file [" + path +
                                 "] has a shape too large for one upload!");
}

std::vector<std::shared_ptr<BuildShape>> BuildShapes(const objreader::attrib_t& attrib,
                                                     const std::vector<objreader::shape_t>& shapes,
                                                     const std::string& path)
{
    const Sources from(attrib);
    std::vector<std::shared_ptr<BuildShape>> built;
    built.reserve(shapes.size());
    for (const objreader::shape_t& source : shapes)
    {
        auto shape = std::make_shared<BuildShape>();
        const std::vector<objreader::index_t>& corners = source.mesh.indices;
        // Fail before filling anything large.
        CheckShapeCopySize(0, corners.size(), path);
        shape->indices.reserve(corners.size());
        // Typical meshes share each vertex between several corners.
        shape->vertices.reserve(corners.size() / 4);
        // The map works on the shape's own vertex array, so the size check after each batch sees
        // what the look-ups appended.
        VertexIndexMap map(shape->vertices, corners.size() / 4);
        // Corners go in small batches: their vertices and keys first, with a hint to fetch each
        // slot, then the look-ups in corner order, which keeps the order of first use.
        constexpr size_t kBatch = 16;
        Vertex batch[kBatch];
        uint32_t keys[kBatch];
        for (size_t begin = 0; begin < corners.size(); begin += kBatch)
        {
            // The last batch may be short: 37 corners go as 16, 16 and 5.
            const size_t count = std::min(kBatch, corners.size() - begin);
            for (size_t i = 0; i < count; ++i)
            {
                batch[i] = CornerVertex(from, corners[begin + i], *shape, path);
                keys[i] = VertexIndexMap::KeyOf(batch[i]);
                map.Prefetch(keys[i]);
            }
            // One look-up at a time, so a vertex repeated within a batch finds the copy just
            // appended: corners A, B, A, C give vertices A, B, C and indices 0, 1, 0, 2.
            for (size_t i = 0; i < count; ++i)
                shape->indices.push_back(map.FindOrAppend(batch[i], keys[i]));
            // Stop as soon as the vertices outgrow one upload rather than after the whole shape.
            if (!FitsOneCopy(shape->vertices.size(), sizeof(Vertex)))
                CheckShapeCopySize(shape->vertices.size(), 0, path);
        }
        // A shape without corners is kept as well, so the result matches the source shapes
        // position by position.
        built.push_back(std::move(shape));
    }
    return built;
}

} // namespace Zetorvin
