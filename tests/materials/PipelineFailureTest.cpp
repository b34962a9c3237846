// What a graphics pipeline that the driver refuses is named by in its message.
#include "PipelineFailure.hpp"

#include <gtest/gtest.h>

#include <vulkan/vulkan.h>

using namespace Zetorvin;

TEST(PipelineSources, NameTheMaterialAndItsShaderFilesInListOrder)
{
    const std::vector<ShaderInfo> pair = {{VK_SHADER_STAGE_VERTEX_BIT, "Screenspace"},
                                          {VK_SHADER_STAGE_FRAGMENT_BIT, "Screenspace"}};
    EXPECT_EQ(PipelineSources("UIMaterial", pair),
              " [UIMaterial: Resources/Shaders/Compiled/Screenspace.vert.spv, "
              "Resources/Shaders/Compiled/Screenspace.frag.spv]");
    const std::vector<ShaderInfo> vertexOnly = {{VK_SHADER_STAGE_VERTEX_BIT, "ShadowMapping"}};
    EXPECT_EQ(PipelineSources("ShadowMappingMaterial", vertexOnly),
              " [ShadowMappingMaterial: Resources/Shaders/Compiled/ShadowMapping.vert.spv]");
    // A material made without a name still names its files.
    EXPECT_EQ(PipelineSources("", vertexOnly), " [Resources/Shaders/Compiled/ShadowMapping.vert.spv]");
}
