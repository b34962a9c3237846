/*
 * Decides whether a compiled SPIR-V module fits the material slot, the preceding vertex stage and
 * the device it is meant for. CheckShaderModule drives the work in a fixed order: byte count, byte
 * order, validation, reflection, then the comparisons. Each step relies on the one before, since
 * reflection expects a module the validator has accepted. The comparison functions throw nothing
 * of their own; they return lists of sentences, where an empty list means a fit, and
 * CheckShaderModule joins them into one exception. Reflection copies what it finds into plain
 * records, so nothing returned depends on the reflection library's memory.
 */
#include "SpirvRules.hpp"

#include <spirv-tools/libspirv.hpp>
#include <spirv_cross/spirv_cross_c.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

namespace Zetorvin
{

namespace
{

// Translates the module's execution model into a single Vulkan stage bit. Models without a case
// give 0, which equals no stage bit, so InterfaceDifferences reports such a shader as being in the
// wrong slot.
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

// The reflection library's context, released on every way out. The library reports a failure by
// a result code or, where it hands out a handle, by a null one, with its reason as the context's
// last error; each is checked here and raised with that reason, for the caller to name the file.
struct CrossContext
{
    spvc_context context = nullptr;
    CrossContext()
    {
        // If creation fails there is no context to ask for a reason, hence the fixed text. The
        // destructor does not run after a constructor has thrown, so nothing is destroyed that was
        // not made.
        if (spvc_context_create(&context) != SPVC_SUCCESS)
            throw std::runtime_error("out of memory");
    }
    // Destroying the context also frees the parsed module, the compiler, the resource lists and
    // the strings obtained through it. Whatever must outlive this object has to be copied out
    // first.
    ~CrossContext() { spvc_context_destroy(context); }
    // The object owns the context; a copy would destroy the same handle a second time.
    CrossContext(const CrossContext&) = delete;
    CrossContext& operator=(const CrossContext&) = delete;

    // Returns a copy, because the library's text belongs to the context and is gone once the
    // exception has unwound past this object. Both a null and an empty reason are replaced, so the
    // message never ends in nothing.
    std::string LastError() const
    {
        const char* error = spvc_context_get_last_error_string(context);
        return error && *error ? error : "the reflection library failed without a reason";
    }
    void Check(spvc_result result) const
    {
        if (result != SPVC_SUCCESS)
            throw std::runtime_error(LastError());
    }
    // A null handle is this call's only sign of failure, so it is turned into an exception here
    // and callers can use the result unchecked.
    spvc_type TypeOf(spvc_compiler compiler, spvc_type_id id) const
    {
        const spvc_type type = spvc_compiler_get_type_handle(compiler, id);
        if (!type)
            throw std::runtime_error(LastError());
        return type;
    }
};

// Elements of a descriptor variable's type: the product of its array sizes; 0 for an array
// without a size, or one sized by a specialization constant (whose value the pipeline sets).
uint32_t ElementCount(spvc_type type)
{
    // Starting at 1 makes a plain variable count as one element, as the loop then does not run. An
    // array [2][3] gives 1 * 2 * 3 = 6, and an unsized dimension, reported as a literal 0, brings
    // the whole product to 0.
    uint32_t count = 1;
    for (unsigned d = 0; d < spvc_type_get_num_array_dimensions(type); ++d)
    {
        // For a dimension that is no literal the library returns the id of a constant, not a
        // length, so multiplying it in would give a meaningless count.
        if (!spvc_type_array_dimension_is_literal(type, d))
            return 0;
        count *= spvc_type_get_array_dimension(type, d);
    }
    return count;
}

// Chooses the Vulkan descriptor type from the kind of resource list and, for images, from the
// image's dimension. InterfaceDifferences compares the result for equality with the type the
// material binds.
uint32_t DescriptorTypeOf(spvc_resource_type kind, spvc_type type)
{
    // Buffer-dimension images are texel buffers, which Vulkan binds through different descriptor
    // types than images. Only the image cases below look at this value.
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
        // Matches no real descriptor type. The kinds that ReflectShader iterates over all have a
        // case above, so a kind added there needs one here too.
        return VK_DESCRIPTOR_TYPE_MAX_ENUM;
    }
}

// The numeric kind and width of a scalar base type; other types are Numeric::Other.
Numeric NumericOf(spvc_basetype base, uint32_t& bits)
{
    const struct
    {
        spvc_basetype base;
        Numeric numeric;
        uint32_t bits;
    } kinds[] = {
        {SPVC_BASETYPE_INT8, Numeric::Signed, 8},      {SPVC_BASETYPE_INT16, Numeric::Signed, 16},
        {SPVC_BASETYPE_INT32, Numeric::Signed, 32},    {SPVC_BASETYPE_INT64, Numeric::Signed, 64},
        {SPVC_BASETYPE_UINT8, Numeric::Unsigned, 8},   {SPVC_BASETYPE_UINT16, Numeric::Unsigned, 16},
        {SPVC_BASETYPE_UINT32, Numeric::Unsigned, 32}, {SPVC_BASETYPE_UINT64, Numeric::Unsigned, 64},
        {SPVC_BASETYPE_FP16, Numeric::Float, 16},      {SPVC_BASETYPE_FP32, Numeric::Float, 32},
        {SPVC_BASETYPE_FP64, Numeric::Float, 64},
    };
    // A linear search through the table; `bits` is written on both ways out, so the caller's
    // variable never keeps an earlier value.
    for (const auto& kind : kinds)
        if (kind.base == base)
        {
            bits = kind.bits;
            return kind.numeric;
        }
    // A width of 32 keeps SlotsPerColumn from doubling the slots of a value whose kind is unknown.
    bits = 32;
    return Numeric::Other;
}

// The stage variables of one kind of a resource list (the reflection leaves built-ins out).
std::vector<StageVariable> StageVariables(const CrossContext& cross, spvc_compiler compiler,
                                          spvc_resources resources, spvc_resource_type kind)
{
    // The list stays the property of the library; it is only read here, and what is needed goes
    // into StageVariable records by value.
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    cross.Check(spvc_resources_get_resource_list_for_type(resources, kind, &list, &count));
    std::vector<StageVariable> variables;
    for (size_t i = 0; i < count; ++i)
    {
        const spvc_type type = cross.TypeOf(compiler, list[i].type_id);
        // A block or structure is not compared: its members may carry locations of their own.
        if (spvc_type_get_basetype(type) == SPVC_BASETYPE_STRUCT)
            continue;
        StageVariable variable;
        // A decoration that is absent reads as 0. For the component that is the right default: a
        // variable without one starts at component 0 of its location.
        variable.location = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationLocation);
        variable.component = spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationComponent);
        variable.numeric = NumericOf(spvc_type_get_basetype(type), variable.bits);
        // For other kinds the components and columns keep the record's defaults, since there is no
        // vector or matrix shape to rely on.
        if (variable.numeric != Numeric::Other)
        {
            variable.components = spvc_type_get_vector_size(type);
            variable.columns = spvc_type_get_columns(type);
        }
        // An array of unknown length has an ElementCount of 0. Counting it as one element keeps
        // its first location in the comparison; with 0 the variable would take no locations and go
        // unchecked.
        variable.elements = std::max(ElementCount(type), 1u);
        variables.push_back(variable);
    }
    // Orders by location and then by component, so that the messages built from this list follow
    // the locations and not the order of declaration in the module.
    std::sort(variables.begin(), variables.end(),
              [](const StageVariable& a, const StageVariable& b)
              { return std::pair(a.location, a.component) < std::pair(b.location, b.component); });
    return variables;
}

