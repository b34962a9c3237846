#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

// The fixed-function description of one graphics pipeline, made fresh for each pipeline from a
// material's numbers (PipelineExpansion.hpp) and discarded once the pipeline exists.
//
// The create-info records point into this record's own lists and into `specializationValue`.
// Those pointers are set by LinkPipelineConfig right before Vulkan reads them, so the record may
// be moved or copied freely until then.
struct PipelineConfigInfo
{
    std::vector<VkVertexInputBindingDescription> bindingDescriptions;
    std::vector<VkVertexInputAttributeDescription> attributeDescriptions;
    VkPipelineViewportStateCreateInfo viewportInfo{};
    VkPipelineInputAssemblyStateCreateInfo inputAssemblyInfo{};
    VkPipelineRasterizationStateCreateInfo rasterizationInfo{};
    VkPipelineMultisampleStateCreateInfo multisampleInfo{};
    VkPipelineColorBlendAttachmentState colorBlendAttachment{};
    // The identical copies of `colorBlendAttachment`, one per colour attachment of the pass.
    std::vector<VkPipelineColorBlendAttachmentState> colorBlendAttachments;
    VkPipelineColorBlendStateCreateInfo colorBlendInfo{};
    VkPipelineDepthStencilStateCreateInfo depthStencilInfo{};
    std::vector<VkDynamicState> dynamicStateEnables;
    VkPipelineDynamicStateCreateInfo dynamicStateInfo{};
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
    VkRenderPass renderPass = VK_NULL_HANDLE;
    uint32_t subpass = 0;
    std::vector<VkSpecializationMapEntry> specializationEntries;
    VkSpecializationInfo specializationInfo{};
    uint32_t specializationValue = 0;
    // The material the pipeline is made for, named when the pipeline cannot be made.
    std::string materialName;
};

} // namespace Zetorvin
