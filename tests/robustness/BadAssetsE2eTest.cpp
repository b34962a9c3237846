// The demo started on a run folder in which one file it reads is broken: each ends start-up
// with one message line on standard error and status 1, or takes its fallback and runs, and
// never crashes, hangs or draws a report from the validation layer (or, in the sanitizer
// build, from AddressSanitizer, whose reports go to standard error too).
#include "DemoDriver.hpp"
#include "FontDamage.hpp"
#include "TestImages.hpp"
#include "ValidationLog.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace ZetorvinTest;

// How a case breaks its file: given the built file, write the broken one in its place.
using Breaker = std::function<void(const fs::path& built, const fs::path& broken)>;

Breaker Truncated(size_t bytes)
{
    return [bytes](const fs::path& built, const fs::path& broken)
    { WriteFileText(broken, ReadFileText(built).substr(0, bytes)); };
}

// The first half of the file, on a four-byte boundary so that only its content can be wrong.
Breaker HalfOnAWord()
{
    return [](const fs::path& built, const fs::path& broken)
    {
        const std::string bytes = ReadFileText(built);
        WriteFileText(broken, bytes.substr(0, bytes.size() / 2 / 4 * 4));
    };
}

Breaker Text(std::string text)
{
    return [text](const fs::path&, const fs::path& broken) { WriteFileText(broken, text); };
}

// The built TGA with the width and height of its header set to 60000: the pixels it then
// promises are not in the file.
Breaker HugeTgaHeader()
{
    return [](const fs::path& built, const fs::path& broken)
    {
        std::string bytes = ReadFileText(built);
        for (size_t at : {size_t(12), size_t(14)})
        {
            bytes[at] = char(60000 & 0xFF);
            bytes[at + 1] = char(60000 >> 8);
        }
        WriteFileText(broken, bytes);
    };
}

// Another built file in its place (a careless copy).
Breaker CopyOf(std::string builtFile)
{
    return [builtFile](const fs::path&, const fs::path& broken)
    { WriteFileText(broken, ReadFileText(fs::path(ZT_RUN_DIR) / builtFile)); };
}

// The built file with one of its tables damaged (FontDamage.hpp).
Breaker Damaged(std::string (*damage)(std::string))
{
    return [damage](const fs::path& built, const fs::path& broken)
    { WriteFileText(broken, damage(ReadFileText(built))); };
}

// A TrueType font (outlines in "glyf", located by "loca") that a Debian package installs, sound or
// with one table damaged, in place of the UI font.
const char* const trueTypeFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Breaker TrueType(std::string (*damage)(std::string) = nullptr)
{
    return [damage](const fs::path&, const fs::path& broken)
    {
        const std::string font = ReadFileText(trueTypeFont);
        WriteFileText(broken, damage ? damage(font) : font);
    };
}

Breaker Folder()
{
    return [](const fs::path&, const fs::path& broken) { fs::create_directory(broken); };
}

// A named pipe that nothing writes: opening it for reading waits for a writer.
Breaker Pipe()
{
    return [](const fs::path&, const fs::path& broken) { ASSERT_EQ(mkfifo(broken.c_str(), 0600), 0); };
}

Breaker Absent()
{
    return [](const fs::path&, const fs::path&) {};
}

// Another built file with the bytes of each of its words in reverse order: the module in the
// other byte order, which the validator takes as well (when it imports no extended instructions,
// whose name the validator reads in the file's own byte order).
Breaker ByteSwappedCopyOf(std::string builtFile)
{
    return [builtFile](const fs::path&, const fs::path& broken)
    {
        std::string bytes = ReadFileText(fs::path(ZT_RUN_DIR) / builtFile);
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
            std::reverse(bytes.begin() + at, bytes.begin() + at + 4);
        WriteFileText(broken, bytes);
    };
}

// A file of `bytes` zero bytes that takes no room on the disk (sparse).
Breaker SparseOfSize(uintmax_t bytes)
{
    return [bytes](const fs::path&, const fs::path& broken)
    {
        WriteFileText(broken, "");
        fs::resize_file(broken, bytes);
    };
}