// A location and a component in it.
using Slot = std::pair<uint32_t, uint32_t>;

// The 32-bit components of a location that one column of a variable takes.
uint32_t SlotsPerColumn(const StageVariable& variable)
{
    // A 64-bit component fills two 32-bit slots, so a dvec3 takes 6. Narrower components still
    // take a whole slot each: a 16-bit vec3 takes 3.
    return variable.components * (variable.bits == 64 ? 2 : 1);
}

// Rounds up to whole locations of four slots, counting from the starting component. A vec3 at
// component 0 gives (0 + 3 + 3) / 4 = 1, a dvec3 gives (0 + 6 + 3) / 4 = 2, and a float at
// component 2 gives (2 + 1 + 3) / 4 = 1.
uint32_t LocationsPerColumn(const StageVariable& variable)
{
    return (variable.component + SlotsPerColumn(variable) + 3) / 4;
}

// The first location of each column of each element.
std::vector<uint32_t> ColumnLocations(const StageVariable& variable)
{
    // Matrix columns and array elements follow each other without gaps. A mat4 at location 2 gives
    // 2, 3, 4, 5; a dmat3 at location 0 gives 0, 2, 4, because each of its columns spans two
    // locations and only the first is listed.
    std::vector<uint32_t> locations;
    for (uint32_t c = 0; c < variable.columns * variable.elements; ++c)
        locations.push_back(variable.location + c * LocationsPerColumn(variable));
    return locations;
}

// Lists every 32-bit component the variable covers, across all columns and elements, which lets
// StageLinkDifferences compare variables that are cut up differently on the two sides.
std::vector<Slot> SlotsOf(const StageVariable& variable)
{
    std::vector<Slot> slots;
    // The division carries over into the next location. A dvec3 at location 4 has k from 0 to 5
    // and gives (4,0), (4,1), (4,2), (4,3), (5,0), (5,1).
    for (const uint32_t location : ColumnLocations(variable))
        for (uint32_t k = 0; k < SlotsPerColumn(variable); ++k)
            slots.emplace_back(location + (variable.component + k) / 4, (variable.component + k) % 4);
    return slots;
}

// Compares kind and width only; how many components there are is settled slot by slot by the
// caller. A value of kind Other matches anything, since nothing is known that could contradict it.
bool SameNumbers(const StageVariable& a, const StageVariable& b)
{
    return a.numeric == Numeric::Other || b.numeric == Numeric::Other ||
           (a.numeric == b.numeric && a.bits == b.bits);
}

