// How a shader file that is valid SPIR-V and fits its material's set can still not fit its
// pipeline: the vertex input, the stage before it, the device's features and limits, the
// buffer range behind a uniform block; and which files are read at all.
#include "ExpectThrowMessage.hpp"
#include "PipelineExpansion.hpp"
#include "SpirvRules.hpp"
#include "TestFiles.hpp"
#include "ZeMaterial.hpp"
#include "ZePipeline.hpp"

#include <gtest/gtest.h>

#include <spirv_cross/spirv.h>
#include <vulkan/vulkan.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Zetorvin;

namespace
{
namespace fs = std::filesystem;
using ZetorvinTest::ReadFileBytes;

// The closing slash lets a file name be appended as it is. The expected messages below are built
// from the same constant, so they follow if the folder changes.
const std::string kShaders = "Resources/Shaders/Compiled/";

ShaderInterface Reflect(const std::string& file)
{
    // Goes straight from bytes to words to reflection, without the validity and fit checks that
    // CheckShaderModule makes, so a test sees the raw interface of a file.
    return ReflectShader(SpirvWords(ReadFileBytes(kShaders + file)));
}

// The attributes of a vertex-input kind, as the pipeline's expansion gives them.
std::vector<VkVertexInputAttributeDescription> Attributes(uint32_t kind)
{
    // The config starts zeroed, so the list returned holds just what ApplyVertexInput put there.
    // Taking it from the pipeline's own expansion means the cases below test the layout that
    // pipelines get, not a copy of it.
    PipelineConfigInfo config{};
    ApplyVertexInput(config, kind);
    return config.attributeDescriptions;
}

// The defaults describe a plain 32-bit float vector from component 0, with one column and no
// array. Var(1, 2, Numeric::Float, 32, 2) is therefore the upper half of location 1: two
// components starting at component 2.
StageVariable Var(uint32_t location, uint32_t components, Numeric numeric = Numeric::Float,
                  uint32_t bits = 32, uint32_t component = 0, uint32_t columns = 1, uint32_t elements = 1)
{
    // The order here is that of StageVariable's fields, not of the parameters: the first component
    // comes before the number of components. Both are uint32_t, so swapping them would still
    // compile and would quietly change every case.
    return {location, component, components, columns, elements, numeric, bits};
}

// "VisibilityMaterial"'s vertex shader writes this; others write what a case says.
PreviousStage Vertex(std::vector<StageVariable> outputs)
{
    // The file name only labels the stage in messages. What the stage writes comes from `outputs`,
    // not from the compiled file.
    return {kShaders + "Terrain.vert.spv", VK_SHADER_STAGE_VERTEX_BIT, std::move(outputs)};
}

} // namespace

