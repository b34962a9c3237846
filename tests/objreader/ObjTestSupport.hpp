#pragma once

// Helpers for the OBJ/MTL reader tests: load a text through the stream form, and a material
// reader that serves MTL texts from memory.

#include "objreader/ObjReader.hpp"

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ObjTest
{

using Files = std::map<std::string, std::string>;

struct Loaded
{
    bool ok = false;
    objreader::attrib_t attrib;
    std::vector<objreader::shape_t> shapes;
    std::vector<objreader::material_t> materials;
    std::string warn;
    std::string err;
};

// Serves material files by name from a table; records every name asked for.
class MemoryMaterialReader : public objreader::MaterialReader
{
public:
    explicit MemoryMaterialReader(std::map<std::string, std::string> files) : files(std::move(files)) {}

    bool operator()(const std::string& matId, std::vector<objreader::material_t>* materials,
                    std::map<std::string, int>* matMap, std::string* warn, std::string*) override
    {
        requested.push_back(matId);
        const auto found = files.find(matId);
        if (found == files.end())
        {
            *warn += "missing " + matId + "\n";
            return false;
        }
        std::istringstream in(found->second);
        objreader::LoadMtl(matMap, materials, &in, warn);
        return true;
    }

    std::map<std::string, std::string> files;
    std::vector<std::string> requested;
};

inline Loaded LoadText(const std::string& text, objreader::MaterialReader* reader = nullptr)
{
    Loaded result;
    std::istringstream in(text);
    result.ok = objreader::LoadObj(&result.attrib, &result.shapes, &result.materials, &result.warn,
                                   &result.err, &in, reader);
    return result;
}

// The corners of a shape's triangles as position indices, three per triangle.
inline std::vector<int> PositionIndices(const objreader::shape_t& shape)
{
    std::vector<int> out;
    for (const auto& index : shape.mesh.indices)
        out.push_back(index.vertex_index);
    return out;
}

} // namespace ObjTest