// What the components of a vertex format are, as a stage variable of one location would read
// them; none for a format this check does not know.
std::optional<StageVariable> FormatNumbers(uint32_t format)
{
    constexpr Numeric F = Numeric::Float, S = Numeric::Signed, U = Numeric::Unsigned;
    struct Run
    {
        // A run covers the formats from `first` on, one for each entry of `kinds`, so the length
        // of that list is also the length of the run. It relies on Vulkan numbering the variants
        // of one layout consecutively.
        uint32_t first;
        uint32_t components;
        uint32_t bits;              // of each component in memory
        std::vector<Numeric> kinds; // one per format of the run, in enumeration order
    };
    // Normalized, scaled and sRGB formats reach the shader as floats although they are stored as
    // integers; only UINT and SINT stay integers. The order must follow the enumeration, because
    // the position in this list is the offset from the run's first format.
    const std::vector<Numeric> eightBit{F, F, F, F, U, S, F}; // UNORM SNORM USCALED SSCALED UINT SINT SRGB
    // Six entries, because the packed 10-bit formats have no seventh variant; one entry more would
    // claim the first format of the next run.
    const std::vector<Numeric> packed{F, F, F, F, U, S};
    const std::vector<Numeric> sixteenBit{F, F, F, F, U, S, F}; // ... SFLOAT
    const std::vector<Numeric> wide{U, S, F};
    const Run runs[] = {
        {VK_FORMAT_R8_UNORM, 1, 8, eightBit},
        {VK_FORMAT_R8G8_UNORM, 2, 8, eightBit},
        {VK_FORMAT_R8G8B8_UNORM, 3, 8, eightBit},
        {VK_FORMAT_B8G8R8_UNORM, 3, 8, eightBit},
        {VK_FORMAT_R8G8B8A8_UNORM, 4, 8, eightBit},
        {VK_FORMAT_B8G8R8A8_UNORM, 4, 8, eightBit},
        {VK_FORMAT_A8B8G8R8_UNORM_PACK32, 4, 8, eightBit},
        {VK_FORMAT_A2R10G10B10_UNORM_PACK32, 4, 10, packed},
        {VK_FORMAT_A2B10G10R10_UNORM_PACK32, 4, 10, packed},
        {VK_FORMAT_R16_UNORM, 1, 16, sixteenBit},
        {VK_FORMAT_R16G16_UNORM, 2, 16, sixteenBit},
        {VK_FORMAT_R16G16B16_UNORM, 3, 16, sixteenBit},
        {VK_FORMAT_R16G16B16A16_UNORM, 4, 16, sixteenBit},
        {VK_FORMAT_R32_UINT, 1, 32, wide},
        {VK_FORMAT_R32G32_UINT, 2, 32, wide},
        {VK_FORMAT_R32G32B32_UINT, 3, 32, wide},
        {VK_FORMAT_R32G32B32A32_UINT, 4, 32, wide},
        {VK_FORMAT_R64_UINT, 1, 64, wide},
        {VK_FORMAT_R64G64_UINT, 2, 64, wide},
        {VK_FORMAT_R64G64B64_UINT, 3, 64, wide},
        {VK_FORMAT_R64G64B64A64_UINT, 4, 64, wide},
        {VK_FORMAT_B10G11R11_UFLOAT_PACK32, 3, 11, {F}},
        {VK_FORMAT_E5B9G9R9_UFLOAT_PACK32, 3, 9, {F}},
    };
    // For VK_FORMAT_R8G8B8A8_SINT the offset from VK_FORMAT_R8G8B8A8_UNORM is 5, and eightBit[5]
    // is Signed, so the result is four signed 32-bit components. Location, columns and elements
    // keep their defaults, as one attribute fills one location.
    for (const Run& run : runs)
        if (format >= run.first && format < run.first + run.kinds.size())
        {
            StageVariable numbers;
            numbers.components = run.components;
            numbers.numeric = run.kinds[format - run.first];
            numbers.bits = run.bits == 64 ? 64 : 32; // narrower components reach the shader as 32 bits
            return numbers;
        }
    // Formats outside the runs, such as depth or block-compressed ones, end here, and
    // VertexInputDifferences then skips the comparison.
    return std::nullopt;
}

// A capability and the device feature it needs; without a member, one of a later Vulkan version
// or of an extension, none of which the device enables.
struct CapabilityNeed
{
    uint32_t capability;
    const char* name;
    VkBool32 VkPhysicalDeviceFeatures::*feature;
    // Null means the capability is accepted without any feature. A name together with a null
    // `feature` means it is reported whatever the enabled features are, because
    // CapabilityDifferences has no member to look up.
    const char* featureName;
};