// A UI settings file with `windows` window entries of some fifty bytes each.
Breaker UiSettingsWithWindows(size_t windows)
{
    return [windows](const fs::path&, const fs::path& broken)
    {
        std::string settings;
        for (size_t i = 0; i < windows; ++i)
            settings += "[Window][W" + std::to_string(i) + "]\nPos=60,60\nSize=32,35\nCollapsed=0\n\n";
        WriteFileText(broken, settings);
    };
}

// A UI settings file of `bytes` bytes: window entries without the blank line that the UI library
// puts after each one when it saves them, then a comment line to fill it up.
Breaker UiSettingsOfBytes(size_t bytes)
{
    return [bytes](const fs::path&, const fs::path& broken)
    {
        std::string settings;
        for (size_t i = 0;; ++i)
        {
            const std::string entry = "[Window][W" + std::to_string(i) + "]\nPos=60,60\nSize=32,35\n";
            if (settings.size() + entry.size() + 2 > bytes)
                break;
            settings += entry;
        }
        settings += std::string(bytes - settings.size() - 1, ';') + "\n";
        WriteFileText(broken, settings);
    };
}

// An uncompressed 32-bit TGA of `width` x `height` grey texels.
Breaker TgaOfSize(uint16_t width, uint16_t height)
{
    return [width, height](const fs::path&, const fs::path& broken)
    {
        std::string bytes(18, '\0');
        bytes[2] = 2; // true colour, uncompressed
        bytes[12] = char(width & 0xFF);
        bytes[13] = char(width >> 8);
        bytes[14] = char(height & 0xFF);
        bytes[15] = char(height >> 8);
        bytes[16] = 32;
        bytes[17] = 8; // eight alpha bits
        bytes.append(size_t(width) * height * 4, char(0x80));
        WriteFileText(broken, bytes);
    };
}

// Bytes of the texture tests' making in place of the file.
Breaker Encoded(std::vector<uint8_t> (*make)())
{
    return [make](const fs::path&, const fs::path& broken) { WriteBytes(broken, make()); };
}

std::vector<uint8_t> CutShortPng()
{
    std::vector<uint8_t> png = EncodePng(64, 32, 4, Uniform(64, 32, 4, 0xFF4080C0u));
    png.resize(png.size() / 2);
    return png;
}

std::vector<uint8_t> FarTooLargeTga()
{
    return UniformRunLengthTga(16385, 16385);
}

// The built file up to the first line that begins with `record`.
Breaker CutBefore(std::string record)
{
    return [record](const fs::path& built, const fs::path& broken)
    {
        const std::string bytes = ReadFileText(built);
        WriteFileText(broken, bytes.substr(0, bytes.find("\n" + record) + 1));
    };
}

// The built file's text as UTF-16 (little-endian, with its byte-order mark), as some editors save.
Breaker Utf16()
{
    return [](const fs::path& built, const fs::path& broken)
    {
        std::string wide = "\xFF\xFE";
        for (const char c : ReadFileText(built).substr(0, 1 << 16))
            wide += std::string{c, '\0'};
        WriteFileText(broken, wide);
    };
}

// Bytes of no format, the same in every run.
Breaker RandomBytes(size_t count)
{
    return [count](const fs::path&, const fs::path& broken)
    {
        std::string bytes(count, '\0');
        uint32_t state = 2463534242u;
        for (char& byte : bytes)
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = char(state >> 24);
        }
        WriteFileText(broken, bytes);
    };
}

// Three coloured corners and one face, in the engine's OBJ form.
std::string ObjWithFace(const std::string& face)
{
    return "o Broken\nvc 1 0 0 1\nv 0 0 0\nvc 0 1 0 1\nv 1 0 0\nvc 0 0 1 1\nv 0 1 0\n" + face + "\n";
}

struct BadAsset
{
    const char* name;
    const char* file; // under the run folder
    Breaker breaker;
    int status;
    const char* message;         // standard error without its line feed; empty when nothing is written
    bool fontReport = false;     // the UI library reports the font it could not use on standard output
    const char* needs = nullptr; // a file the case is made from; skipped when it is not installed
    bool messageStart = false;   // `message` is how the line starts (the rest is the validator's)
};

// Names the case in test listings instead of its bytes.
void PrintTo(const BadAsset& bad, std::ostream* out)
{
    *out << bad.name;
}

const char* const modelPath = "Resources/Models/volumetric_hologram_demo.obj";

