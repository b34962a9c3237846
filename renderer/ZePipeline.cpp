/*
 * Turns a list of shaders and a configuration record into one Vulkan pipeline, compute or
 * graphics. Create prepares the record, then hands over to one of two builders, and each builder
 * gets its stages from CreateShaderStage, which finds, reads and checks a shader file before
 * making a module. A ShaderContext travels by reference through the stages in list order, so each
 * shader can be checked against the one before it. Modules gather in the object as they are made,
 * so its destructor cleans up after a finished pipeline and a half-built one alike. Failures are
 * raised as exceptions.
 */
#include "ZePipeline.hpp"

#include "FileChecks.hpp"
#include "PipelineExpansion.hpp"
#include "PipelineFailure.hpp"
#include "ResourcePaths.hpp"
#include "ZeDevice.hpp"

#include <fstream>
#include <stdexcept>

namespace Zetorvin
{

// The device is kept by reference and used again in the destructor, so it must outlive the
// pipeline.
ZePipeline::ZePipeline(ZeDevice& device) : device(device) {}

ZePipeline::~ZePipeline()
{
    // Vulkan lets modules go before the pipeline built from them. After a failed creation the list
    // holds just the modules made so far.
    for (VkShaderModule module : shaderModules)
        vkDestroyShaderModule(device.device, module, nullptr);
    // Vulkan ignores a null handle here, which covers an object whose creation stopped before a
    // pipeline existed.
    vkDestroyPipeline(device.device, pipeline, nullptr);
}

std::unique_ptr<ZePipeline> ZePipeline::Create(ZeDevice& device, const std::vector<ShaderInfo>& shaders,
                                               PipelineConfigInfo& config, const MaterialInterface& material)
{
    // Must come before the front() below, which is undefined on an empty vector.
    if (shaders.empty())
        throw std::runtime_error("ZETORVIN ERROR::Cannot create a Pipeline without shaders");

    // Made first, so that whatever a failing step below leaves behind is released with it.
    auto result = std::make_unique<ZePipeline>(device);
    AddSpecializationConstant(config);
    LinkPipelineConfig(config);
    // The first entry alone decides the kind. For a compute pipeline, later entries in the list
    // are not read.
    if (shaders.front().stage == VK_SHADER_STAGE_COMPUTE_BIT)
        result->CreateComputePipeline(shaders.front(), config, material);
    else
        result->CreateGraphicsPipeline(shaders, config, material);
    return result;
}

void ZePipeline::CreateComputePipeline(const ShaderInfo& shader, PipelineConfigInfo& config,
                                       const MaterialInterface& material)
{
    VkComputePipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
    ShaderContext context = FirstStageContext(config);
    info.stage = CreateShaderStage(shader, 0, material, context);
    info.layout = config.pipelineLayout;
    info.basePipelineHandle = VK_NULL_HANDLE;
    info.basePipelineIndex = 0;
    if (vkCreateComputePipelines(device.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) != VK_SUCCESS)
    {
        pipeline = VK_NULL_HANDLE;
        throw std::runtime_error("Failed to Create Compute Pipeline");
    }
}

void ZePipeline::CreateGraphicsPipeline(const std::vector<ShaderInfo>& shaders, PipelineConfigInfo& config,
                                        const MaterialInterface& material)
{
    std::vector<VkPipelineShaderStageCreateInfo> stages;
    stages.reserve(shaders.size());
    // One context serves the whole loop: CreateShaderStage updates it after each shader, so the
    // list has to be in pipeline order, for example vertex before fragment.
    ShaderContext context = FirstStageContext(config);
    for (uint32_t i = 0; i < shaders.size(); ++i)
    {
        stages.push_back(CreateShaderStage(shaders[i], i, material, context));
        // Replaces the null that CreateShaderStage left. The pointer leads into the caller's
        // record, as do the state pointers below, so the record must stay in place until the
        // driver call returns.
        stages.back().pSpecializationInfo = &config.specializationInfo;
    }

    VkPipelineVertexInputStateCreateInfo vertexInput{};
    vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertexInput.vertexBindingDescriptionCount = static_cast<uint32_t>(config.bindingDescriptions.size());
    vertexInput.pVertexBindingDescriptions = config.bindingDescriptions.data();
    vertexInput.vertexAttributeDescriptionCount = static_cast<uint32_t>(config.attributeDescriptions.size());
    vertexInput.pVertexAttributeDescriptions = config.attributeDescriptions.data();

    VkGraphicsPipelineCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = static_cast<uint32_t>(stages.size());
    info.pStages = stages.data();
    info.pVertexInputState = &vertexInput;
    info.pInputAssemblyState = &config.inputAssemblyInfo;
    info.pTessellationState = nullptr;
    info.pViewportState = &config.viewportInfo;
    info.pRasterizationState = &config.rasterizationInfo;
    info.pMultisampleState = &config.multisampleInfo;
    info.pDepthStencilState = &config.depthStencilInfo;
    info.pColorBlendState = &config.colorBlendInfo;
    info.pDynamicState = &config.dynamicStateInfo;
    info.layout = config.pipelineLayout;
    info.renderPass = config.renderPass;
    info.subpass = config.subpass;
    info.basePipelineHandle = VK_NULL_HANDLE;
    // Neither this index nor the null handle above is looked at, because the flags do not ask for
    // a derivative pipeline.
    info.basePipelineIndex = -1;
    if (vkCreateGraphicsPipelines(device.device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline) != VK_SUCCESS)
    {
        pipeline = VK_NULL_HANDLE;
        throw std::runtime_error("ZETORVIN ERROR::Failed to Create Graphics Pipeline" +
                                 PipelineSources(config.materialName, shaders));
    }
}

// Describes what the first shader meets: the record's vertex attributes and the device's
// abilities, with no previous stage set. Each pipeline starts from a fresh context, so nothing
// carries over from an earlier one.
ShaderContext ZePipeline::FirstStageContext(const PipelineConfigInfo& config) const
{
    ShaderContext context;
    context.vertexAttributes = config.attributeDescriptions;
    // These are the features switched on at device creation, which can be fewer than the GPU
    // supports.
    context.device.features = device.enabledFeatures;
    const VkPhysicalDeviceLimits& limits = device.properties.limits;
    for (unsigned axis = 0; axis < 3; ++axis)
        context.device.maxComputeWorkGroupSize[axis] = limits.maxComputeWorkGroupSize[axis];
    context.device.maxComputeWorkGroupInvocations = limits.maxComputeWorkGroupInvocations;
    return context;
}

VkPipelineShaderStageCreateInfo ZePipeline::CreateShaderStage(const ShaderInfo& shader, uint32_t index,
                                                              const MaterialInterface& material,
                                                              ShaderContext& context)
{
    // The file is read and checked before any Vulkan call for this shader: a missing, broken or
    // misplaced one fails cleanly, naming the file.
    const std::string path = ShaderPath(shader.name, shader.stage);
    const std::vector<char> code = ReadFile(path);
    // SPIR-V is handed over as 32-bit words; word storage keeps the pointer aligned.
    CheckedShader checked = CheckShaderModule(path, code, shader.stage, material, context);
    const std::vector<uint32_t>& words = checked.words;

    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Counted in bytes although pCode points at 32-bit words: a 1024-byte file gives 1024 here and
    // 256 words.
    info.codeSize = code.size();
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    if (vkCreateShaderModule(device.device, &info, nullptr, &module) != VK_SUCCESS)
        throw std::runtime_error("ZETORVIN ERROR::Failed to Create Shader Module");
    // Stored before the next stage is tried, so that a failure there still leaves this module to
    // the destructor.
    shaderModules.push_back(module);
    // Moves the outputs out of the check result, whose words the driver has already consumed.
    context.previous = PreviousStage{path, shader.stage, std::move(checked.shader.outputs)};

    VkPipelineShaderStageCreateInfo stage{};
    stage.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
    stage.flags = 0;
    stage.stage = static_cast<VkShaderStageFlagBits>(shader.stage);
    // Relies on index being the number of modules made before this call: 0 for the first shader, 1
    // for the second.
    stage.module = shaderModules[index];
    stage.pName = "main";
    stage.pSpecializationInfo = nullptr;
    return stage;
}

std::vector<char> ZePipeline::ReadFile(const std::string& path)
{
    // Tested before opening, since merely opening a pipe can block.
    if (const std::string notRegular = NotARegularFileReason(path); !notRegular.empty())
        throw std::runtime_error("ZETORVIN ERROR::Failed to Open File: " + path + ": " + notRegular);
    // Opening at the end makes tellg below return the file size, so seekg has to rewind before the
    // read.
    std::ifstream file(path, std::ios::ate | std::ios::binary);
    if (!file.is_open())
        throw std::runtime_error("ZETORVIN ERROR::Failed to Open File: " + path);
    // The size of the file as opened, before any of it is read: a file far larger than any
    // shader is refused instead of being read whole into memory (twice over, as bytes and then
    // as words), or failing to be with a bare allocation error.
    const std::streamoff size = file.tellg();
    // The sign test comes first because a failed tellg gives -1, which would turn into a huge
    // unsigned number. A file of exactly 67108864 bytes still passes; one byte more is refused.
    if (size > 0 && static_cast<uintmax_t>(size) > maxShaderFileSize)
        throw std::runtime_error("ZETORVIN ERROR::Failed to Open File: " + path + ": its " +
                                 std::to_string(size) + " bytes are more than a shader file may hold (" +
                                 std::to_string(maxShaderFileSize >> 20) + " MiB)");
    // An empty file or an unknown size gives an empty buffer rather than an exception.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 0);
    file.seekg(0);
    file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    return buffer;
}

std::string ZePipeline::ShaderPath(const std::string& name, uint32_t stage)
{
    // Matches single stage bits, so a mask such as vertex plus fragment (0x11) ends in the default
    // case.
    switch (stage)
    {
    case VK_SHADER_STAGE_VERTEX_BIT:
        return ResourcePaths::shaderFolder + name + ResourcePaths::vertexSuffix;
    case VK_SHADER_STAGE_FRAGMENT_BIT:
        return ResourcePaths::shaderFolder + name + ResourcePaths::fragmentSuffix;
    case VK_SHADER_STAGE_COMPUTE_BIT:
        return ResourcePaths::shaderFolder + name + ResourcePaths::computeSuffix;
    default:
        return "INVALID";
    }
}

// Call this before Create, which reads the sizes and addresses of the record's lists while
// building the pipeline.
void ZePipeline::SetModelVertexInput(PipelineConfigInfo& config)
{
    ApplyVertexInput(config, VertexInputModel);
}

void ZePipeline::SetParticleVertexInput(PipelineConfigInfo& config)
{
    ApplyVertexInput(config, VertexInputParticle);
}

} // namespace Zetorvin