// Searched from the front by capability number. Several capabilities may share one feature, as
// Geometry and Tessellation point sizes do. A capability without a row is refused by its bare
// number, so accepting a new one takes a row here, and a device feature if it needs one.
const CapabilityNeed capabilityNeeds[] = {
    {SpvCapabilityMatrix, "Matrix", nullptr, nullptr},
    {SpvCapabilityShader, "Shader", nullptr, nullptr},
    {SpvCapabilityInputAttachment, "InputAttachment", nullptr, nullptr},
    {SpvCapabilitySampled1D, "Sampled1D", nullptr, nullptr},
    {SpvCapabilityImage1D, "Image1D", nullptr, nullptr},
    {SpvCapabilitySampledBuffer, "SampledBuffer", nullptr, nullptr},
    {SpvCapabilityImageBuffer, "ImageBuffer", nullptr, nullptr},
    {SpvCapabilityImageQuery, "ImageQuery", nullptr, nullptr},
    {SpvCapabilityDerivativeControl, "DerivativeControl", nullptr, nullptr},
    {SpvCapabilityDeviceGroup, "DeviceGroup", nullptr, nullptr},
    {SpvCapabilityGroupNonUniform, "GroupNonUniform", nullptr, nullptr},
    {SpvCapabilityShaderNonUniform, "ShaderNonUniform", nullptr, nullptr},
    {SpvCapabilityGeometry, "Geometry", &VkPhysicalDeviceFeatures::geometryShader, "geometryShader"},
    {SpvCapabilityTessellation, "Tessellation", &VkPhysicalDeviceFeatures::tessellationShader,
     "tessellationShader"},
    {SpvCapabilityFloat64, "Float64", &VkPhysicalDeviceFeatures::shaderFloat64, "shaderFloat64"},
    {SpvCapabilityInt64, "Int64", &VkPhysicalDeviceFeatures::shaderInt64, "shaderInt64"},
    {SpvCapabilityInt16, "Int16", &VkPhysicalDeviceFeatures::shaderInt16, "shaderInt16"},
    {SpvCapabilityTessellationPointSize, "TessellationPointSize",
     &VkPhysicalDeviceFeatures::shaderTessellationAndGeometryPointSize,
     "shaderTessellationAndGeometryPointSize"},
    {SpvCapabilityGeometryPointSize, "GeometryPointSize",
     &VkPhysicalDeviceFeatures::shaderTessellationAndGeometryPointSize,
     "shaderTessellationAndGeometryPointSize"},
    {SpvCapabilityImageGatherExtended, "ImageGatherExtended",
     &VkPhysicalDeviceFeatures::shaderImageGatherExtended, "shaderImageGatherExtended"},
    {SpvCapabilityStorageImageMultisample, "StorageImageMultisample",
     &VkPhysicalDeviceFeatures::shaderStorageImageMultisample, "shaderStorageImageMultisample"},
    {SpvCapabilityImageMSArray, "ImageMSArray", &VkPhysicalDeviceFeatures::shaderStorageImageMultisample,
     "shaderStorageImageMultisample"},
    {SpvCapabilityUniformBufferArrayDynamicIndexing, "UniformBufferArrayDynamicIndexing",
     &VkPhysicalDeviceFeatures::shaderUniformBufferArrayDynamicIndexing,
     "shaderUniformBufferArrayDynamicIndexing"},
    {SpvCapabilitySampledImageArrayDynamicIndexing, "SampledImageArrayDynamicIndexing",
     &VkPhysicalDeviceFeatures::shaderSampledImageArrayDynamicIndexing,
     "shaderSampledImageArrayDynamicIndexing"},
    {SpvCapabilityStorageBufferArrayDynamicIndexing, "StorageBufferArrayDynamicIndexing",
     &VkPhysicalDeviceFeatures::shaderStorageBufferArrayDynamicIndexing,
     "shaderStorageBufferArrayDynamicIndexing"},
    {SpvCapabilityStorageImageArrayDynamicIndexing, "StorageImageArrayDynamicIndexing",
     &VkPhysicalDeviceFeatures::shaderStorageImageArrayDynamicIndexing,
     "shaderStorageImageArrayDynamicIndexing"},
    {SpvCapabilityClipDistance, "ClipDistance", &VkPhysicalDeviceFeatures::shaderClipDistance,
     "shaderClipDistance"},
    {SpvCapabilityCullDistance, "CullDistance", &VkPhysicalDeviceFeatures::shaderCullDistance,
     "shaderCullDistance"},
    {SpvCapabilityImageCubeArray, "ImageCubeArray", &VkPhysicalDeviceFeatures::imageCubeArray,
     "imageCubeArray"},
    {SpvCapabilitySampledCubeArray, "SampledCubeArray", &VkPhysicalDeviceFeatures::imageCubeArray,
     "imageCubeArray"},
    {SpvCapabilitySampleRateShading, "SampleRateShading", &VkPhysicalDeviceFeatures::sampleRateShading,
     "sampleRateShading"},
    {SpvCapabilityInterpolationFunction, "InterpolationFunction",
     &VkPhysicalDeviceFeatures::sampleRateShading, "sampleRateShading"},
    {SpvCapabilitySparseResidency, "SparseResidency", &VkPhysicalDeviceFeatures::shaderResourceResidency,
     "shaderResourceResidency"},
    {SpvCapabilityMinLod, "MinLod", &VkPhysicalDeviceFeatures::shaderResourceMinLod, "shaderResourceMinLod"},
    {SpvCapabilityStorageImageExtendedFormats, "StorageImageExtendedFormats",
     &VkPhysicalDeviceFeatures::shaderStorageImageExtendedFormats, "shaderStorageImageExtendedFormats"},
    {SpvCapabilityStorageImageReadWithoutFormat, "StorageImageReadWithoutFormat",
     &VkPhysicalDeviceFeatures::shaderStorageImageReadWithoutFormat, "shaderStorageImageReadWithoutFormat"},
    {SpvCapabilityStorageImageWriteWithoutFormat, "StorageImageWriteWithoutFormat",
     &VkPhysicalDeviceFeatures::shaderStorageImageWriteWithoutFormat, "shaderStorageImageWriteWithoutFormat"},
    {SpvCapabilityMultiViewport, "MultiViewport", &VkPhysicalDeviceFeatures::multiViewport, "multiViewport"},
    {SpvCapabilityDrawParameters, "DrawParameters", nullptr, "shaderDrawParameters"},
    {SpvCapabilityMultiView, "MultiView", nullptr, "multiview"},
    {SpvCapabilityFloat16, "Float16", nullptr, "shaderFloat16"},
    {SpvCapabilityInt8, "Int8", nullptr, "shaderInt8"},
    {SpvCapabilityInt64Atomics, "Int64Atomics", nullptr, "shaderBufferInt64Atomics"},
    {SpvCapabilityStorageBuffer16BitAccess, "StorageBuffer16BitAccess", nullptr, "storageBuffer16BitAccess"},
    {SpvCapabilityStorageBuffer8BitAccess, "StorageBuffer8BitAccess", nullptr, "storageBuffer8BitAccess"},
    {SpvCapabilityRuntimeDescriptorArray, "RuntimeDescriptorArray", nullptr, "runtimeDescriptorArray"},
    {SpvCapabilityVulkanMemoryModel, "VulkanMemoryModel", nullptr, "vulkanMemoryModel"},
    {SpvCapabilityPhysicalStorageBufferAddresses, "PhysicalStorageBufferAddresses", nullptr,
     "bufferDeviceAddress"},
    {SpvCapabilityShaderViewportIndex, "ShaderViewportIndex", nullptr, "shaderOutputViewportIndex"},
    {SpvCapabilityShaderLayer, "ShaderLayer", nullptr, "shaderOutputLayer"},
};

