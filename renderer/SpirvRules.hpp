#pragma once

// What a shader file must be before the driver is handed it: a valid SPIR-V module (what a driver
// does with anything else is undefined: a cut-off file has been seen to leave the CPU driver's
// compiler spinning) whose interface fits the material it is built into (a shader reading a
// descriptor of another type than the set holds, such as another stage's shader copied over it,
// crashes inside the driver). All of it is decided over the words alone.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Zetorvin
{

// One entry point of a module: its name and its stage as a VkShaderStageFlagBits value (0 for
// an execution model without one).
struct ShaderEntryPoint
{
    std::string name;
    uint32_t stage = 0;
};

// One descriptor that the module declares.
struct ShaderDescriptor
{
    uint32_t set = 0;
    uint32_t binding = 0;
    uint32_t descriptorType = 0; // VkDescriptorType
    uint32_t count = 1;          // array elements; 0 for an array without a size
    bool used = true;            // the entry point "main" reads or writes it
};

// The interface of a module as its pipeline sees it.
struct ShaderInterface
{
    std::vector<ShaderEntryPoint> entryPoints;
    std::vector<ShaderDescriptor> descriptors; // every declared one, in no particular order
    uint32_t pushConstantSize = 0;             // bytes of the push-constant block "main" uses; 0 without
};

// What a material offers the shaders of its pipeline: binding i of descriptor set 0 is
// bindings[i], each one descriptor; one push-constant range from offset 0, or none.
struct MaterialInterface
{
    struct Binding
    {
        uint32_t descriptorType = 0; // VkDescriptorType
        uint32_t stageFlags = 0;     // VkShaderStageFlags
    };
    std::vector<Binding> bindings;
    bool hasPushConstants = false;
    uint32_t pushConstantStages = 0;
    uint32_t pushConstantSize = 0;
};

// Empty when the code is a valid SPIR-V module for a Vulkan 1.2 device; otherwise the
// validator's message on the first fault it found.
std::string SpirvValidationError(std::span<const uint32_t> words);

// The entry points of a valid module, its descriptors (marked used when "main", or without it
// the first entry point, reads them) and the push-constant block that entry point uses. Raises
// when the code cannot be reflected.
ShaderInterface ReflectShader(std::span<const uint32_t> words);

// Every way in which a module does not fit the slot of stage `stage` (a VkShaderStageFlagBits
// value) in a material: no entry point "main", or one of another stage; a descriptor it uses
// outside set 0, at a binding the material lacks, of another type, as an array, or at a binding
// whose stages leave its stage out; a push-constant block without a range, larger than it, or
// with a range for other stages. Empty when it fits.
std::vector<std::string> InterfaceDifferences(const ShaderInterface& shader, uint32_t stage,
                                              const MaterialInterface& material);

// The whole check of one shader file's code (`path` names it in the message), in the order
// above. Raises "ZETORIVN ERROR::Shader <path> ..." with what is wrong; otherwise gives the
// checked code as words in host order, ready for the driver.
std::vector<uint32_t> CheckShaderModule(const std::string& path, std::span<const char> code, uint32_t stage,
                                        const MaterialInterface& material);

// The code as words in host order (the file's bytes need not be aligned).
std::vector<uint32_t> SpirvWords(std::span<const char> code);

std::string DescriptorTypeName(uint32_t descriptorType);
std::string ShaderStageName(uint32_t stage);

} // namespace Zetorvin
