#include "SpirvRules.hpp"

#include <spirv-tools/libspirv.hpp>
#include <spirv_cross/spirv_cross_c.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace Zetorvin
{

namespace
{

uint32_t StageOf(SpvExecutionModel model)
{
    switch (model)
    {
    case SpvExecutionModelVertex:
        return VK_SHADER_STAGE_VERTEX_BIT;
    case SpvExecutionModelTessellationControl:
        return VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT;
    case SpvExecutionModelTessellationEvaluation:
        return VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT;
    case SpvExecutionModelGeometry:
        return VK_SHADER_STAGE_GEOMETRY_BIT;
    case SpvExecutionModelFragment:
        return VK_SHADER_STAGE_FRAGMENT_BIT;
    case SpvExecutionModelGLCompute:
        return VK_SHADER_STAGE_COMPUTE_BIT;
    default:
        return 0;
    }
}

// The reflection library's context, released on every way out.
struct CrossContext
{
    spvc_context context = nullptr;
    CrossContext()
    {
        if (spvc_context_create(&context) != SPVC_SUCCESS)
            throw std::runtime_error("ZETORIVN ERROR::Cannot reflect shaders: out of memory");
    }
    ~CrossContext() { spvc_context_destroy(context); }
    CrossContext(const CrossContext&) = delete;
    CrossContext& operator=(const CrossContext&) = delete;

    void Check(spvc_result result) const
    {
        if (result != SPVC_SUCCESS)
            throw std::runtime_error(std::string("ZETORIVN ERROR::Cannot reflect shader: ") +
                                     spvc_context_get_last_error_string(context));
    }
};

// Elements of a descriptor variable's type: the product of its array sizes; 0 for an array
// without a size, or one sized by a specialization constant (whose value the pipeline sets).
uint32_t ElementCount(spvc_type type)
{
    uint32_t count = 1;
    for (unsigned d = 0; d < spvc_type_get_num_array_dimensions(type); ++d)
    {
        if (!spvc_type_array_dimension_is_literal(type, d))
            return 0;
        count *= spvc_type_get_array_dimension(type, d);
    }
    return count;
}

uint32_t DescriptorTypeOf(spvc_resource_type kind, spvc_type type)
{
    const bool texelBuffer = spvc_type_get_image_dimension(type) == SpvDimBuffer;
    switch (kind)
    {
    case SPVC_RESOURCE_TYPE_UNIFORM_BUFFER:
        return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case SPVC_RESOURCE_TYPE_STORAGE_BUFFER:
        return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case SPVC_RESOURCE_TYPE_STORAGE_IMAGE:
        return texelBuffer ? VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER : VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    case SPVC_RESOURCE_TYPE_SAMPLED_IMAGE:
        return texelBuffer ? VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER
                           : VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    case SPVC_RESOURCE_TYPE_SEPARATE_IMAGE:
        return texelBuffer ? VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER : VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS:
        return VK_DESCRIPTOR_TYPE_SAMPLER;
    case SPVC_RESOURCE_TYPE_SUBPASS_INPUT:
        return VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT;
    case SPVC_RESOURCE_TYPE_ACCELERATION_STRUCTURE:
        return VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR;
    default:
        return VK_DESCRIPTOR_TYPE_MAX_ENUM;
    }
}

} // namespace

std::string SpirvValidationError(std::span<const uint32_t> words)
{
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_2);
    std::string first;
    tools.SetMessageConsumer(
        [&first](spv_message_level_t level, const char*, const spv_position_t&, const char* message)
        {
            if (first.empty() && level <= SPV_MSG_ERROR)
                first = message;
        });
    if (tools.Validate(words.data(), words.size()))
        return "";
    return first.empty() ? "the validator refuses it" : first;
}

