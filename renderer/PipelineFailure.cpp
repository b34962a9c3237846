/*
 * Builds the bracketed text that names a material and its shader files in error messages; no name
 * and no shaders give " []".
 */
#include "PipelineFailure.hpp"

#include "ZePipeline.hpp"

namespace Zetorvin
{

std::string PipelineSources(const std::string& materialName, const std::vector<ShaderInfo>& shaders)
{
    std::string sources = " [";
    if (!materialName.empty())
        sources += materialName + ":" + (shaders.empty() ? "" : " ");
    for (size_t i = 0; i < shaders.size(); ++i)
        sources += (i == 0 ? "" : ", ") + ZePipeline::ShaderPath(shaders[i].name, shaders[i].stage);
    return sources + "]";
}

} // namespace Zetorvin