TEST(ShaderFit, NamesOfStageVariableTypes)
{
    // Names carry their article because messages put them straight into a phrase, as in "location
    // 0 (a vec2) is read". Matrices are named columns first: 2 columns of 3 components give
    // mat2x3, and 4 columns of 4 shorten to mat4.
    const struct
    {
        StageVariable variable;
        const char* name;
    } cases[] = {
        {Var(0, 1), "a float"},
        {Var(0, 3), "a vec3"},
        {Var(0, 4, Numeric::Signed), "an ivec4"},
        {Var(0, 1, Numeric::Signed), "an int"},
        {Var(0, 2, Numeric::Unsigned), "a uvec2"},
        {Var(0, 1, Numeric::Float, 64), "a double"},
        {Var(0, 3, Numeric::Float, 64), "a dvec3"},
        {Var(0, 2, Numeric::Signed, 64), "an i64vec2"},
        {Var(0, 1, Numeric::Unsigned, 64), "a uint64_t"},
        {Var(0, 1, Numeric::Float, 16), "a float16_t"},
        {Var(0, 4, Numeric::Float, 32, 0, 4), "a mat4"},
        {Var(0, 3, Numeric::Float, 32, 0, 2), "a mat2x3"},
        {Var(0, 2, Numeric::Float, 32, 0, 1, 5), "a vec2[5]"},
        {Var(0, 1, Numeric::Other), "a value of another kind"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StageVariableName(c.variable), c.name);
}

TEST(ShaderFit, VertexInputsMustBeGivenAsTheyAreRead)
{
    // A variable is followed over each location it covers. The mat4 at location 2 takes 2, 3, 4
    // and 5; the model vertex stops at 4, so the difference names location 5, though the variable
    // begins at 2. The vec4[2] at location 3 takes 3 and 4, and both are there.
    const struct
    {
        const char* name;
        // A read of more components than a 32-bit format holds is no difference, because Vulkan
        // fills the absent ones: 0 for y and z, 1 for w. The kind of number and its width must
        // still match.
        std::vector<StageVariable> inputs;
        uint32_t kind;
        // The full texts expected, one for each misfit; an empty list means the inputs fit.
        std::vector<std::string> differences;
    } cases[] = {
        {"the model vertex, as the hologram reads it",
         {Var(0, 3), Var(1, 4), Var(2, 3), Var(3, 4), Var(4, 4)},
         VertexInputModel,
         {}},
        {"more components than the format has are filled in", {Var(0, 4), Var(2, 4)}, VertexInputModel, {}},
        {"fewer are fine", {Var(1, 2)}, VertexInputModel, {}},
        {"an attribute location nothing gives",
         {Var(0, 3), Var(9, 4)},
         VertexInputPosition,
         {"location 9 (a vec4) is read, the material's vertex input has no attribute there"}},
        {"the shadow map's input gives the position only",
         {Var(0, 3), Var(3, 4)},
         VertexInputPosition,
         {"location 3 (a vec4) is read, the material's vertex input has no attribute there"}},
        {"a vertex shader of its own vertices reads no attribute",
         {Var(0, 2)},
         VertexInputNone,
         {"location 0 (a vec2) is read, the material's vertex input has no attribute there"}},
        {"integers read from floats",
         {Var(1, 4, Numeric::Signed)},
         VertexInputModel,
         {"location 1 (an ivec4) is read, the material's vertex input gives a vec4 there"}},
        {"doubles read from 32-bit floats",
         {Var(0, 3, Numeric::Float, 64)},
         VertexInputModel,
         {"location 0 (a dvec3) is read, the material's vertex input gives a vec3 there"}},
        {"a matrix takes a location per column",
         {Var(2, 4, Numeric::Float, 32, 0, 4)},
         VertexInputModel,
         {"location 5 (a mat4) is read, the material's vertex input has no attribute there"}},
        {"an array takes a location per element",
         {Var(3, 4, Numeric::Float, 32, 0, 1, 2)},
         VertexInputModel,
         {}},
        {"another kind is compared by location only", {Var(2, 1, Numeric::Other)}, VertexInputModel, {}},
    };
    // Whole lists are compared, so an extra, missing or reordered difference fails as well. The
    // case's name is printed because the loop gives each row the same source line.
    for (const auto& c : cases)
        EXPECT_EQ(VertexInputDifferences(c.inputs, Attributes(c.kind)), c.differences) << c.name;

    // 64-bit formats give only the components they have.
    const std::vector<VkVertexInputAttributeDescription> wide = {{0, 0, VK_FORMAT_R64G64_SFLOAT, 0},
                                                                 {1, 0, VK_FORMAT_R32G32_UINT, 16}};
    // Location 1 starts at byte 16, behind the two 8-byte doubles of location 0. The dvec2 finds
    // exactly its two components, while the uvec4 over a two-component 32-bit format counts as
    // filled in.
    EXPECT_EQ(VertexInputDifferences({Var(0, 2, Numeric::Float, 64), Var(1, 4, Numeric::Unsigned)}, wide),
              std::vector<std::string>{});
    // The same kind of excess that passes for 32-bit formats is a difference here: a third double
    // is read where the format holds two.
    EXPECT_EQ(VertexInputDifferences({Var(0, 3, Numeric::Float, 64)}, wide),
              std::vector<std::string>{
                  "location 0 (a dvec3) is read, the material's vertex input gives a dvec2 there"});
    // Width and component count both fit, so the sign alone makes this a difference.
    EXPECT_EQ(VertexInputDifferences({Var(1, 2, Numeric::Signed)}, wide),
              std::vector<std::string>{"location 1 (an ivec2) is read, the material's vertex input gives a "
                                       "uvec2 there"});
}

TEST(ShaderFit, EveryComponentAStageReadsIsWrittenBeforeItAsItIsRead)
{
    // The middle part shared by all expected messages. A case puts the location and type read
    // before it and what was written after it, such as "nothing there".
    const std::string by = "is read, the vertex shader " + kShaders + "Terrain.vert.spv writes ";
    const struct
    {
        const char* name;
        // What the later stage reads; `outputs` below is what the vertex shader before it writes.
        // Only unmet reads count, so surplus outputs pass.
        std::vector<StageVariable> inputs;
        std::vector<StageVariable> outputs;
        // Coverage is judged by component. A vec4 at location 1 needs components 0 to 3: two vec2
        // starting at 0 and 2 supply them, but the one starting at 2 leaves 0 and 1 unwritten. A
        // dvec4 fills two locations because one location holds 128 bits; two vec4 cover the same
        // places but hold floats, not doubles.
        std::vector<std::string> differences;
    } cases[] = {
        {"the same values",
         {Var(0, 2), Var(2, 4, Numeric::Signed)},
         {Var(0, 2), Var(2, 4, Numeric::Signed)},
         {}},
        {"more written than read", {Var(0, 2)}, {Var(0, 4), Var(5, 1)}, {}},
        {"nothing written", {Var(0, 2)}, {}, {"location 0 (a vec2) " + by + "nothing there"}},
        {"another location written",
         {Var(1, 4)},
         {Var(0, 4)},
         {"location 1 (a vec4) " + by + "nothing there"}},
        {"fewer components written",
         {Var(0, 4)},
         {Var(0, 2)},
         {"location 0 (a vec4) " + by + "a vec2 there"}},
        {"other numbers written",
         {Var(3, 4)},
         {Var(3, 4, Numeric::Unsigned)},
         {"location 3 (a vec4) " + by + "a uvec4 there"}},
        {"two halves of a location written as one",
         {Var(1, 4)},
         {Var(1, 2), Var(1, 2, Numeric::Float, 32, 2)},
         {}},
        {"the second half read alone", {Var(1, 2, Numeric::Float, 32, 2)}, {Var(1, 4)}, {}},
        {"only one half of it written",
         {Var(1, 4)},
         {Var(1, 2, Numeric::Float, 32, 2)},
         {"location 1 (a vec4) " + by + "a vec2 there"}},
        {"a matrix written by its columns",
         {Var(4, 4, Numeric::Float, 32, 0, 2)},
         {Var(4, 4), Var(5, 4)},
         {}},
        {"a matrix missing a column",
         {Var(4, 4, Numeric::Float, 32, 0, 2)},
         {Var(4, 4)},
         {"location 4 (a mat2x4) " + by + "a vec4 there"}},
        {"a dvec4 takes two locations", {Var(0, 4, Numeric::Float, 64)}, {Var(0, 4, Numeric::Float, 64)}, {}},
        {"two vec4 are no dvec4",
         {Var(0, 4, Numeric::Float, 64)},
         {Var(0, 4), Var(1, 4)},
         {"location 0 (a dvec4) " + by + "a vec4 and a vec4 there"}},
        {"another kind is compared by location only", {Var(6, 1, Numeric::Other)}, {Var(6, 4)}, {}},
    };
    // A variable gives one entry under its first location, unlike the vertex-input check. The
    // mat2x4 at location 4 lacks its column at 5, yet the text names location 4 and lists the
    // single vec4 found over both.
    for (const auto& c : cases)
        EXPECT_EQ(StageLinkDifferences(c.inputs, Vertex(c.outputs)), c.differences) << c.name;
}

TEST(ShaderFit, CapabilitiesNeedTheFeaturesTheDeviceWasCreatedWith)
{
    // Stands for the features a device was created with. Its one enabled feature is needed by none
    // of the capabilities tested, so any case that requires a feature must fail with it.
    VkPhysicalDeviceFeatures demo{};
    demo.samplerAnisotropy = VK_TRUE;
    // Copied before the two flags are set, so `demo` keeps them off and the same capability can be
    // tried with and without its feature.
    VkPhysicalDeviceFeatures wide = demo;
    wide.shaderInt64 = VK_TRUE;
    wide.geometryShader = VK_TRUE;
    const struct
    {
        const char* name;
        std::vector<uint32_t> capabilities;
        VkPhysicalDeviceFeatures features;
        // Only what is not enabled is reported: with Geometry and Float64 on `wide`, Float64 alone
        // appears. Float16 is refused even there, since VkPhysicalDeviceFeatures has no member
        // that could enable it. The ray-tracing capability is reported by its number instead of a
        // name.
        std::vector<std::string> differences;
    } cases[] = {
        {"what every device has",
         {SpvCapabilityShader, SpvCapabilityMatrix, SpvCapabilityImageQuery, SpvCapabilityDerivativeControl,
          SpvCapabilityGroupNonUniform, SpvCapabilityShaderNonUniform},
         demo,
         {}},
        {"a feature not enabled",
         {SpvCapabilityShader, SpvCapabilityInt64},
         demo,
         {"it uses the capability Int64, which needs the feature shaderInt64 the device was not created "
          "with"}},
        {"features enabled", {SpvCapabilityInt64, SpvCapabilityGeometry}, wide, {}},
        {"two features, one of them enabled",
         {SpvCapabilityGeometry, SpvCapabilityFloat64},
         wide,
         {"it uses the capability Float64, which needs the feature shaderFloat64 the device was not created "
          "with"}},
        {"a feature of a later version, none of which the device enables",
         {SpvCapabilityFloat16},
         wide,
         {"it uses the capability Float16, which needs the feature shaderFloat16 the device was not created "
          "with"}},
        {"a capability of an extension",
         {SpvCapabilityRayTracingKHR},
         wide,
         {"it uses the SPIR-V capability " + std::to_string(SpvCapabilityRayTracingKHR) +
          ", which the device was not created with"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CapabilityDifferences(c.capabilities, c.features), c.differences) << c.name;
}

TEST(ShaderFit, ComputeWorkGroupsWithinTheDevicesLimits)
{
    // Left at its defaults, the limits are 128 x 128 x 64 with 128 invocations, the minimums that
    // Vulkan requires of every device.
    const DeviceShaderLimits least;
    DeviceShaderLimits large;
    large.maxComputeWorkGroupSize = {1024, 1024, 64};
    large.maxComputeWorkGroupInvocations = 1024;
    const struct
    {
        // Two limits apply independently. 32 x 32 x 1 makes exactly 1024 invocations and fits
        // `large`; 1024 x 1024 x 1 respects each axis but multiplies to 1048576; 1 x 1 x 65 has
        // few invocations but passes the z limit of 64.
        std::array<uint32_t, 3> size;
        DeviceShaderLimits limits;
        std::vector<std::string> differences;
    } cases[] = {
        {{8, 8, 1}, least, {}},
        {{128, 1, 1}, least, {}},
        {{1024, 1, 1}, large, {}},
        {{32, 32, 1}, large, {}},
        {{1024, 1024, 1},
         large,
         {"its work group of 1024 x 1024 x 1 (1048576 invocations) is larger than the device allows: 1024 x "
          "1024 x 64, 1024 invocations"}},
        {{256, 1, 1},
         least,
         {"its work group of 256 x 1 x 1 (256 invocations) is larger than the device allows: 128 x 128 x 64, "
          "128 invocations"}},
        {{1, 1, 65},
         large,
         {"its work group of 1 x 1 x 65 (65 invocations) is larger than the device allows: "
          "1024 x 1024 x 64, 1024 invocations"}},
        // The product is taken in 64 bits: 65536^2 wraps to 0 in 32.
        {{65536, 65536, 1},
         large,
         {"its work group of 65536 x 65536 x 1 (4294967296 invocations) is larger than the device allows: "
          "1024 x 1024 x 64, 1024 invocations"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalSizeDifferences(c.size, c.limits), c.differences)
            << c.size[0] << " x " << c.size[1] << " x " << c.size[2];
}

TEST(ShaderFit, UniformBlocksWithinTheRangeBoundToThem)
{
    // Binding 0 is a uniform block of 65536 bytes and binding 1 a sampled image, whose block size
    // is 0 because it has no block.
    const ShaderInterface shader{{{"main", VK_SHADER_STAGE_FRAGMENT_BIT}},
                                 {{0, 0, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, true, 65536},
                                  {0, 1, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, true, 0}},
                                 0};
    // Types and stages match the shader at both bindings, so the range given for binding 0 is the
    // only thing that can cause a difference.
    auto offering = [](uint64_t range)
    {
        MaterialInterface material;
        material.bindings = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_ALL, range},
                             {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT, 0}};
        return material;
    };
    // The shader could address 65536 bytes where 712 are bound, so the block does not fit. The
    // next check shows that an equal size is enough.
    EXPECT_EQ(InterfaceDifferences(shader, VK_SHADER_STAGE_FRAGMENT_BIT, offering(712)),
              std::vector<std::string>{"binding 0 is a uniform block of 65536 bytes, the material binds 712 "
                                       "bytes there"});
    EXPECT_EQ(InterfaceDifferences(shader, VK_SHADER_STAGE_FRAGMENT_BIT, offering(65536)),
              std::vector<std::string>{});
    EXPECT_EQ(InterfaceDifferences(shader, VK_SHADER_STAGE_FRAGMENT_BIT, offering(0)),
              std::vector<std::string>{})
        << "a range that is not known is not compared";

    // The range a binding offers: its buffers' whole size, or the smallest range it names.
    BindingInfo uniforms;
    uniforms.descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    DescriptorInfo whole{};
    // VK_WHOLE_SIZE names no length of its own, so wholeSize has to supply it: both infos resolve
    // to 712.
    whole.buffer = {VK_NULL_HANDLE, 0, VK_WHOLE_SIZE};
    uniforms.infos = {whole, whole};
    uniforms.wholeSize = 712;
    EXPECT_EQ(BoundRange(uniforms), 712u);
    DescriptorInfo part{};
    // Offset 256, range 128: the explicit range counts, not the offset. Beside an info of 712
    // bytes the smaller 128 wins, because a block must fit whichever buffer is bound.
    part.buffer = {VK_NULL_HANDLE, 256, 128};
    uniforms.infos = {whole, part};
    EXPECT_EQ(BoundRange(uniforms), 128u);
    // With the whole size unknown, the 128 named by the other info cannot be called the smallest,
    // so the result falls back to 0, the value that the fit check leaves uncompared.
    uniforms.wholeSize = 0;
    EXPECT_EQ(BoundRange(uniforms), 0u) << "one info of unknown size";
    BindingInfo image;
    image.descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    image.infos = {DescriptorInfo{}};
    // An image has no byte range, so it yields the same 0.
    EXPECT_EQ(BoundRange(image), 0u);
}

// What the reflection reads from real files, the demo's and the test shaders built beside them.
TEST(ShaderFit, ReflectionReadsStageVariablesCapabilitiesWorkGroupsAndBlockSizes)
{
    const ShaderInterface hologram = Reflect("VolumetricHologram.vert.spv");
    const std::vector<StageVariable> modelVertex = {Var(0, 3), Var(1, 4), Var(2, 3), Var(3, 4), Var(4, 4)};
    // Must be an ASSERT: the loop below indexes the reflected inputs by the expected count and
    // would read past a shorter list.
    ASSERT_EQ(hologram.inputs.size(), modelVertex.size());
    // Comparing by index also requires the reflection to list the inputs in ascending location
    // order.
    for (size_t i = 0; i < modelVertex.size(); ++i)
    {
        EXPECT_EQ(hologram.inputs[i].location, modelVertex[i].location);
        EXPECT_EQ(hologram.inputs[i].components, modelVertex[i].components);
        EXPECT_EQ(hologram.inputs[i].numeric, Numeric::Float);
    }
    // Stops the test before outputs[3] is read from a shorter list.
    ASSERT_EQ(hologram.outputs.size(), 4u) << "gl_Position is a built-in, not among them";
    EXPECT_EQ(StageVariableName(hologram.outputs[0]), "a vec2");
    EXPECT_EQ(StageVariableName(hologram.outputs[3]), "a vec4");
    EXPECT_EQ(hologram.outputs[3].location, 3u);
    // A stage without a work group reports zeros on all three axes.
    EXPECT_EQ(hologram.localSize, (std::array<uint32_t, 3>{0, 0, 0}));

    EXPECT_EQ(Reflect("Screenspace.vert.spv").inputs.size(), 0u) << "it makes its own vertices";
    EXPECT_EQ(Reflect("TerrainRVT.comp.spv").localSize, (std::array<uint32_t, 3>{8, 8, 1}));
    // Over a million invocations, more than the limits used above allow: reflection reports the
    // size as it stands and leaves judging it to LocalSizeDifferences.
    EXPECT_EQ(Reflect("TerrainPageWide.comp.spv").localSize, (std::array<uint32_t, 3>{1024, 1024, 1}));

    const std::vector<uint32_t> int64 = Reflect("BlurInt64.frag.spv").capabilities;
    EXPECT_NE(std::find(int64.begin(), int64.end(), uint32_t(SpvCapabilityInt64)), int64.end());
    // The ordinary blur shader is the counterpart: finding Shader in its list proves the list is
    // filled, so the absence of Int64 below means something.
    const std::vector<uint32_t> blur = Reflect("DownsampleBlur.frag.spv").capabilities;
    EXPECT_NE(std::find(blur.begin(), blur.end(), uint32_t(SpvCapabilityShader)), blur.end());
    EXPECT_EQ(std::find(blur.begin(), blur.end(), uint32_t(SpvCapabilityInt64)), blur.end());

    const ShaderInterface wide = Reflect("LogoWideSceneBlock.frag.spv");
    for (const ShaderDescriptor& d : wide.descriptors)
        EXPECT_EQ(d.blockSize, d.binding == 0 ? 65536u : 0u) << "binding " << d.binding;
    // The body runs only if a descriptor exists, so an empty list passes. The loop may range over
    // the temporary's data member because binding to a member keeps the whole returned object
    // alive; a reference returned by a function would not do that.
    for (const ShaderDescriptor& d : Reflect("Visibility.frag.spv").descriptors)
        ADD_FAILURE() << "the visibility shader reads no descriptor, binding " << d.binding;
}

// The whole check over real files: one line, naming the file and each way it does not fit.
TEST(ShaderFit, TheCheckNamesTheFileAndWhatDiffersInOneLine)
{
    // The interface that DownsampleBlur.frag.spv fits: a sampled image at binding 0, 16 uniform
    // bytes at binding 1, and fragment push constants. Later cases change one thing at a time from
    // here.
    MaterialInterface blur;
    blur.bindings = {{VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT, 0},
                     {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_FRAGMENT_BIT, 16}};
    blur.hasPushConstants = true;
    blur.pushConstantStages = VK_SHADER_STAGE_FRAGMENT_BIT;
    blur.pushConstantSize = ZeMaterial::PushConstantSize;
    ShaderContext context;
    // Uses the real outputs of the vertex shader, so the link between the stages is checked along
    // with the material and the device.
    context.previous = PreviousStage{kShaders + "PostProcess.vert.spv", VK_SHADER_STAGE_VERTEX_BIT,
                                     Reflect("PostProcess.vert.spv").outputs};
    const std::string path = kShaders + "DownsampleBlur.frag.spv";
    // Captures by reference, so changes made to `context` between calls affect the next check.
    auto check = [&](const std::string& file, const MaterialInterface& material)
    {
        return ZetorvinTest::ThrownMessage(
            [&]
            {
                // The bytes come from `file`, but the name handed over is always `path`. Every
                // message therefore names DownsampleBlur.frag.spv, whichever module was checked.
                CheckShaderModule(path, ReadFileBytes(kShaders + file), VK_SHADER_STAGE_FRAGMENT_BIT,
                                  material, context);
            });
    };

    // The baseline: nothing differs yet, so each message below is due to the change made for it.
    EXPECT_EQ(check("DownsampleBlur.frag.spv", blur), "");
    EXPECT_EQ(
        check("BlurInt64.frag.spv", blur),
        "ZETORIVN ERROR::Shader " + path +
            " does not fit the device: it uses the capability Int64, which needs the feature shaderInt64 "
            "the device was not created with");
    context.device.features.shaderInt64 = VK_TRUE;
    EXPECT_EQ(check("BlurInt64.frag.spv", blur), "") << "on a device created with the feature";
    // Both kinds at once: the material's first, then the device's.
    context.device.features.shaderInt64 = VK_FALSE;
    // Works on a copy, because `blur` must still fit for the stage check that follows.
    MaterialInterface noSampler = blur;
    noSampler.bindings[0].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    // The file is named once, and the two groups are joined by a semicolon.
    EXPECT_EQ(check("BlurInt64.frag.spv", noSampler),
              "ZETORIVN ERROR::Shader " + path +
                  " does not fit its material: binding 0 is a combined image sampler in the shader and a "
                  "uniform buffer in the material; does not fit the device: it uses the capability Int64, "
                  "which needs the feature shaderInt64 the device was not created with");
    // A vertex shader in the fragment slot is named for its stage; its inputs are not compared.
    EXPECT_EQ(check("PostProcess.vert.spv", blur),
              "ZETORIVN ERROR::Shader " + path +
                  " does not fit its material: it is a vertex shader in the slot of a fragment shader");
    // The hologram's fragment shader after the post-process vertex shader reads three values more.
    const std::string unwritten = check(
        "VolumetricHologram.frag.spv",
        MaterialInterface{{{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_ALL, 712},
                           {VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT, 0}},
                          false,
                          0,
                          0});
    // rfind with position 0 tries only the start of the string, which makes this a prefix test.
    // The text after "location 2 (a vec4)" is left open.
    EXPECT_EQ(unwritten.rfind("ZETORIVN ERROR::Shader " + path +
                                  " does not fit its material: location 1 (a vec2) "
                                  "is read, the vertex shader " +
                                  kShaders +
                                  "PostProcess.vert.spv writes nothing there; "
                                  "location 2 (a vec4)",
                              0),
              0u)
        << unwritten;
    // Several differences must still share one line.
    EXPECT_EQ(unwritten.find('\n'), std::string::npos);
}

// Only a regular file is read: a folder reports a size of its own and a pipe waits for a writer.
TEST(ShaderFile, OnlyRegularFilesAreRead)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("zt-shader-file-" + std::to_string(getpid()));
    // Clears what an interrupted run with the same id may have left; a folder that does not exist
    // is no error.
    fs::remove_all(folder);
    // Creates the test folder and, inside it, a folder that bears a shader's file name.
    fs::create_directories(folder / "Folder.frag.spv");
    ASSERT_EQ(mkfifo((folder / "Pipe.frag.spv").c_str(), 0600), 0);
    // The temporary stream closes at the end of the statement, so the four bytes, one SPIR-V word,
    // are on disk before anything reads them.
    std::ofstream(folder / "Words.frag.spv", std::ios::binary) << "0123";
    // A link to a regular file has to be read like the file itself, so the kind that counts is the
    // target's.
    fs::create_symlink(folder / "Words.frag.spv", folder / "Link.frag.spv");
    const struct
    {
        const char* file;
        // The reason appended after the path. Missing.frag.spv also has it empty, although it is
        // not read: its error ends with the path, and the loop picks it out by name.
        std::string message; // empty: read
    } cases[] = {
        {"Folder.frag.spv", ": it is a folder"},
        {"Pipe.frag.spv", ": it is not a regular file"},
        {"Missing.frag.spv", ""},
        {"Words.frag.spv", ""},
        {"Link.frag.spv", ""},
    };
    for (const auto& c : cases)
    {
        const std::string path = (folder / c.file).string();
        std::vector<char> bytes;
        const std::string what = ZetorvinTest::ThrownMessage([&] { bytes = ZePipeline::ReadFile(path); });
        // The conversion to std::string makes this compare the text; two const char pointers would
        // compare addresses.
        if (std::string(c.file) == "Missing.frag.spv")
            EXPECT_EQ(what, "ZETORVIN ERROR::Failed to Open File: " + path);
        else if (!c.message.empty())
            EXPECT_EQ(what, "ZETORVIN ERROR::Failed to Open File: " + path + c.message);
        else
        {
            EXPECT_EQ(what, "") << c.file;
            // Comparing the content as well as the absence of an error shows that the whole file
            // arrived, also through the link.
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123") << c.file;
        }
    }
    // The loop uses EXPECT only, which does not leave the test, so a failed case still gets here.
    // The symbolic link itself is removed, not followed.
    fs::remove_all(folder);
}