ShaderInterface ReflectShader(std::span<const uint32_t> words)
{
    CrossContext cross;
    spvc_parsed_ir ir = nullptr;
    cross.Check(spvc_context_parse_spirv(cross.context, words.data(), words.size(), &ir));
    spvc_compiler compiler = nullptr;
    cross.Check(spvc_context_create_compiler(cross.context, SPVC_BACKEND_NONE, ir,
                                             SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler));

    ShaderInterface result;
    const spvc_entry_point* entries = nullptr;
    size_t entryCount = 0;
    cross.Check(spvc_compiler_get_entry_points(compiler, &entries, &entryCount));
    for (size_t i = 0; i < entryCount; ++i)
    {
        result.entryPoints.push_back({entries[i].name, StageOf(entries[i].execution_model)});
        if (std::strcmp(entries[i].name, "main") == 0)
            cross.Check(spvc_compiler_set_entry_point(compiler, "main", entries[i].execution_model));
    }

    // Every declared descriptor; those of the entry point's active variables are marked used.
    spvc_set active = nullptr;
    cross.Check(spvc_compiler_get_active_interface_variables(compiler, &active));
    spvc_resources resources = nullptr;
    cross.Check(spvc_compiler_create_shader_resources_for_active_variables(compiler, &resources, active));
    spvc_resources declared = nullptr;
    cross.Check(spvc_compiler_create_shader_resources(compiler, &declared));

    for (const spvc_resource_type kind :
         {SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, SPVC_RESOURCE_TYPE_STORAGE_BUFFER,
          SPVC_RESOURCE_TYPE_STORAGE_IMAGE, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE,
          SPVC_RESOURCE_TYPE_SEPARATE_IMAGE, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS,
          SPVC_RESOURCE_TYPE_SUBPASS_INPUT, SPVC_RESOURCE_TYPE_ACCELERATION_STRUCTURE})
    {
        const spvc_reflected_resource* used = nullptr;
        size_t usedCount = 0;
        cross.Check(spvc_resources_get_resource_list_for_type(resources, kind, &used, &usedCount));
        const spvc_reflected_resource* list = nullptr;
        size_t count = 0;
        cross.Check(spvc_resources_get_resource_list_for_type(declared, kind, &list, &count));
        for (size_t i = 0; i < count; ++i)
        {
            const spvc_type type = spvc_compiler_get_type_handle(compiler, list[i].type_id);
            bool isUsed = false;
            for (size_t u = 0; u < usedCount; ++u)
                isUsed = isUsed || used[u].id == list[i].id;
            result.descriptors.push_back(
                {spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationDescriptorSet),
                 spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding),
                 DescriptorTypeOf(kind, type), ElementCount(type), isUsed});
        }
    }

    const spvc_reflected_resource* pushBlocks = nullptr;
    size_t pushCount = 0;
    cross.Check(spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_PUSH_CONSTANT,
                                                          &pushBlocks, &pushCount));
    for (size_t i = 0; i < pushCount; ++i)
    {
        size_t size = 0;
        cross.Check(spvc_compiler_get_declared_struct_size(
            compiler, spvc_compiler_get_type_handle(compiler, pushBlocks[i].base_type_id), &size));
        result.pushConstantSize = std::max(result.pushConstantSize, static_cast<uint32_t>(size));
    }
    return result;
}