// A compute shader's work group. A constant decorated as the WorkgroupSize built-in replaces the
// LocalSize execution mode, and the reflection gives its components as LocalSize's arguments;
// the compute pipeline specializes nothing, so a specialization constant among them has its
// default value. A component computed by OpSpecConstantOp has no value in the reflection (it
// gives 0, and no constant for it): working it out would take an evaluator of SPIR-V's
// specialization-constant operations, which the library does not offer, and the device's limits
// cannot be checked without it, so such a shader is refused, naming the axis. So is a built-in
// that is itself such an operation, and an axis of 0 (an undefined component), which no work
// group can have.
std::array<uint32_t, 3> WorkGroupSize(spvc_compiler compiler, std::span<const uint32_t> words)
{
    const char* const axisNames[3] = {"x", "y", "z"};
    const std::string expression =
        " a specialization-constant expression (OpSpecConstantOp), which is not evaluated";
    // Zeroed so that an axis the library leaves alone has id 0, which the loop below reads as not
    // being a specialization constant.
    spvc_specialization_constant axes[3]{};
    const spvc_constant_id composite =
        spvc_compiler_get_work_group_size_specialization_constants(compiler, &axes[0], &axes[1], &axes[2]);
    // The reflection knows the built-in only as a composite; find it on any other id. Ids are
    // below the bound, the header's fourth word.
    const uint32_t bound = words.size() > 3 ? words[3] : 0;
    // Id 0 is not valid in SPIR-V, so the search starts at 1. A module too short to have a bound
    // gives 0 and the loop does not run. The composite is left out because its axes are examined
    // one by one below.
    for (uint32_t id = 1; id < bound; ++id)
        if (id != composite && spvc_compiler_has_decoration(compiler, id, SpvDecorationBuiltIn) &&
            spvc_compiler_get_decoration(compiler, id, SpvDecorationBuiltIn) == SpvBuiltInWorkgroupSize)
            throw std::runtime_error("its work-group size is" + expression);

    std::array<uint32_t, 3> size{};
    for (unsigned axis = 0; axis < 3; ++axis)
    {
        // Built before the checks because both refusals of this axis begin with it, for instance
        // "its work group's y size is undefined or 0".
        const std::string which = std::string("its work group's ") + axisNames[axis] + " size is";
        // A specialization constant is a constant with a value of its own; an operation is not.
        if (axes[axis].id != 0 && !spvc_compiler_get_constant_handle(compiler, axes[axis].id))
            throw std::runtime_error(which + expression);
        // Gives the literal of the LocalSize mode or the component of the built-in that replaces
        // it. It is read only after the check above, because a computed component would give 0
        // here and be reported with the wrong reason.
        size[axis] =
            spvc_compiler_get_execution_mode_argument_by_index(compiler, SpvExecutionModeLocalSize, axis);
        if (size[axis] == 0)
            throw std::runtime_error(which + " undefined or 0");
    }
    return size;
}

} // namespace

// Returns the first error the validator reports, or an empty string for a valid module. Callers
// use emptiness as the verdict, so a refusal must always return some text.
std::string SpirvValidationError(std::span<const uint32_t> words)
{
    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_2);
    std::string first;
    tools.SetMessageConsumer(
        [&first](spv_message_level_t level, const char*, const spv_position_t&, const char* message)
        {
            // Message levels are numbered from the gravest up, so the comparison keeps fatal and
            // internal errors as well as plain ones and drops warnings and notes. Later errors are
            // ignored, as they are often consequences of the first.
            if (first.empty() && level <= SPV_MSG_ERROR)
                first = message;
        });
    if (tools.Validate(words.data(), words.size()))
        return "";
    // Covers a refusal without a usable message; returning the empty string here would make the
    // module count as valid.
    return first.empty() ? "the validator refuses it" : first;
}

// Reads the module's interface into plain records. It expects words that SpirvValidationError has
// accepted, and throws std::runtime_error with the library's reason but no file name, which
// CheckShaderModule puts in front. All library handles end with `cross` on return.
ShaderInterface ReflectShader(std::span<const uint32_t> words)
{
    CrossContext cross;
    spvc_parsed_ir ir = nullptr;
    cross.Check(spvc_context_parse_spirv(cross.context, words.data(), words.size(), &ir));
    spvc_compiler compiler = nullptr;
    // No backend is chosen because only reflection is wanted, no translated source. The compiler
    // takes over `ir`, so that handle must not be used after this call.
    cross.Check(spvc_context_create_compiler(cross.context, SPVC_BACKEND_NONE, ir,
                                             SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler));

    ShaderInterface result;
    const spvc_entry_point* entries = nullptr;
    size_t entryCount = 0;
    cross.Check(spvc_compiler_get_entry_points(compiler, &entries, &entryCount));
    // All entry points are recorded, so that a wrong stage can be named later, but only "main" is
    // selected. If several carry that name the last one stays selected, which is also the one
    // InterfaceDifferences examines.
    for (size_t i = 0; i < entryCount; ++i)
    {
        result.entryPoints.push_back({entries[i].name, StageOf(entries[i].execution_model)});
        // The selection must come before the query for active variables below, which answers for
        // the selected entry point. Without a "main" the library's default stays selected, and
        // InterfaceDifferences reports the absence.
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
            const spvc_type type = cross.TypeOf(compiler, list[i].type_id);
            bool isUsed = false;
            // The two lists are separate, so entries are matched by their id in the module. The
            // position in the list says nothing, since the active list may leave out entries of
            // the declared one.
            for (size_t u = 0; u < usedCount; ++u)
                isUsed = isUsed || used[u].id == list[i].id;
            // Stays 0 for everything but uniform buffers, and InterfaceDifferences takes 0 as no
            // size to compare. The size is taken from the base type, which is the block itself
            // without array dimensions, so an array of blocks reports the size of one.
            size_t blockSize = 0;
            if (kind == SPVC_RESOURCE_TYPE_UNIFORM_BUFFER)
                cross.Check(spvc_compiler_get_declared_struct_size(
                    compiler, cross.TypeOf(compiler, list[i].base_type_id), &blockSize));
            // The count comes from the full type, whose array dimensions the base type lacks.
            // Unused descriptors are recorded too, with isUsed false, and it is
            // InterfaceDifferences that passes over them.
            result.descriptors.push_back(
                {spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationDescriptorSet),
                 spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding),
                 DescriptorTypeOf(kind, type), ElementCount(type), isUsed, blockSize});
        }
    }

    // Taken from the active resources, so a push-constant block that "main" does not use leaves
    // the size at 0 and asks nothing of the material.
    const spvc_reflected_resource* pushBlocks = nullptr;
    size_t pushCount = 0;
    cross.Check(spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_PUSH_CONSTANT,
                                                          &pushBlocks, &pushCount));
    for (size_t i = 0; i < pushCount; ++i)
    {
        size_t size = 0;
        // The size runs from offset 0 to the end of the last member, so a block whose only member
        // is a vec4 at offset 64 counts as 80 bytes. That is what the material's range has to
        // cover.
        cross.Check(spvc_compiler_get_declared_struct_size(
            compiler, cross.TypeOf(compiler, pushBlocks[i].base_type_id), &size));
        result.pushConstantSize = std::max(result.pushConstantSize, static_cast<uint32_t>(size));
    }

    // What "main" reads, and everything it may write, at the stage interface.
    result.inputs = StageVariables(cross, compiler, resources, SPVC_RESOURCE_TYPE_STAGE_INPUT);
    result.outputs = StageVariables(cross, compiler, declared, SPVC_RESOURCE_TYPE_STAGE_OUTPUT);

    const SpvCapability* capabilities = nullptr;
    size_t capabilityCount = 0;
    cross.Check(spvc_compiler_get_declared_capabilities(compiler, &capabilities, &capabilityCount));
    // Copied, because the array belongs to the library and goes away with `cross`.
    result.capabilities.assign(capabilities, capabilities + capabilityCount);

    // Asked only of compute shaders: other stages have no LocalSize, and WorkGroupSize would
    // refuse the resulting 0. They keep the record's default.
    if (spvc_compiler_get_execution_model(compiler) == SpvExecutionModelGLCompute)
        result.localSize = WorkGroupSize(compiler, words);
    return result;
}

