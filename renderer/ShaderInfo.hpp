#pragma once

#include <cstdint>
#include <string>

namespace Zetorvin
{

// One shader of a material: its stage bit (1 vertex, 16 fragment, 32 compute) and the stem of
// its SPIR-V file under the compiled-shader folder.
struct ShaderInfo
{
    uint32_t stage = 0;
    std::string name;
};

} // namespace Zetorvin