std::vector<std::string> InterfaceDifferences(const ShaderInterface& shader, uint32_t stage,
                                              const MaterialInterface& material)
{
    std::vector<std::string> differences;
    const ShaderEntryPoint* main = nullptr;
    for (const ShaderEntryPoint& entry : shader.entryPoints)
        if (entry.name == "main")
            main = &entry;
    if (!main)
        differences.push_back("it has no entry point \"main\"");
    else if (main->stage != stage)
        differences.push_back("it is a " + ShaderStageName(main->stage) + " shader in the slot of a " +
                              ShaderStageName(stage) + " shader");

    for (const ShaderDescriptor& used : shader.descriptors)
    {
        if (!used.used)
            continue; // a declaration the entry point never reads needs nothing of the set
        const std::string where = "binding " + std::to_string(used.binding) +
                                  (used.set != 0 ? " of set " + std::to_string(used.set) : "");
        if (used.set != 0)
        {
            differences.push_back(where + " is read, the material has set 0 only");
            continue;
        }
        if (used.binding >= material.bindings.size())
        {
            differences.push_back(where + " (a " + DescriptorTypeName(used.descriptorType) +
                                  ") is not among the material's " +
                                  std::to_string(material.bindings.size()) + " bindings");
            continue;
        }
        const MaterialInterface::Binding& offered = material.bindings[used.binding];
        if (used.descriptorType != offered.descriptorType)
            differences.push_back(where + " is a " + DescriptorTypeName(used.descriptorType) +
                                  " in the shader and a " + DescriptorTypeName(offered.descriptorType) +
                                  " in the material");
        if (used.count != 1)
            differences.push_back(
                where + " is an array of " +
                (used.count == 0 ? std::string("unknown size") : std::to_string(used.count)) +
                ", the material binds one descriptor");
        if ((offered.stageFlags & stage) == 0)
            differences.push_back(where + " is not visible to the " + ShaderStageName(stage) + " stage");
    }

    if (shader.pushConstantSize > 0)
    {
        if (!material.hasPushConstants)
            differences.push_back("its push-constant block (" + std::to_string(shader.pushConstantSize) +
                                  " bytes) has no range in the material");
        else
        {
            if (shader.pushConstantSize > material.pushConstantSize)
                differences.push_back("its push-constant block (" + std::to_string(shader.pushConstantSize) +
                                      " bytes) is larger than the material's range (" +
                                      std::to_string(material.pushConstantSize) + " bytes)");
            if ((material.pushConstantStages & stage) == 0)
                differences.push_back("the material's push-constant range leaves out the " +
                                      ShaderStageName(stage) + " stage");
        }
    }
    return differences;
}

std::vector<uint32_t> SpirvWords(std::span<const char> code)
{
    std::vector<uint32_t> words(code.size() / sizeof(uint32_t));
    if (!words.empty())
        std::memcpy(words.data(), code.data(), words.size() * sizeof(uint32_t));
    return words;
}

std::vector<uint32_t> CheckShaderModule(const std::string& path, std::span<const char> code, uint32_t stage,
                                        const MaterialInterface& material)
{
    const std::string shader = "ZETORIVN ERROR::Shader " + path;
    if (code.size() % sizeof(uint32_t) != 0)
        throw std::runtime_error(shader + " is not SPIR-V: its " + std::to_string(code.size()) +
                                 " bytes are no whole number of words");
    const std::vector<uint32_t> words = SpirvWords(code);
    const std::string invalid = SpirvValidationError(words);
    if (!invalid.empty())
        throw std::runtime_error(shader + " is not valid SPIR-V: " + invalid);
    const std::vector<std::string> differences = InterfaceDifferences(ReflectShader(words), stage, material);
    if (differences.empty())
        return words;
    std::string message = shader + " does not fit its material: ";
    for (size_t i = 0; i < differences.size(); ++i)
        message += (i == 0 ? "" : "; ") + differences[i];
    throw std::runtime_error(message);
}

std::string DescriptorTypeName(uint32_t descriptorType)
{
    switch (descriptorType)
    {
    case VK_DESCRIPTOR_TYPE_SAMPLER:
        return "sampler";
    case VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER:
        return "combined image sampler";
    case VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE:
        return "sampled image";
    case VK_DESCRIPTOR_TYPE_STORAGE_IMAGE:
        return "storage image";
    case VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER:
        return "uniform texel buffer";
    case VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER:
        return "storage texel buffer";
    case VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER:
        return "uniform buffer";
    case VK_DESCRIPTOR_TYPE_STORAGE_BUFFER:
        return "storage buffer";
    case VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT:
        return "input attachment";
    case VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR:
        return "acceleration structure";
    default:
        return "descriptor of type " + std::to_string(descriptorType);
    }
}

std::string ShaderStageName(uint32_t stage)
{
    switch (stage)
    {
    case VK_SHADER_STAGE_VERTEX_BIT:
        return "vertex";
    case VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT:
        return "tessellation control";
    case VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT:
        return "tessellation evaluation";
    case VK_SHADER_STAGE_GEOMETRY_BIT:
        return "geometry";
    case VK_SHADER_STAGE_FRAGMENT_BIT:
        return "fragment";
    case VK_SHADER_STAGE_COMPUTE_BIT:
        return "compute";
    default:
        return "stage " + std::to_string(stage);
    }
}

} // namespace Zetorvin