// Compares the shader with the slot it is meant for; `stage` is the slot's stage bit, not the
// shader's own. It gathers all differences instead of stopping at the first, so one run shows
// everything to be corrected. Even without a fitting "main" the descriptors and push constants are
// still compared.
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
        // The set is mentioned only when it is not 0, giving "binding 2" or "binding 2 of set 1".
        const std::string where = "binding " + std::to_string(used.binding) +
                                  (used.set != 0 ? " of set " + std::to_string(used.set) : "");
        if (used.set != 0)
        {
            // The material's list describes set 0 alone, so comparing further would set this
            // descriptor against an unrelated binding with the same number.
            differences.push_back(where + " is read, the material has set 0 only");
            continue;
        }
        // The binding number is the index into the material's list: with 3 bindings, 0 to 2 exist
        // and binding 3 is reported. Leaving the loop here also keeps the access below within the
        // list.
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
        // A count of 0 stands for a length that could not be determined and is refused as well,
        // since it cannot be shown to be one descriptor.
        if (used.count != 1)
            differences.push_back(
                where + " is an array of " +
                (used.count == 0 ? std::string("unknown size") : std::to_string(used.count)) +
                ", the material binds one descriptor");
        if ((offered.stageFlags & stage) == 0)
            differences.push_back(where + " is not visible to the " + ShaderStageName(stage) + " stage");
        // Only a block larger than the bound range is a difference: 256 bytes against a range of
        // 64 is reported, 64 against 256 is accepted. A size or range of 0 is unknown and skipped,
        // and if the types differ, the message about the type already covers it.
        if (used.descriptorType == offered.descriptorType && used.blockSize > 0 && offered.range > 0 &&
            used.blockSize > offered.range)
            differences.push_back(where + " is a uniform block of " + std::to_string(used.blockSize) +
                                  " bytes, the material binds " + std::to_string(offered.range) +
                                  " bytes there");
    }

    // A shader without an active block fits any material, with or without a push-constant range.
    if (shader.pushConstantSize > 0)
    {
        if (!material.hasPushConstants)
            differences.push_back("its push-constant block (" + std::to_string(shader.pushConstantSize) +
                                  " bytes) has no range in the material");
        else
        {
            // Size and stage are tested independently, so both may be reported. A block of 80
            // bytes against a range of 64 is a difference, while a range larger than the block is
            // fine.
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

// Checks that each location the vertex shader reads has an attribute of a matching kind. It works
// column by column, so a mat4 at location 3 needs attributes at 3, 4, 5 and 6 and may give up to
// four messages. Attributes that no input reads are not reported.
std::vector<std::string>
VertexInputDifferences(const std::vector<StageVariable>& inputs,
                       const std::vector<VkVertexInputAttributeDescription>& attributes)
{
    std::vector<std::string> differences;
    for (const StageVariable& input : inputs)
        for (const uint32_t location : ColumnLocations(input))
        {
            const std::string read =
                "location " + std::to_string(location) + " (" + StageVariableName(input) + ") is read, ";
            const auto attribute = std::find_if(attributes.begin(), attributes.end(),
                                                [&](const VkVertexInputAttributeDescription& a)
                                                { return a.location == location; });
            if (attribute == attributes.end())
            {
                differences.push_back(read + "the material's vertex input has no attribute there");
                continue;
            }
            const std::optional<StageVariable> given = FormatNumbers(attribute->format);
            if (!given || input.numeric == Numeric::Other)
                continue; // nothing known to compare
            // A 32-bit input reading more components than the format has gets them filled in.
            const bool sameKind =
                given->numeric == input.numeric && (given->bits == 64) == (input.bits == 64);
            // R8G8B8A8_UNORM fits a vec4, its UINT variant does not. A vec4 fed by three 32-bit
            // floats passes, because Vulkan fills in the fourth component. There is no such
            // filling for 64-bit inputs, so a dvec3 fed by two doubles is reported.
            if (!sameKind || (input.bits == 64 && given->components < input.components))
                differences.push_back(read + "the material's vertex input gives " +
                                      StageVariableName(*given) + " there");
        }
    return differences;
}

// Compares by component and not by variable, since the two stages may divide a location
// differently: a vec4 output can feed a vec3 input, and two vec2 outputs at components 0 and 2 can
// feed one vec4. Outputs that nobody reads are no difference.
std::vector<std::string> StageLinkDifferences(const std::vector<StageVariable>& inputs,
                                              const PreviousStage& previous)
{
    // Maps each component to the output writing it. The pointers refer to elements of
    // `previous.outputs`, which stays unchanged during the call. If two outputs claim a component,
    // emplace keeps the first.
    std::map<Slot, const StageVariable*> written;
    for (const StageVariable& output : previous.outputs)
        for (const Slot& slot : SlotsOf(output))
            written.emplace(slot, &output);

    std::vector<std::string> differences;
    for (const StageVariable& input : inputs)
    {
        bool fits = true;
        std::vector<const StageVariable*> writers; // those writing any of its components, in order
        for (const Slot& slot : SlotsOf(input))
        {
            const auto found = written.find(slot);
            if (found == written.end())
            {
                // The loop goes on after a gap so that the outputs covering the remaining
                // components still get into the message.
                fits = false;
                continue;
            }
            fits = fits && SameNumbers(input, *found->second);
            // An output usually covers several components of the input but should be named once.
            // For a vec3 input over a vec2 output, components 0 and 1 find the same writer and 2
            // finds none, so the message says that a vec3 is read and a vec2 is written.
            if (std::find(writers.begin(), writers.end(), found->second) == writers.end())
                writers.push_back(found->second);
        }
        if (fits)
            continue;
        std::string what;
        for (size_t i = 0; i < writers.size(); ++i)
            what += (i == 0 ? "" : " and ") + StageVariableName(*writers[i]);
        differences.push_back("location " + std::to_string(input.location) + " (" + StageVariableName(input) +
                              ") is read, the " + ShaderStageName(previous.stage) + " shader " +
                              previous.path + " writes " + (writers.empty() ? "nothing" : what) + " there");
    }
    return differences;
}

// Reports each declared capability that the enabled features do not cover. `enabled` must hold the
// features the device was created with; those it merely supports would let shaders through that it
// may not run.
std::vector<std::string> CapabilityDifferences(const std::vector<uint32_t>& capabilities,
                                               const VkPhysicalDeviceFeatures& enabled)
{
    std::vector<std::string> differences;
    for (const uint32_t capability : capabilities)
    {
        // Three outcomes follow. Without a row the capability is reported by number; with a
        // feature name it passes only if the member exists and is enabled, so Geometry passes with
        // geometryShader on and Float16 is reported in any case; with neither, as for Matrix, it
        // passes.
        const auto need = std::find_if(std::begin(capabilityNeeds), std::end(capabilityNeeds),
                                       [&](const CapabilityNeed& n) { return n.capability == capability; });
        if (need == std::end(capabilityNeeds))
            differences.push_back("it uses the SPIR-V capability " + std::to_string(capability) +
                                  ", which the device was not created with");
        else if (need->featureName && !(need->feature && enabled.*(need->feature)))
            differences.push_back("it uses the capability " + std::string(need->name) +
                                  ", which needs the feature " + need->featureName +
                                  " the device was not created with");
    }
    return differences;
}

std::vector<std::string> LocalSizeDifferences(const std::array<uint32_t, 3>& localSize,
                                              const DeviceShaderLimits& limits)
{
    // Widening the first factor makes the whole product 64-bit. In 32 bits a group of 65536 x
    // 65536 x 1 would wrap to 0 and pass the limit.
    const uint64_t invocations = uint64_t(localSize[0]) * localSize[1] * localSize[2];
    // The total and the axes are separate limits and both must hold. With at most 128 per axis and
    // 128 invocations, 16 x 16 x 1 is refused for its 256 invocations although each axis fits.
    bool fits = invocations <= limits.maxComputeWorkGroupInvocations;
    for (unsigned axis = 0; axis < 3; ++axis)
        fits = fits && localSize[axis] <= limits.maxComputeWorkGroupSize[axis];
    if (fits)
        return {};
    auto size = [](const std::array<uint32_t, 3>& s)
    { return std::to_string(s[0]) + " x " + std::to_string(s[1]) + " x " + std::to_string(s[2]); };
    return {"its work group of " + size(localSize) + " (" + std::to_string(invocations) +
            " invocations) is larger than the device allows: " + size(limits.maxComputeWorkGroupSize) + ", " +
            std::to_string(limits.maxComputeWorkGroupInvocations) + " invocations"};
}

// Returns an empty string if the word is the magic number in this machine's byte order, otherwise
// the reason it is not. A swapped module is told apart from data that is no SPIR-V at all, since
// the remedy differs.
std::string MagicNumberDifference(uint32_t firstWord)
{
    auto hex = [](uint32_t word)
    {
        // Room for "0x", eight digits and the terminating zero, which is exactly what the format
        // produces for any 32-bit value.
        char text[11];
        std::snprintf(text, sizeof text, "0x%08x", word);
        return std::string(text);
    };
    // Reverses the four bytes: 0x07230203 becomes 0x07 | 0x2300 | 0x020000 | 0x03000000 =
    // 0x03022307.
    const uint32_t swapped = (SpvMagicNumber >> 24) | ((SpvMagicNumber >> 8) & 0xFF00u) |
                             ((SpvMagicNumber << 8) & 0xFF0000u) | (SpvMagicNumber << 24);
    if (firstWord == SpvMagicNumber)
        return "";
    if (firstWord == swapped)
        return "its words are in the other byte order than this machine's (its first word is the magic "
               "number " +
               hex(SpvMagicNumber) + " byte-swapped)";
    return "its first word is " + hex(firstWord) + ", not the magic number " + hex(SpvMagicNumber);
}

// Copies the bytes instead of casting the pointer, because character data need not be aligned for
// 32-bit words. Leftover bytes are dropped, so 10 bytes give 2 words; CheckShaderModule refuses
// such a size beforehand.
std::vector<uint32_t> SpirvWords(std::span<const char> code)
{
    std::vector<uint32_t> words(code.size() / sizeof(uint32_t));
    // An empty vector or span may hold a null pointer, which memcpy must not be given even for a
    // length of 0.
    if (!words.empty())
        std::memcpy(words.data(), code.data(), words.size() * sizeof(uint32_t));
    return words;
}

// Returns the words together with their reflection if everything fits, and otherwise throws
// std::runtime_error with a message that begins with the shader's path. A malformed module stops
// at the first failing step; a well-formed one that does not fit gets all its differences in one
// message.
CheckedShader CheckShaderModule(const std::string& path, std::span<const char> code, uint32_t stage,
                                const MaterialInterface& material, const ShaderContext& context)
{
    const std::string shader = "ZETORIVN ERROR::Shader " + path;
    // Tested before the conversion, which would silently cut off the surplus bytes and hide a
    // truncated file.
    if (code.size() % sizeof(uint32_t) != 0)
        throw std::runtime_error(shader + " is not SPIR-V: its " + std::to_string(code.size()) +
                                 " bytes are no whole number of words");
    // The reflection is filled in further down, once the words have passed validation. An empty
    // file gives no words, skips the look at the first word and is left to the validator.
    CheckedShader checked{SpirvWords(code), {}};
    // The validator takes a module in either byte order, the driver only in this machine's (a
    // byte-swapped one has crashed the CPU driver).
    if (!checked.words.empty() && checked.words[0] != SpvMagicNumber)
        throw std::runtime_error(shader + " is not valid SPIR-V: " + MagicNumberDifference(checked.words[0]));
    const std::string invalid = SpirvValidationError(checked.words);
    if (!invalid.empty())
        throw std::runtime_error(shader + " is not valid SPIR-V: " + invalid);
    // ReflectShader does not know the path, so its errors are caught and raised again with it.
    // This also covers the refusals of WorkGroupSize.
    try
    {
        checked.shader = ReflectShader(checked.words);
    }
    catch (const std::exception& error)
    {
        throw std::runtime_error(shader + " cannot be reflected: " + error.what());
    }

    std::vector<std::string> differences = InterfaceDifferences(checked.shader, stage, material);
    auto add = [](std::vector<std::string>& to, const std::vector<std::string>& more)
    { to.insert(to.end(), more.begin(), more.end()); };
    // A shader of another stage has nothing to compare at this slot's interface.
    const bool ofTheStage =
        std::any_of(checked.shader.entryPoints.begin(), checked.shader.entryPoints.end(),
                    [&](const ShaderEntryPoint& e) { return e.name == "main" && e.stage == stage; });
    // The stage test avoids misleading follow-up messages: a fragment shader in the vertex slot
    // has inputs that were never meant to match vertex attributes, and InterfaceDifferences has
    // already reported the wrong stage.
    if (ofTheStage && stage == VK_SHADER_STAGE_VERTEX_BIT)
        add(differences, VertexInputDifferences(checked.shader.inputs, context.vertexAttributes));
    // Stages with per-vertex arrays at their interface (tessellation, geometry) are not compared.
    if (ofTheStage && stage == VK_SHADER_STAGE_FRAGMENT_BIT && context.previous &&
        context.previous->stage == VK_SHADER_STAGE_VERTEX_BIT)
        add(differences, StageLinkDifferences(checked.shader.inputs, *context.previous));
    // Kept apart from the material's differences, because the message presents the two groups
    // under headings of their own.
    std::vector<std::string> deviceDifferences =
        CapabilityDifferences(checked.shader.capabilities, context.device.features);
    if (stage == VK_SHADER_STAGE_COMPUTE_BIT)
        add(deviceDifferences, LocalSizeDifferences(checked.shader.localSize, context.device));
    if (differences.empty() && deviceDifferences.empty())
        return checked;

    auto join = [](const std::vector<std::string>& parts)
    {
        std::string joined;
        for (size_t i = 0; i < parts.size(); ++i)
            joined += (i == 0 ? "" : "; ") + parts[i];
        return joined;
    };
    std::string message = shader;
    if (!differences.empty())
        message += " does not fit its material: " + join(differences);
    // With both groups present the result reads "... does not fit its material: A; B; does not fit
    // the device: C"; the extra semicolon appears only if the material's part comes before it.
    if (!deviceDifferences.empty())
        message += std::string(differences.empty() ? "" : ";") +
                   " does not fit the device: " + join(deviceDifferences);
    throw std::runtime_error(message);
}

// Names a descriptor type for the messages. Types without a case appear by number, such as
// "descriptor of type 8" for a dynamic uniform buffer, so a mismatch can still be identified.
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

// Spells the variable as a GLSL type with its article, ready to be put into a sentence: four
// 32-bit floats give "a vec4", one signed 32-bit integer "an int", one unsigned 16-bit integer "a
// uint16_t".
std::string StageVariableName(const StageVariable& variable)
{
    if (variable.numeric == Numeric::Other)
        return "a value of another kind";
    const bool matrix = variable.columns > 1;
    std::string name;
    if (variable.numeric == Numeric::Float && variable.bits == 32)
        name = matrix ? "mat" : variable.components > 1 ? "vec" : "float";
    else if (variable.numeric == Numeric::Float && variable.bits == 64)
        name = matrix ? "dmat" : variable.components > 1 ? "dvec" : "double";
    else
    {
        // Integers and 16-bit floats take a prefix of kind and width before "vec" or "mat", and
        // the width is left out at 32 bits: three signed 32-bit components become "ivec3", four
        // 16-bit floats "f16vec4".
        const std::string kind = variable.numeric == Numeric::Float    ? "f"
                                 : variable.numeric == Numeric::Signed ? "i"
                                                                       : "u";
        const std::string width = variable.bits == 32 ? "" : std::to_string(variable.bits);
        if (variable.components > 1 || matrix)
            name = kind + width + (matrix ? "mat" : "vec");
        else if (variable.bits == 32)
            name = variable.numeric == Numeric::Signed ? "int" : "uint";
        else
            name = std::string(variable.numeric == Numeric::Float ? "float"
                               : kind == "i"                      ? "int"
                                                                  : "uint") +
                   width + "_t";
    }
    // GLSL puts the columns first and shortens square matrices: 4 columns of 4 components give
    // "mat4", 3 columns of 4 components "mat3x4".
    if (matrix)
        name += std::to_string(variable.columns) +
                (variable.columns == variable.components ? "" : "x" + std::to_string(variable.components));
    else if (variable.components > 1)
        name += std::to_string(variable.components);
    if (variable.elements > 1)
        name += "[" + std::to_string(variable.elements) + "]";
    // The letter u is left out on purpose, since "uint" and "uvec" are spoken with a consonant at
    // the start and take "a".
    const bool vowel = std::string("aeio").find(name[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + name;
}

// Expects a single stage bit. Anything else, including a combination of bits or the 0 that StageOf
// gives for models it has no case for, is printed as a number, for instance "stage 0".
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
