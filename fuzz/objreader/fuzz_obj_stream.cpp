// Feeds arbitrary bytes to the OBJ stream reader. Material libraries are served from the input
// itself (so "mtllib" lines also drive the MTL reader); names beginning with 'x' are missing.
// After a load the shapes' parallel lists must agree.

#include "objreader/ObjReader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace
{

class InputMaterialReader : public objreader::MaterialReader
{
public:
    explicit InputMaterialReader(const std::string& text) : text(text) {}

    bool operator()(const std::string& matId, std::vector<objreader::material_t>* materials,
                    std::map<std::string, int>* matMap, std::string* warn, std::string*) override
    {
        if (matId.empty() || matId[0] == 'x')
            return false;
        std::istringstream in(text);
        objreader::LoadMtl(matMap, materials, &in, warn);
        return true;
    }

private:
    const std::string& text;
};

// Every tag read is copied into every shape that takes faces afterwards, by the format's rules.
// Inputs that multiply many large tags by many shapes only measure memory, so they are skipped.
bool tagsTimesShapesIsSmall(const std::string& text)
{
    std::size_t tags = 0;
    std::size_t flushes = 1;
    bool lineStart = true;
    for (std::size_t k = 0; k < text.size(); ++k)
    {
        const char c = text[k];
        if (c == '\n' || c == '\r')
        {
            lineStart = true;
            continue;
        }
        if (lineStart && c != ' ' && c != '\t')
        {
            lineStart = false;
            const bool keyword = k + 1 >= text.size() || text[k + 1] == ' ' || text[k + 1] == '\t';
            if (c == 't' && keyword)
                ++tags;
            else if ((c == 'g' || c == 'o') && keyword)
                ++flushes;
            else if (c == 'u')
                ++flushes;
        }
    }
    return tags * flushes <= 64;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!tagsTimesShapesIsSmall(text))
        return -1;
    std::istringstream in(text);
    InputMaterialReader reader(text);
    objreader::attrib_t attrib;
    std::vector<objreader::shape_t> shapes;
    std::vector<objreader::material_t> materials;
    std::string warn, err;
    const bool ok = objreader::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, &reader);
    if (ok)
    {
        check(attrib.vertices.size() % 3 == 0 && attrib.normals.size() % 3 == 0);
        check(attrib.texcoords.size() % 4 == 0 && attrib.colors.size() % 4 == 0);
        check(attrib.vertex_weights.size() * 3 == attrib.vertices.size());
    }
    for (const objreader::shape_t& shape : shapes)
    {
        const std::size_t faces = shape.mesh.num_face_vertices.size();
        check(shape.mesh.indices.size() == 3 * faces);
        check(shape.mesh.material_ids.size() == faces && shape.mesh.smoothing_group_ids.size() == faces);
        for (const int id : shape.mesh.material_ids)
            check(id >= -1 && id < static_cast<int>(materials.size()));
        std::size_t corners = 0;
        for (const int n : shape.lines.num_line_vertices)
            corners += static_cast<std::size_t>(n);
        check(corners == shape.lines.indices.size());
    }
    return 0;
}
