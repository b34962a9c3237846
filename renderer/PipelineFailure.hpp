#pragma once

#include "ShaderInfo.hpp"

#include <string>
#include <vector>

namespace Zetorvin
{

// What a failed graphics pipeline was made of, for its message: " [<material>: <file>, <file>]"
// with the shader files in list order, or " [<file>, ...]" for a material without a name.
std::string PipelineSources(const std::string& materialName, const std::vector<ShaderInfo>& shaders);

} // namespace Zetorvin
