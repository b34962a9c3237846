#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

#include "BindingInfo.hpp"
#include "ShaderInfo.hpp"

namespace Zetorvin
{

// What a material is built from. Binding i of descriptor set 0 is bindings[i]; the shaders are
// listed in pipeline-stage order and the first one decides between compute and graphics.
struct MaterialCreateInfo
{
    // Note the order: push-constant stages come before the cull mode.
    MaterialCreateInfo(VkRenderPass renderPass, uint32_t blendMode, uint32_t materialType,
                       uint32_t pushConstantStages, uint32_t cullMode)
        : renderPass(renderPass), blendMode(blendMode), materialType(materialType), cullMode(cullMode),
          pushConstantStages(pushConstantStages)
    {
    }

    void AddVertexShader(std::string name)
    {
        shaders.push_back({VK_SHADER_STAGE_VERTEX_BIT, std::move(name)});
    }
    void AddFragmentShader(std::string name)
    {
        shaders.push_back({VK_SHADER_STAGE_FRAGMENT_BIT, std::move(name)});
    }

    VkRenderPass renderPass = VK_NULL_HANDLE;
    uint32_t blendMode = 0;
    uint32_t materialType = 0;
    uint32_t cullMode = 0;
    uint32_t pushConstantStages = 0;
    std::vector<ShaderInfo> shaders;
    std::vector<std::shared_ptr<BindingInfo>> bindings;
    uint32_t vertexInputKind = 0;
    bool hasPushConstants = true;
    bool depthTest = true;
    uint32_t colorAttachmentCount = 1;
    // The name the material is registered under; failure messages name it.
    std::string name;
};

} // namespace Zetorvin
