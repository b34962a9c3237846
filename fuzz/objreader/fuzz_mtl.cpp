// Feeds arbitrary bytes to the MTL reader and, as one NUL-terminated text, to the texture
// reference parser. The material map must name positions of the list.

#include "objreader/MtlReader.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::map<std::string, int> map;
    std::vector<objreader::material_t> materials;
    std::string warn;
    objreader::LoadMtl(&map, &materials, &in, &warn);
    if (materials.empty())
        std::abort(); // the last material is always added
    for (const auto& entry : map)
    {
        if (entry.second < 0 || entry.second >= static_cast<int>(materials.size()))
            std::abort();
    }

    objreader::texture_option_t option;
    std::string name;
    objreader::ParseTextureNameAndOption(&name, &option, text.c_str());
    return 0;
}
