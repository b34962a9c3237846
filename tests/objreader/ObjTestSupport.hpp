#pragma once

// Helpers for the OBJ/MTL reader tests: load a text through the stream form, a material reader
// that serves MTL texts from memory, and a stream buffer that hands a text out in pieces.

#include "objreader/ObjReader.hpp"

#include <algorithm>
#include <map>
#include <sstream>
#include <streambuf>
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

// A stream buffer that hands a text out in get areas of at most 'piece' characters, as a file
// buffer does with its blocks; piece 0 keeps no get area at all (every character is its own read).
class PieceBuffer : public std::streambuf
{
public:
    PieceBuffer(std::string text, std::size_t piece) : text(std::move(text)), piece(piece) {}

protected:
    int_type underflow() override
    {
        if (gptr() != egptr())
            return traits_type::to_int_type(*gptr());
        if (at >= text.size())
            return traits_type::eof();
        if (piece == 0)
            return traits_type::to_int_type(text[at]);
        const std::size_t count = std::min(piece, text.size() - at);
        char* begin = text.data() + at;
        setg(begin, begin, begin + count);
        at += count;
        ++refills;
        return traits_type::to_int_type(*gptr());
    }
    int_type uflow() override
    {
        if (piece != 0)
            return std::streambuf::uflow();
        const int_type c = underflow();
        if (c != traits_type::eof())
            ++at;
        return c;
    }

public:
    std::size_t refills = 0; // get areas handed out

private:
    std::string text;
    std::size_t piece;
    std::size_t at = 0;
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
