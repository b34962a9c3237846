// Shader files that the validator accepts but that the reflection or the driver would not survive,
// and files too large to be shaders: each is refused in one line that names the file, before
// the driver sees it. The modules are the hand-written ones of tests/shaders (*.spvasm).
#include "ExpectThrowMessage.hpp"
#include "SpirvRules.hpp"
#include "TestFiles.hpp"
#include "ZePipeline.hpp"

#include <gtest/gtest.h>

#include <vulkan/vulkan.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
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

const std::string kShaders = "Resources/Shaders/Compiled/";

// The file with the bytes of each word reversed: the module in the other byte order.
std::vector<char> ByteSwapped(std::vector<char> bytes)
{
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
        std::reverse(bytes.begin() + at, bytes.begin() + at + 4);
    return bytes;
}

// The whole check of `bytes` in a slot of `stage` under the name `path`, in a material without
// bindings, on a device of the least limits; its message, or empty.
std::string Check(const std::string& path, const std::vector<char>& bytes, uint32_t stage)
{
    return ZetorvinTest::ThrownMessage(
        [&] { CheckShaderModule(path, bytes, stage, MaterialInterface{}, ShaderContext{}); });
}
} // namespace

// The premise of every case below: the validator lets them through.
TEST(ShaderRefusal, TheValidatorAcceptsEveryModuleRefusedHere)
{
    for (const char* file :
         {"WorkGroupSpecExpression.comp.spv", "WorkGroupVectorExpression.comp.spv",
          "WorkGroupUndefinedAxis.comp.spv", "WorkGroupSpecDefaults.comp.spv", "EmptyUniformBlock.frag.spv"})
    {
        const std::vector<uint32_t> words = SpirvWords(ReadFileBytes(kShaders + file));
        ASSERT_GT(words.size(), 5u) << file;
        EXPECT_EQ(SpirvValidationError(words), "") << file;
    }
    EXPECT_EQ(SpirvValidationError(
                  SpirvWords(ByteSwapped(ReadFileBytes(kShaders + "WorkGroupSpecDefaults.comp.spv")))),
              "")
        << "the other byte order";
}

// The compute pipeline specializes nothing: a work group sized by specialization constants has
// their default values, and the WorkgroupSize built-in replaces the LocalSize mode.
TEST(ShaderRefusal, WorkGroupsAreWorkedOutFromDefaultSpecializationValues)
{
    const std::string path = kShaders + "WorkGroupSpecDefaults.comp.spv";
    EXPECT_EQ(ReflectShader(SpirvWords(ReadFileBytes(path))).localSize, (std::array<uint32_t, 3>{16, 4, 1}));
    EXPECT_EQ(Check(path, ReadFileBytes(path), VK_SHADER_STAGE_COMPUTE_BIT), "");
    // The demo's own work group, from its LocalSize mode alone.
    EXPECT_EQ(ReflectShader(SpirvWords(ReadFileBytes(kShaders + "TerrainRVT.comp.spv"))).localSize,
              (std::array<uint32_t, 3>{8, 8, 1}));
}

// A size that is an expression the reflection cannot give, or no size at all, is refused by
// name (the reflection used to hand out a null constant for it, and the check crashed on it).
TEST(ShaderRefusal, WorkGroupsThatCannotBeWorkedOutAreRefusedNamingTheFile)
{
    const struct
    {
        const char* file;
        const char* reason;
    } cases[] = {
        {"WorkGroupSpecExpression.comp.spv",
         "its work group's x size is a specialization-constant expression (OpSpecConstantOp), which is not "
         "evaluated"},
        {"WorkGroupVectorExpression.comp.spv",
         "its work-group size is a specialization-constant expression (OpSpecConstantOp), which is not "
         "evaluated"},
        {"WorkGroupUndefinedAxis.comp.spv", "its work group's y size is undefined or 0"},
    };
    for (const auto& c : cases)
    {
        const std::string path = kShaders + "TerrainRVT.comp.spv";
        EXPECT_EQ(Check(path, ReadFileBytes(kShaders + c.file), VK_SHADER_STAGE_COMPUTE_BIT),
                  "ZETORIVN ERROR::Shader " + path + " cannot be reflected: " + c.reason)
            << c.file;
    }
}

// What the reflection library refuses reaches the user with the file's name before its reason.
TEST(ShaderRefusal, ReflectionErrorsNameTheFile)
{
    const std::string path = kShaders + "Screenspace.frag.spv";
    EXPECT_EQ(
        Check(path, ReadFileBytes(kShaders + "EmptyUniformBlock.frag.spv"), VK_SHADER_STAGE_FRAGMENT_BIT),
        "ZETORIVN ERROR::Shader " + path + " cannot be reflected: Declared struct in block cannot be empty.");
}

// Only this machine's byte order goes to the driver; the first word says which order a module has.
TEST(ShaderRefusal, AModuleIsHandedOverOnlyInThisMachinesByteOrder)
{
    const std::string path = kShaders + "TerrainRVT.comp.spv";
    const std::vector<char> module = ReadFileBytes(kShaders + "WorkGroupSpecDefaults.comp.spv");
    EXPECT_EQ(
        Check(path, ByteSwapped(module), VK_SHADER_STAGE_COMPUTE_BIT),
        "ZETORIVN ERROR::Shader " + path +
            " is not valid SPIR-V: its words are in the other byte order than this machine's (its first "
            "word is the magic number 0x07230203 byte-swapped)");
    std::vector<char> noMagic = module;
    std::fill(noMagic.begin(), noMagic.begin() + 4, char(0));
    EXPECT_EQ(Check(path, noMagic, VK_SHADER_STAGE_COMPUTE_BIT),
              "ZETORIVN ERROR::Shader " + path +
                  " is not valid SPIR-V: its first word is 0x00000000, not the magic number 0x07230203");
    EXPECT_EQ(MagicNumberDifference(0x07230203u), "");
}

// A file larger than any shader is refused by its size, before it is read (a sparse file takes
// no room on the disk); one of the bound's size is still read.
TEST(ShaderFile, FilesLargerThanAnyShaderAreRefusedBeforeTheyAreRead)
{
    const fs::path folder = fs::temp_directory_path() / ("zt-shader-size-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const struct
    {
        const char* file;
        uintmax_t size;
        bool read;
    } cases[] = {
        {"Bound.frag.spv", ZePipeline::maxShaderFileSize, true},
        {"OverTheBound.frag.spv", ZePipeline::maxShaderFileSize + 1, false},
        {"Huge.frag.spv", uintmax_t(64) << 30, false},
    };
    for (const auto& c : cases)
    {
        const std::string path = (folder / c.file).string();
        std::ofstream(path, std::ios::binary).close();
        fs::resize_file(path, c.size);
        std::vector<char> bytes;
        const std::string what = ZetorvinTest::ThrownMessage([&] { bytes = ZePipeline::ReadFile(path); });
        if (c.read)
        {
            EXPECT_EQ(what, "") << c.file;
            EXPECT_EQ(bytes.size(), c.size) << c.file;
        }
        else
            EXPECT_EQ(what, "ZETORVIN ERROR::Failed to Open File: " + path + ": its " +
                                std::to_string(c.size) +
                                " bytes are more than a shader file may hold (64 MiB)")
                << c.file;
        fs::remove(path);
    }
    fs::remove_all(folder);
}
