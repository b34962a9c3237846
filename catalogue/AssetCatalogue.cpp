/*
 * Defines the constants of the asset catalogue and the resource paths. The tables come first:
 * textures, then named references bound to the texture table by position, then model, material and
 * shader names. The load lists come last and hold references into those tables, so a change to a
 * table entry shows through its name and its list alike. Nearly all of it is built during static
 * initialisation. The exception is the working directory, which is read on demand and then cached,
 * because that step can fail.
 */
#include "AssetCatalogue.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <vulkan/vulkan.h>

// Everything here lives in one translation unit, so the entries are built before the load lists
// that refer to them.

namespace Zetorvin
{

namespace
{
// Reads the current directory once and returns it by value, so WorkingDirectory() can keep it in
// its static. A failure leaves as a runtime_error with the engine's prefix and the system's own
// text. Exceptions that are not a system_error, such as bad_alloc, pass through unchanged.
std::string TakeWorkingDirectory()
{
    // Both calls in the return statement can throw. current_path() raises filesystem_error, which
    // derives from system_error, so the one handler covers a missing directory as well as a failed
    // conversion.
    try
    {
        // On Windows the path is wide; string() converts it to the code page and throws for a
        // character the code page lacks.
        return std::filesystem::current_path().string();
    }
    catch (const std::system_error& error)
    {
        // The new exception carries text only: the error code held by the system_error is not
        // passed on, so callers can report the failure but not branch on its cause.
        throw std::runtime_error(std::string("ZETORVIN ERROR::Failed to read the working directory! ") +
                                 error.what());
    }
}
} // namespace

// The result is a snapshot. If the process changes directory after the first successful call, this
// still returns the old path, while relative file opens follow the new one. The language makes the
// static's initialisation safe for several threads: one runs it and the others wait.
const std::string& ResourcePaths::WorkingDirectory()
{
    // A failed first call leaves nothing behind: the next call tries again.
    static const std::string directory = TakeWorkingDirectory();
    // The reference is to the static itself, so it stays valid until static destruction at process
    // exit and costs no copy per call.
    return directory;
}

// The folders are relative, so opening a file through them depends on the directory the process
// runs in. Initialisation order between source files is not fixed: a static initialiser elsewhere
// must not read these strings, as it could run before they are constructed.
const std::string ResourcePaths::modelsFolder = "Resources/Models/";
const std::string ResourcePaths::shaderFolder = "Resources/Shaders/Compiled/";
// Joined by plain concatenation, so the trailing slash is required: with "Heightmap_H.tga" it
// gives "Resources/Textures/Heightmap_H.tga". Without the slash the result would be
// "Resources/TexturesHeightmap_H.tga".
const std::string ResourcePaths::texturesFolder = "Resources/Textures/";
const std::string ResourcePaths::fontsFolder = "Resources/Fonts/";
const std::string ResourcePaths::levelDataFolder = "Resources/LevelData/";
// The suffixes bring their own leading dot, so shader names are stored without one: "Terrain"
// between shaderFolder and this suffix gives "Resources/Shaders/Compiled/Terrain.vert.spv".
const std::string ResourcePaths::vertexSuffix = ".vert.spv";
const std::string ResourcePaths::fragmentSuffix = ".frag.spv";
const std::string ResourcePaths::computeSuffix = ".comp.spv";

// name, kind, filter, address mode, format (0: the kind's default), generateMips
const std::array<TextureInfo, 37> AssetCatalogue::textures = {
    TextureInfo{"Checker_BC.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"WoodenFloor.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"White.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Black.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Marble.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Test_Blur.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Water_Indirect.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Hologram_Pattern.tga", 4, VK_FILTER_NEAREST, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"TigerStripes_BC.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Noise_D.tga", 4, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Heightmap_H.tga", 4, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, 0, 0},
    TextureInfo{"SplatMap_D.tga", 4, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Grass_BC.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, VK_FORMAT_R8G8B8A8_SRGB,
                1},
    TextureInfo{"Dirt_BC.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, VK_FORMAT_R8G8B8A8_SRGB,
                1},
    TextureInfo{"Cobblestone_BC.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT,
                VK_FORMAT_R8G8B8A8_SRGB, 1},
    TextureInfo{"Leaves_BC.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Bark_BC.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Gold_BC.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Gray.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Hologram_BC.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"TestAlpha_BC.tga", 0, VK_FILTER_NEAREST, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Wooden_N.tga", 3, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Stone_N.tga", 3, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Metal_N.tga", 3, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Default_N.tga", 3, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Bark_N.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Grass_N.tga", 3, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Dirt_N.tga", 3, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Cobblestone_N.tga", 3, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"SkyBox", 5, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, 0, 0},
    TextureInfo{"Yokohama", 5, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, 0, 0},
    TextureInfo{"ZetorvinLogo.tga", 0, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_REPEAT, 0, 0},
    TextureInfo{"Main", 7, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, VK_FORMAT_R8G8B8A8_SRGB,
                0},
    TextureInfo{"Shadow", 2, VK_FILTER_NEAREST, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, VK_FORMAT_D16_UNORM,
                0},
    TextureInfo{"DepthBuffer", 2, VK_FILTER_NEAREST, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER,
                VK_FORMAT_D32_SFLOAT, 0},
    TextureInfo{"PostProcess", 8, VK_FILTER_NEAREST, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER,
                VK_FORMAT_R8G8B8A8_SRGB, 0},
    TextureInfo{"Visibility", 7, VK_FILTER_NEAREST, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER,
                VK_FORMAT_R8G8B8A8_UNORM, 0},
};

// Each name is tied to its entry by index alone, and the compiler does not check that the two
// match. Inserting a texture at position 5 would make testBlur refer to the newcomer and shift
// every later name by one. Appending keeps the existing indices valid, but the size 37 must then
// grow in both the declaration and the definition. An index past the end is undefined behaviour,
// since operator[] does no check.
const TextureInfo& AssetCatalogue::checkerBc = AssetCatalogue::textures[0];
const TextureInfo& AssetCatalogue::woodenFloor = AssetCatalogue::textures[1];
const TextureInfo& AssetCatalogue::white = AssetCatalogue::textures[2];
const TextureInfo& AssetCatalogue::black = AssetCatalogue::textures[3];
const TextureInfo& AssetCatalogue::marble = AssetCatalogue::textures[4];
const TextureInfo& AssetCatalogue::testBlur = AssetCatalogue::textures[5];
const TextureInfo& AssetCatalogue::waterIndirect = AssetCatalogue::textures[6];
const TextureInfo& AssetCatalogue::hologramPattern = AssetCatalogue::textures[7];
const TextureInfo& AssetCatalogue::tigerStripesBc = AssetCatalogue::textures[8];
const TextureInfo& AssetCatalogue::noiseD = AssetCatalogue::textures[9];
// Unlike most file textures this one clamps to the border, so coordinates outside 0 to 1 give the
// border colour instead of wrapping round to the opposite edge.
const TextureInfo& AssetCatalogue::heightmapH = AssetCatalogue::textures[10];
const TextureInfo& AssetCatalogue::splatMapD = AssetCatalogue::textures[11];
// This entry and the next two are the only ones that set generateMips, and the only file textures
// that name a format instead of leaving 0 for the kind's default. A full chain halves the larger
// side down to 1, so a 1920 x 1080 image has 11 levels.
const TextureInfo& AssetCatalogue::grassBc = AssetCatalogue::textures[12];
const TextureInfo& AssetCatalogue::dirtBc = AssetCatalogue::textures[13];
const TextureInfo& AssetCatalogue::cobblestoneBc = AssetCatalogue::textures[14];
const TextureInfo& AssetCatalogue::leavesBc = AssetCatalogue::textures[15];
const TextureInfo& AssetCatalogue::barkBc = AssetCatalogue::textures[16];
const TextureInfo& AssetCatalogue::goldBc = AssetCatalogue::textures[17];
const TextureInfo& AssetCatalogue::gray = AssetCatalogue::textures[18];
const TextureInfo& AssetCatalogue::hologramBc = AssetCatalogue::textures[19];
// Nearest filtering returns single texel values, so alpha is not blended between neighbouring
// texels as it would be with the linear filter.
const TextureInfo& AssetCatalogue::testAlphaBc = AssetCatalogue::textures[20];
const TextureInfo& AssetCatalogue::woodenN = AssetCatalogue::textures[21];
const TextureInfo& AssetCatalogue::stoneN = AssetCatalogue::textures[22];
const TextureInfo& AssetCatalogue::metalN = AssetCatalogue::textures[23];
const TextureInfo& AssetCatalogue::defaultN = AssetCatalogue::textures[24];
const TextureInfo& AssetCatalogue::barkN = AssetCatalogue::textures[25];
const TextureInfo& AssetCatalogue::grassN = AssetCatalogue::textures[26];
const TextureInfo& AssetCatalogue::dirtN = AssetCatalogue::textures[27];
const TextureInfo& AssetCatalogue::cobblestoneN = AssetCatalogue::textures[28];
// The name has no extension because it is a stem, not a file: joining it to texturesFolder alone
// does not give a path that can be opened. The same holds for yokohama.
const TextureInfo& AssetCatalogue::skyBox = AssetCatalogue::textures[29];
const TextureInfo& AssetCatalogue::yokohama = AssetCatalogue::textures[30];
const TextureInfo& AssetCatalogue::zetorvinLogo = AssetCatalogue::textures[31];
// The sRGB format makes the device encode colour on write and decode it on sampling. The targets
// from here on state their format explicitly.
const TextureInfo& AssetCatalogue::mainTarget = AssetCatalogue::textures[32];
// D16 stores depth in 65535 steps between 0 and 1 at two bytes per texel; depthBufferTarget has
// the same kind but uses a four-byte float.
const TextureInfo& AssetCatalogue::shadowTarget = AssetCatalogue::textures[33];
const TextureInfo& AssetCatalogue::depthBufferTarget = AssetCatalogue::textures[34];
const TextureInfo& AssetCatalogue::postProcessTarget = AssetCatalogue::textures[35];
// UNORM applies no sRGB curve, so written values come back as they were, to 8-bit precision. In an
// sRGB target 0.5 would be stored as about 188 instead of about 128.
const TextureInfo& AssetCatalogue::visibilityTarget = AssetCatalogue::textures[36];

// Models have no named references; the load lists pick them by number, so reordering this table
// silently changes what is loaded.
const std::array<std::string, 20> AssetCatalogue::models = {
    "beveled_cube.obj",
    "sphere.obj",
    "smooth_vase.obj",
    "floor.obj",
    "arrow.obj",
    "chair.obj",
    "tub.obj",
    "plane.obj",
    "laboratory.obj",
    "plane_64k.obj",
    "tree_renderlife.obj",
    "multi_mat_test.obj",
    "cube.obj",
    "rock.obj",
    "grass_blades.obj",
    "pyrefly.obj",
    "showcase_alpha_onequad.obj",
    "hologram_skeleton.obj",
    "volumetric_hologram_demo.obj",
    "hologram_torus.obj",
};

// Only the name differs between entries. The count is fixed at 36: an extra entry fails to
// compile, but a removed one leaves a default entry with an empty name at the end unless the size
// is lowered too.
const std::array<MaterialInfo, 36> AssetCatalogue::materials = {
    MaterialInfo{"WoodFloorMaterial", 0, "", ""},
    MaterialInfo{"StoneMaterial", 0, "", ""},
    MaterialInfo{"MetalMaterial", 0, "", ""},
    MaterialInfo{"PlainMaterial", 0, "", ""},
    MaterialInfo{"LeavesMaterial", 0, "", ""},
    MaterialInfo{"BarkMaterial", 0, "", ""},
    MaterialInfo{"GrassBladeMaterial", 0, "", ""},
    MaterialInfo{"WoodUnlitMaterial", 0, "", ""},
    MaterialInfo{"AdditiveUnlitMaterial", 0, "", ""},
    MaterialInfo{"OpaqueUnlitMaterial", 0, "", ""},
    MaterialInfo{"ExperimentalMaterial", 0, "", ""},
    MaterialInfo{"SkyBoxMaterial", 0, "", ""},
    MaterialInfo{"ShadowMappingMaterial", 0, "", ""},
    MaterialInfo{"ParticlesMaterial", 0, "", ""},
    MaterialInfo{"ParticlesComputeMaterial", 0, "", ""},
    MaterialInfo{"LightBillboardMaterial", 0, "", ""},
    MaterialInfo{"QuadTestMaterial", 0, "", ""},
    MaterialInfo{"RegularHologramMaterial", 0, "", ""},
    MaterialInfo{"VolumetricHologramMaterial", 0, "", ""},
    MaterialInfo{"VolumetricHologramAltMaterial", 0, "", ""},
    MaterialInfo{"WaterMaterial", 0, "", ""},
    MaterialInfo{"FurMaterial", 0, "", ""},
    MaterialInfo{"TerrainMaterial", 0, "", ""},
    MaterialInfo{"VisibilityMaterial", 0, "", ""},
    MaterialInfo{"TerrainComputeMaterial", 0, "", ""},
    MaterialInfo{"CloudMaterial", 0, "", ""},
    MaterialInfo{"TestAlphaMaterial", 0, "", ""},
    MaterialInfo{"UIMaterial", 0, "", ""},
    MaterialInfo{"PostProcessMaterial", 0, "", ""},
    MaterialInfo{"BlurDownHalfMaterial", 0, "", ""},
    MaterialInfo{"BlurDownQuarterMaterial", 0, "", ""},
    MaterialInfo{"BlurDownEighthMaterial", 0, "", ""},
    MaterialInfo{"BlurDownSixteenthMaterial", 0, "", ""},
    MaterialInfo{"BlurUpEighthMaterial", 0, "", ""},
    MaterialInfo{"BlurUpQuarterMaterial", 0, "", ""},
    MaterialInfo{"BlurUpHalfMaterial", 0, "", ""},
};

// Stems only: folder and stage suffix are added when a path is formed. The rows are just layout;
// the array is one flat list of 20.
const std::array<std::string, 20> AssetCatalogue::shaders = {
    "DownsampleBlur",     "UpsampleBlur", "PostProcess",  "ShadowMapping", "SkyBox",
    "PointLight",         "SimpleUnlit",  "SimpleShader", "Particle",      "RegularHologram",
    "VolumetricHologram", "Water",        "Screenspace",  "Fullscreen",    "Fur",
    "Experimental",       "Terrain",      "Visibility",   "TerrainRVT",    "Volume",
};

// The list stores reference wrappers, so its elements are the catalogue entries themselves. It has
// to stay below the named references it is built from, because statics in one source file are
// initialised from top to bottom.
const TextureLoadList AssetCatalogue::appTextureLoadList = {hologramPattern, zetorvinLogo, heightmapH,
                                                            hologramBc};
// Index 18 is "volumetric_hologram_demo.obj". The braces make a list of one element, not a list of
// a given size.
const ModelLoadList AssetCatalogue::appModelLoadList = {models[18]};
const TextureLoadList AssetCatalogue::sceneTextureLoadList = {woodenFloor, white, black, yokohama, defaultN};
const ModelLoadList AssetCatalogue::sceneModelLoadList = {models[0], models[3]};

} // namespace Zetorvin
