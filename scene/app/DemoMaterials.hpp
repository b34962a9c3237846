#pragma once

#include "AssetCatalogue.hpp"
#include "PassIds.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Zetorvin
{

struct BindingInfo;

// The resources a demo material binds; each is described once per CreateMaterials.
enum class DemoBinding : uint8_t
{
    None,
    Scene,
    Shadow,
    Bloom,
    Hologram,
    PageTable,
    Heightmap,
    HologramPattern,
    Logo,
    MainColor,   // attachment 1
    SecondColor, // attachment 3
    BloomHalf,   // attachment 6
    BloomQuarter,
    BloomEighth,
    BloomSixteenth,
    // The particle systems' storage pair (both systems' buffers, compute stage), made with the
    // others; no material binds it.
    ParticleStorage,
    ParticleStoragePartner,
};

inline constexpr size_t kDemoBindingCount = static_cast<size_t>(DemoBinding::ParticleStoragePartner) + 1;

// The descriptions of one CreateMaterials, indexed by DemoBinding (None stays empty).
using DemoBindings = std::array<std::shared_ptr<BindingInfo>, kDemoBindingCount>;

// One row of the demo's material table: which pass, which fixed-function numbers, which shader
// files and which resources at bindings 0, 1, 2 and 3.
struct DemoMaterialRow
{
    std::string_view name;
    uint32_t passId;
    uint32_t blendMode;    // 0 opaque, 1 alpha, 2 additive
    uint32_t materialType; // see the pipeline expansion
    uint32_t cullMode;     // VkCullModeFlags
    uint32_t pushStages;   // VkShaderStageFlags
    std::string_view vertexShader;
    std::string_view fragmentShader; // empty: vertex stage only
    std::array<DemoBinding, 4> bindings;
};

namespace DemoMaterialTableRows
{
using enum DemoBinding;
// clang-format off
inline constexpr std::array<DemoMaterialRow, 12> rows = {{
    {"VisibilityMaterial",         VisibilityPass,         0, 7, 0, 17, "Terrain",            "Visibility",         {Scene, Heightmap, PageTable}},
    {"ShadowMappingMaterial",      ShadowPass,             0, 1, 2, 1,  "ShadowMapping",      "",                   {Shadow}},
    {"UIMaterial",                 UIPass,                 1, 6, 0, 17, "Screenspace",        "Screenspace",        {Scene, Logo}},
    {"PostProcessMaterial",        PostProcessPass,        0, 5, 2, 16, "PostProcess",        "PostProcess",        {MainColor, BloomHalf, Bloom}},
    {"BlurDownHalfMaterial",       BloomDownHalfPass,      0, 5, 2, 16, "PostProcess",        "DownsampleBlur",     {SecondColor, Bloom}},
    {"BlurDownQuarterMaterial",    BloomDownQuarterPass,   0, 5, 2, 16, "PostProcess",        "DownsampleBlur",     {BloomHalf, Bloom}},
    {"BlurDownEighthMaterial",     BloomDownEighthPass,    0, 5, 2, 16, "PostProcess",        "DownsampleBlur",     {BloomQuarter, Bloom}},
    {"BlurDownSixteenthMaterial",  BloomDownSixteenthPass, 0, 5, 2, 16, "PostProcess",        "DownsampleBlur",     {BloomEighth, Bloom}},
    {"BlurUpEighthMaterial",       BloomUpEighthPass,      0, 5, 2, 16, "PostProcess",        "UpsampleBlur",       {BloomSixteenth, Bloom}},
    {"BlurUpQuarterMaterial",      BloomUpQuarterPass,     0, 5, 2, 16, "PostProcess",        "UpsampleBlur",       {BloomEighth, Bloom}},
    {"BlurUpHalfMaterial",         BloomUpHalfPass,        0, 5, 2, 16, "PostProcess",        "UpsampleBlur",       {BloomQuarter, Bloom}},
    {"VolumetricHologramMaterial", SortedPass,             2, 0, 0, 17, "VolumetricHologram", "VolumetricHologram", {Scene, HologramPattern, Hologram, Heightmap}},
}};
// clang-format on
} // namespace DemoMaterialTableRows

// The catalogue texture a binding samples; none for the uniform sets and attachments.
inline const TextureInfo* DemoBindingTexture(DemoBinding binding)
{
    switch (binding)
    {
    case DemoBinding::Heightmap:
        return &AssetCatalogue::heightmapH;
    case DemoBinding::HologramPattern:
        return &AssetCatalogue::hologramPattern;
    case DemoBinding::Logo:
        return &AssetCatalogue::zetorvinLogo;
    default:
        return nullptr;
    }
}

// The twelve materials in the order they are built and registered.
inline constexpr const std::array<DemoMaterialRow, 12>& DemoMaterialTable = DemoMaterialTableRows::rows;

} // namespace Zetorvin