const BadAsset badAssets[] = {
    {"TruncatedTexture", "Resources/Textures/Hologram_BC.tga", Truncated(1000), 1,
     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Hologram_BC.tga]: it is cut short: it "
     "holds less than the 256 x 256 image its header describes"},
    {"TextureThatIsNoImage", "Resources/Textures/Hologram_Pattern.tga",
     Text("not an image, only words about one\n"), 1,
     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Hologram_Pattern.tga]: unknown image "
     "type"},
    {"TextureHeaderPromisingMoreThanTheFileHolds", "Resources/Textures/Heightmap_H.tga", HugeTgaHeader(), 1,
     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Heightmap_H.tga]: it is cut short: it "
     "holds less than the 60000 x 60000 image its header describes"},
    // The icon is also one of the application's textures: the texture loader meets it first.
    {"BrokenIcon", "Resources/Textures/ZetorvinLogo.tga", Truncated(4000), 1,
     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/ZetorvinLogo.tga]: it is cut short: "
     "it "
     "holds less than the 256 x 256 image its header describes"},
    // Another format under the engine's name: the decoder says why it refuses the file.
    {"JpegUnderATgaName", "Resources/Textures/Hologram_Pattern.tga",
     Text(std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22)), 1,
     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Hologram_Pattern.tga]: unknown image "
     "type"},
    {"BmpUnderATgaName", "Resources/Textures/Heightmap_H.tga",
     Text(std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0"
                      "\x04\0\0\0\x13\x0B\0\0\x13\x0B\0\0\0\0\0\0\0\0\0\0\x20\x40\x60\0",
                      58)),
     1,
     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Heightmap_H.tga]: unknown image type"},
    {"GifUnderATgaName", "Resources/Textures/Hologram_BC.tga",
     Text(std::string(
         "GIF89a\x01\0\x01\0\x80\0\0\xFF\xFF\xFF\0\0\0!\xF9\x04\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02"
         "D\x01\0;",
         43)),
     1,
     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Hologram_BC.tga]: unknown image type"},
    // Checked against the device before the image is made; the size and the limit are named.
    {"LogoWiderThanTheDevice", "Resources/Textures/ZetorvinLogo.tga", TgaOfSize(16385, 1), 1,
     "ZETORVIN ERROR::Failed to Create Image! [Resources/Textures/ZetorvinLogo.tga] is 16385 x 1 texels, "
     "beyond the device's limit of ",
     false, nullptr, true},
    {"HeightmapWiderThanTheDevice", "Resources/Textures/Heightmap_H.tga", TgaOfSize(16385, 1), 1,
     "ZETORVIN ERROR::Failed to Create Image! [Resources/Textures/Heightmap_H.tga] is 16385 x 1 texels, "
     "beyond the device's limit of ",
     false, nullptr, true},
    {"HologramTextureWiderThanTheDevice", "Resources/Textures/Hologram_BC.tga", TgaOfSize(16385, 1), 1,
     "ZETORVIN ERROR::Failed to Create Image! [Resources/Textures/Hologram_BC.tga] is 16385 x 1 texels, "
     "beyond the device's limit of ",
     false, nullptr, true},
    {"TextureThatIsAPipe", "Resources/Textures/Hologram_Pattern.tga", Pipe(), 1,
     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Hologram_Pattern.tga]: it is not a "
     "regular file"},
    // Judged from the header before a texel is decoded: an empty file, a PNG cut short under the
    // engine's name, and ten megabytes of run-length data that describe a gigabyte of texels.
    {"EmptyTexture", "Resources/Textures/Hologram_BC.tga", Text(""), 1,
     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Hologram_BC.tga]: it is empty"},
    {"CutShortPngUnderATgaName", "Resources/Textures/Hologram_Pattern.tga", Encoded(CutShortPng), 1,
     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Hologram_Pattern.tga]: it is cut "
     "short: "
     "it holds less than the 64 x 32 image its header describes"},
    {"RunLengthTextureFarBeyondTheDevice", "Resources/Textures/Heightmap_H.tga", Encoded(FarTooLargeTga), 1,
     "ZETORVIN ERROR::Failed to Create Image! [Resources/Textures/Heightmap_H.tga] is 16385 x 16385 texels, "
     "beyond the device's limit of ",
     false, nullptr, true},
    {"ModelWithABrokenFace", modelPath, Text(ObjWithFace("f 0 1 2")), 1,
     "ZETORIVN ERROR:: A zero value index found (will have a value of -1 for normal and tex indices. Line "
     "8). "
     "Failed to parse `f' line (e.g. a zero value for vertex index or invalid relative vertex index). Line "
     "8). Model file [Resources/Models/volumetric_hologram_demo.obj] could not be read!"},
    {"ModelWithARelativeIndexBeforeItsFirstRecord", modelPath, Text(ObjWithFace("f -5 1 2")), 1,
     "ZETORIVN ERROR:: Failed to parse `f' line (e.g. a zero value for vertex index or invalid relative "
     "vertex index). Line 8). Model file [Resources/Models/volumetric_hologram_demo.obj] could not be read!"},
    {"ModelWithAnIndexPastItsPositions", modelPath, Text(ObjWithFace("f 1 2 7")), 1,
     "ZETORIVN ERROR::Model file [Resources/Models/volumetric_hologram_demo.obj] has a face index past its "
     "positions!"},
    {"ModelWithAnIndexPastItsNormals", modelPath, Text("vn 0 0 1\n" + ObjWithFace("f 1//1 2//1 3//2")), 1,
     "ZETORIVN ERROR::Model file [Resources/Models/volumetric_hologram_demo.obj] has a face index past its "
     "normals!"},
    // Files that read without an error but hold no face are no model to draw.
    {"EmptyModel", modelPath, Text(""), 1,
     "ZETORIVN ERROR::Model file [Resources/Models/volumetric_hologram_demo.obj] has no faces!"},
    {"ModelWithOnlyAVertex", modelPath, Text("v 0 0 0\n"), 1,
     "ZETORIVN ERROR::Model file [Resources/Models/volumetric_hologram_demo.obj] has no faces!"},
    {"ModelCutBeforeItsFaces", modelPath, CutBefore("f "), 1,
     "ZETORIVN ERROR::Model file [Resources/Models/volumetric_hologram_demo.obj] has no faces!"},
    {"Utf16Model", modelPath, Utf16(), 1,
     "ZETORIVN ERROR::Model file [Resources/Models/volumetric_hologram_demo.obj] has no faces!"},
    {"ModelOfRandomBytes", modelPath, RandomBytes(100000), 1,
     "ZETORIVN ERROR::Model file [Resources/Models/volumetric_hologram_demo.obj] has no faces!"},
    {"ModelThatIsAFolder", modelPath, Folder(), 1,
     "ZETORIVN ERROR:: Cannot open file [Resources/Models/volumetric_hologram_demo.obj]: it is a folder"},
    {"ModelThatIsAPipe", modelPath, Pipe(), 1,
     "ZETORIVN ERROR:: Cannot open file [Resources/Models/volumetric_hologram_demo.obj]: it is not a "
     "regular file"},
    // A material file that cannot be read is only a warning of the reader, and the model builder
    // drops the materials anyway.
    {"MaterialFileThatIsAFolder", "Resources/Models/volumetric_hologram_demo.mtl", Folder(), 0, ""},
    // Every shader is checked before the driver sees it; the message names the file.
    {"TruncatedShader", "Resources/Shaders/Compiled/PostProcess.frag.spv", HalfOnAWord(), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/PostProcess.frag.spv is not valid SPIR-V: ", false,
     nullptr, true},
    {"ShaderCutOffMidWord", "Resources/Shaders/Compiled/DownsampleBlur.frag.spv", Truncated(4001), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/DownsampleBlur.frag.spv is not SPIR-V: its 4001 "
     "bytes "
     "are no whole number of words"},
    {"EmptyShader", "Resources/Shaders/Compiled/VolumetricHologram.vert.spv", Text(""), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/VolumetricHologram.vert.spv is not valid SPIR-V: ",
     false, nullptr, true},
    {"SwappedShader", "Resources/Shaders/Compiled/VolumetricHologram.frag.spv",
     CopyOf("Resources/Shaders/Compiled/PostProcess.frag.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/VolumetricHologram.frag.spv does not fit its "
     "material: "
     "binding 0 is a combined image sampler in the shader and a uniform buffer in the material"},
    {"ShaderOfTheWrongStage", "Resources/Shaders/Compiled/VolumetricHologram.frag.spv",
     CopyOf("Resources/Shaders/Compiled/VolumetricHologram.vert.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/VolumetricHologram.frag.spv does not fit its "
     "material: "
     "it is a vertex shader in the slot of a fragment shader"},
    {"ComputeShaderInAVertexSlot", "Resources/Shaders/Compiled/Terrain.vert.spv",
     CopyOf("Resources/Shaders/Compiled/TerrainRVT.comp.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/Terrain.vert.spv does not fit its material: it is a "
     "compute shader in the slot of a vertex shader; binding 0 is a storage image in the shader and a "
     "uniform "
     "buffer in the material; binding 2 is a combined image sampler in the shader and a uniform buffer in "
     "the "
     "material; binding 2 is not visible to the vertex stage"},
    // Only a regular file is read as a shader.
    {"ShaderThatIsAFolder", "Resources/Shaders/Compiled/PostProcess.vert.spv", Folder(), 1,
     "ZETORVIN ERROR::Failed to Open File: Resources/Shaders/Compiled/PostProcess.vert.spv: it is a folder"},
    {"ShaderThatIsAPipe", "Resources/Shaders/Compiled/Screenspace.vert.spv", Pipe(), 1,
     "ZETORVIN ERROR::Failed to Open File: Resources/Shaders/Compiled/Screenspace.vert.spv: it is not a "
     "regular file"},
    // Shaders that are valid and fit their material's set, but not the rest of their pipeline.
    {"VertexShaderReadingAnAttributeNotGiven", "Resources/Shaders/Compiled/ShadowMapping.vert.spv",
     CopyOf("Resources/Shaders/Compiled/ShadowReadsLocation9.vert.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/ShadowMapping.vert.spv does not fit its material: "
     "location 9 (a vec4) is read, the material's vertex input has no attribute there"},
    {"FragmentShaderReadingWhatItsVertexShaderDoesNotWrite",
     "Resources/Shaders/Compiled/Screenspace.frag.spv",
     CopyOf("Resources/Shaders/Compiled/VolumetricHologram.frag.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/Screenspace.frag.spv does not fit its material: "
     "location 1 (a vec2) is read, the vertex shader Resources/Shaders/Compiled/Screenspace.vert.spv writes "
     "nothing there; location 2 (a vec4) is read, the vertex shader "
     "Resources/Shaders/Compiled/Screenspace.vert.spv writes nothing there; location 3 (a vec4) is read, the "
     "vertex shader Resources/Shaders/Compiled/Screenspace.vert.spv writes nothing there"},
    {"VertexShaderNotWritingWhatItsFragmentShaderReads", "Resources/Shaders/Compiled/Terrain.vert.spv",
     CopyOf("Resources/Shaders/Compiled/ShadowMapping.vert.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/Visibility.frag.spv does not fit its material: "
     "location 0 (a vec2) is read, the vertex shader Resources/Shaders/Compiled/Terrain.vert.spv writes "
     "nothing there"},
    {"ShaderNeedingAFeatureTheDeviceLacks", "Resources/Shaders/Compiled/DownsampleBlur.frag.spv",
     CopyOf("Resources/Shaders/Compiled/BlurInt64.frag.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/DownsampleBlur.frag.spv does not fit the device: it "
     "uses the capability Int64, which needs the feature shaderInt64 the device was not created with"},
    // The device's own limits end the line.
    {"ComputeWorkGroupOverTheDevicesLimits", "Resources/Shaders/Compiled/TerrainRVT.comp.spv",
     CopyOf("Resources/Shaders/Compiled/TerrainPageWide.comp.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/TerrainRVT.comp.spv does not fit the device: its "
     "work group of 1024 x 1024 x 1 (1048576 invocations) is larger than the device allows: ",
     false, nullptr, true},
    {"UniformBlockLargerThanItsBuffer", "Resources/Shaders/Compiled/Screenspace.frag.spv",
     CopyOf("Resources/Shaders/Compiled/LogoWideSceneBlock.frag.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/Screenspace.frag.spv does not fit its material: "
     "binding 0 is a uniform block of 65536 bytes, the material binds 712 bytes there"},
    // Valid modules whose reflection, or whose driver, would not survive them; and a file too
    // large to be a shader, refused before it is read.
    {"ComputeWorkGroupSizedByASpecializationExpression", "Resources/Shaders/Compiled/TerrainRVT.comp.spv",
     CopyOf("Resources/Shaders/Compiled/WorkGroupSpecExpression.comp.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/TerrainRVT.comp.spv cannot be reflected: its work "
     "group's x size is a specialization-constant expression (OpSpecConstantOp), which is not evaluated"},
    {"ByteSwappedShader", "Resources/Shaders/Compiled/TerrainRVT.comp.spv",
     ByteSwappedCopyOf("Resources/Shaders/Compiled/WorkGroupSpecDefaults.comp.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/TerrainRVT.comp.spv is not valid SPIR-V: "
     "its words are in the other byte order than this machine's (its first word is the magic number "
     "0x07230203 byte-swapped)"},
    {"ShaderWithAnUnusedEmptyUniformBlock", "Resources/Shaders/Compiled/Screenspace.frag.spv",
     CopyOf("Resources/Shaders/Compiled/EmptyUniformBlock.frag.spv"), 1,
     "ZETORIVN ERROR::Shader Resources/Shaders/Compiled/Screenspace.frag.spv cannot be reflected: Declared "
     "struct in block cannot be empty."},
    {"ShaderFileOf64GiB", "Resources/Shaders/Compiled/PostProcess.frag.spv",
     SparseOfSize(uintmax_t(64) << 30), 1,
     "ZETORVIN ERROR::Failed to Open File: Resources/Shaders/Compiled/PostProcess.frag.spv: its 68719476736 "
     "bytes are more than a shader file may hold (64 MiB)"},
    // The UI library falls back on its own font.
    {"MissingFont", "Resources/Fonts/NeusharpBold.otf", Absent(), 0, "", true},
    {"CorruptFont", "Resources/Fonts/NeusharpBold.otf", Truncated(4096), 0, "", true},
    {"FontThatIsAFolder", "Resources/Fonts/NeusharpBold.otf", Folder(), 0, "", true},
    // Tables damaged behind a sound directory: FreeType reads them safely and finds the font
    // cannot draw the panel's text.
    {"FontWithItsCharacterMapPastTheFile", "Resources/Fonts/NeusharpBold.otf", Damaged(DamagedCmap), 0, "",
     true},
    {"FontWithDamagedOutlines", "Resources/Fonts/NeusharpBold.otf", Damaged(DamagedOutlines), 0, "", true},
    {"FontWithEmptyMetrics", "Resources/Fonts/NeusharpBold.otf", Damaged(DamagedHmtx), 0, "", true},
    {"FontWithRandomAdvances", "Resources/Fonts/NeusharpBold.otf", Damaged(RandomHmtx), 0, "", true},
    // A TrueType font is read as well, and its own tables are checked.
    {"TrueTypeFont", "Resources/Fonts/NeusharpBold.otf", TrueType(), 0, "", false, trueTypeFont},
    {"TrueTypeFontWithGlyphLocationsPastItsOutlines", "Resources/Fonts/NeusharpBold.otf",
     TrueType(DamagedLoca), 0, "", true, trueTypeFont},
    {"TrueTypeFontWithDamagedOutlines", "Resources/Fonts/NeusharpBold.otf", TrueType(DamagedOutlines), 0, "",
     true, trueTypeFont},
    {"TrueTypeFontWithEmptyMetrics", "Resources/Fonts/NeusharpBold.otf", TrueType(DamagedHmtx), 0, "", true,
     trueTypeFont},
    {"TrueTypeFontWithRandomAdvances", "Resources/Fonts/NeusharpBold.otf", TrueType(RandomHmtx), 0, "", true,
     trueTypeFont},
    // The UI settings file is set aside, and the UI starts with its defaults; a pipe there would
    // block the start, and the UI library's loader takes a time that grows with the square of
    // the number of entries, so a file over 1 MiB is kept under another name and the UI saves
    // its own settings in its place.
    {"UiSettingsFileThatIsAPipe", "imgui.ini", Pipe(), 0,
     "ZETORVIN WARNING::UI settings file [imgui.ini] is not a regular file: it is set aside and the UI "
     "starts with its defaults"},
    {"UiSettingsFileThatIsAFolder", "imgui.ini", Folder(), 0,
     "ZETORVIN WARNING::UI settings file [imgui.ini] is not a regular file: it is set aside and the UI "
     "starts with its defaults"},
    {"UiSettingsFileOf2MB", "imgui.ini", UiSettingsWithWindows(40000), 0,
     "ZETORVIN WARNING::UI settings file [imgui.ini] is larger than 1 MiB: it is kept as "
     "[imgui.ini.oversize] and the UI starts with its defaults"},
    // A file of exactly 1 MiB is read; the UI library's settings made from it are larger, so they
    // are not written and the file keeps what it had (the line goes on with their size).
    {"UiSettingsFileOf1MiBThatGrowsWhenSaved", "imgui.ini", UiSettingsOfBytes(size_t(1) << 20), 0,
     "ZETORVIN WARNING::UI settings file [imgui.ini] is not written: the UI settings are ", false, nullptr,
     true},
};

// What the demo may print on standard output: its start-up facts and extension lists.
bool StartUpFact(const std::string& line)
{
    for (const char* prefix :
         {"Available Extensions:", "Required Extensions:", "\t", "--ZeTorvin Vulkan Engine Starting Up--",
          "Device Count:: ", "Physical Device:: ", "Max Push Constant Size:: ", "Present Mode:: V-Sync"})
        if (line.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// The one line written to standard output, in the UI library's log, for a font file that
// cannot be used (the library then draws with its own font).
const std::vector<std::string> fontReport = {
    "[00000] Could not load font file 'Resources/Fonts/NeusharpBold.otf': the built-in font is used instead",
};

class BadAssetsE2e : public ValidatedTest, public ::testing::WithParamInterface<BadAsset>
{
};

TEST_P(BadAssetsE2e, EndsWithOneMessageOrTakesItsFallback)
{
    const BadAsset& bad = GetParam();
    if (bad.needs && !fs::exists(bad.needs))
        GTEST_SKIP() << bad.needs << " is not installed";
    const RunFolderCopy folder(std::string("badasset-") + bad.name,
                               {{fs::path(bad.file).filename().string(), ""}});
    bad.breaker(fs::path(ZT_RUN_DIR) / bad.file, fs::path(folder.Path()) / bad.file);

    // A demo that starts draws frames (with the UI and its font) for a while; one that fails
    // has ended before the first.
    const std::string shot = TempPath(std::string("badasset-shot-") + bad.name).string() + ".png";
    const DemoRun result = Drive("", std::string("badasset-") + bad.name, "", folder.Path(),
                                 {"frame 120", "sleep 2", "shot " + shot});

    EXPECT_EQ(result.status, bad.status);
    if (bad.messageStart)
    {
        EXPECT_EQ(result.err.rfind(bad.message, 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.err.back(), '\n');
    }
    else
        EXPECT_EQ(result.err, *bad.message ? std::string(bad.message) + "\n" : "");
    std::vector<std::string> report;
    for (const std::string& line : result.out)
        if (!StartUpFact(line))
            report.push_back(line);
    EXPECT_EQ(report, bad.fontReport ? fontReport : std::vector<std::string>{}) << "unexpected output";
    if (bad.status == 0)
    {
        EXPECT_GT(HologramPixels(LoadPng(shot)), 1000u) << "no frame of the scene";
    }
    fs::remove(shot);
}

// Started from a folder that holds the program but no "Resources/": the first file it reads is
// named with the working folder in which it was looked for.
class StartedElsewhereE2e : public ValidatedTest
{
};

TEST_F(StartedElsewhereE2e, TheFirstMissingFileNamesTheWorkingFolder)
{
    const fs::path folder = TempPath("elsewhere-run");
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::create_symlink(fs::path(ZT_RUN_DIR) / "zetorvin", folder / "zetorvin");
    const DemoRun result = Drive("", "elsewhere", "", folder.string(), {"frame 120"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Hologram_Pattern.tga]: "
              "no Resources/ folder in the working folder " +
                  fs::canonical(folder).string() + "\n");
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(OneFileBroken, BadAssetsE2e, ::testing::ValuesIn(badAssets),
                         [](const ::testing::TestParamInfo<BadAsset>& info) { return info.param.name; });

} // namespace
