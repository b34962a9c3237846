#pragma once

// What a shader file must be before the driver is handed it: a valid SPIR-V module (what a driver
// does with anything else is undefined: a cut-off file has been seen to leave the CPU driver's
// compiler spinning) whose interface fits the material it is built into (a shader reading a
// descriptor of another type than the set holds, such as another stage's shader copied over it,
// crashes inside the driver), with the stage before it in the same pipeline and with the device.
// All of it is decided over plain data: the words, and what was reflected from them.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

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
    uint64_t blockSize = 0;      // bytes a uniform block declares; 0 for other descriptors
};

// The numeric kind of a stage variable's components, or of a vertex format's.
enum class Numeric : uint32_t
{
    Float,
    Signed,
    Unsigned,
    Other, // none of these: its location is compared, not its type
};

// One value that a stage reads or writes at a location (built-ins aside). A location holds four
// 32-bit components; a 64-bit component takes two, a 16-bit or 8-bit one a whole one.
struct StageVariable
{
    uint32_t location = 0;
    uint32_t component = 0;  // the first component it takes in its location
    uint32_t components = 1; // vector size
    uint32_t columns = 1;    // a matrix's columns, each of them from a new location
    uint32_t elements = 1;   // array elements, each of them from a new location
    Numeric numeric = Numeric::Float;
    uint32_t bits = 32;
};

// The interface of a module as its pipeline sees it.
struct ShaderInterface
{
    std::vector<ShaderEntryPoint> entryPoints;
    std::vector<ShaderDescriptor> descriptors; // every declared one, in no particular order
    uint32_t pushConstantSize = 0;             // bytes of the push-constant block "main" uses; 0 without
    std::vector<StageVariable> inputs{};       // those "main" reads
    std::vector<StageVariable> outputs{};      // every declared one
    std::vector<uint32_t> capabilities{};      // SpvCapability values the module declares
    std::array<uint32_t, 3> localSize{};       // a compute shader's work group; zeros for other stages
};

// What a material offers the shaders of its pipeline: binding i of descriptor set 0 is
// bindings[i], each one descriptor; one push-constant range from offset 0, or none.
struct MaterialInterface
{
    struct Binding
    {
        uint32_t descriptorType = 0; // VkDescriptorType
        uint32_t stageFlags = 0;     // VkShaderStageFlags
        uint64_t range = 0;          // bytes each of its buffer descriptors covers; 0 when unknown
    };
    std::vector<Binding> bindings;
    bool hasPushConstants = false;
    uint32_t pushConstantStages = 0;
    uint32_t pushConstantSize = 0;
};

// What the device lets a shader use: the features it was created with and its compute limits
// (by default the least that every Vulkan device offers).
struct DeviceShaderLimits
{
    VkPhysicalDeviceFeatures features{};
    std::array<uint32_t, 3> maxComputeWorkGroupSize{128, 128, 64};
    uint32_t maxComputeWorkGroupInvocations = 128;
};

// The stage before a shader in its pipeline: its file and what it writes.
struct PreviousStage
{
    std::string path;
    uint32_t stage = 0;
    std::vector<StageVariable> outputs;
};

// What the pipeline around a shader offers it besides its material's layout.
struct ShaderContext
{
    // The pipeline's vertex input, read by the vertex stage; empty without one.
    std::vector<VkVertexInputAttributeDescription> vertexAttributes;
    std::optional<PreviousStage> previous; // none for the first stage
    DeviceShaderLimits device;
};

// Empty when the code is a valid SPIR-V module for a Vulkan 1.2 device; otherwise the
// validator's message on the first fault it found.
std::string SpirvValidationError(std::span<const uint32_t> words);

// The entry points of a valid module, its descriptors (marked used when "main", or without it
// the first entry point, reads them), the push-constant block that entry point uses and a
// compute shader's work group (with specialization constants at their default values). Raises
// with the reason alone when the code cannot be reflected (the reflection library refuses it, or
// a work-group size is a specialization-constant expression, which is not evaluated); the
// caller names the file.
ShaderInterface ReflectShader(std::span<const uint32_t> words);

// Every way in which a module does not fit the slot of stage `stage` (a VkShaderStageFlagBits
// value) in a material: no entry point "main", or one of another stage; a descriptor it uses
// outside set 0, at a binding the material lacks, of another type, as an array, or at a binding
// whose stages leave its stage out; a push-constant block without a range, larger than it, or
// with a range for other stages; a uniform block larger than the range bound to it. Empty when
// it fits.
std::vector<std::string> InterfaceDifferences(const ShaderInterface& shader, uint32_t stage,
                                              const MaterialInterface& material);

// Every input of a vertex shader that the vertex input does not provide: a location without an
// attribute, or one whose format gives other numbers (floats, signed or unsigned integers, 64-bit
// or not), or fewer 64-bit components than are read (only 32-bit ones are filled up).
std::vector<std::string>
VertexInputDifferences(const std::vector<StageVariable>& inputs,
                       const std::vector<VkVertexInputAttributeDescription>& attributes);

// Every input that the stage before does not write as read: each component the input takes must
// be written by an output of the same numeric kind and width (more components written are fine).
std::vector<std::string> StageLinkDifferences(const std::vector<StageVariable>& inputs,
                                              const PreviousStage& previous);

// Every capability that needs a device feature the device was not created with, or that this
// device cannot offer at all (one of an extension it does not enable); those that every Vulkan
// 1.2 device has pass.
std::vector<std::string> CapabilityDifferences(const std::vector<uint32_t>& capabilities,
                                               const VkPhysicalDeviceFeatures& enabled);

// A compute work group larger than the device allows, per axis or in invocations.
std::vector<std::string> LocalSizeDifferences(const std::array<uint32_t, 3>& localSize,
                                              const DeviceShaderLimits& limits);

// A checked shader file: its words for the driver and what was reflected from them.
struct CheckedShader
{
    std::vector<uint32_t> words;
    ShaderInterface shader;
};

// The whole check of one shader file's code (`path` names it in the message), in the order
// above: the words (whole, beginning with the magic number in this machine's byte order, valid,
// reflected), the material's layout, the vertex input or the stage before, the device.
// Raises one line "ZETORIVN ERROR::Shader <path> ..." with what is wrong; otherwise gives the
// checked code as words in host order, ready for the driver.
CheckedShader CheckShaderModule(const std::string& path, std::span<const char> code, uint32_t stage,
                                const MaterialInterface& material, const ShaderContext& context);

// Why a module's first word is not SPIR-V's magic number in this machine's byte order (the
// other byte order is named as such); empty when it is.
std::string MagicNumberDifference(uint32_t firstWord);

// The code as words in host order (the file's bytes need not be aligned).
std::vector<uint32_t> SpirvWords(std::span<const char> code);

std::string DescriptorTypeName(uint32_t descriptorType);
std::string ShaderStageName(uint32_t stage);
// "a vec2", "an ivec4", "a double", "a mat4": how a message names a stage variable's type.
std::string StageVariableName(const StageVariable& variable);

} // namespace Zetorvin
