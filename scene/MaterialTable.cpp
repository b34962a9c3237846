/*
 * Defines the material rows as static data, with small helpers that keep each binding list
 * readable. A binding names a kind of resource and, where needed, a catalogue entry or an
 * attachment id; no GPU object is touched here, so the rows can exist before any device does. The
 * order of the rows is not the order of drawing: the final post-process row stands before the blur
 * rows whose result it reads.
 */
#include "MaterialTable.hpp"

#include "AssetCatalogue.hpp"
#include "PassIds.hpp"

#include <vulkan/vulkan.h>

namespace Zetorvin
{

namespace
{
using Resource = MaterialTable::Resource;
using Binding = MaterialTable::Binding;

// These kinds are fully named by the enumerator, so texture stays null and attachmentId stays 0.
// An entry's place in a row's list is its binding number: in the hologram row, scene is 0, the
// pattern texture 1, hologram 2 and the heightmap 3. Moving an entry therefore also means changing
// the shader.
const Binding scene{Resource::SceneUniforms};
const Binding shadow{Resource::ShadowUniforms};
const Binding bloom{Resource::BloomUniforms};
const Binding hologram{Resource::HologramUniforms};
const Binding pageTable{Resource::PageTable};

// Keeps the address of the entry, not a copy, so the argument must be an object that lives as long
// as the rows; a temporary would leave a dangling pointer.
Binding Texture(const TextureInfo& entry)
{
    return {Resource::Texture, &entry};
}

// The null fills the texture member so that the id lands in the third one. Several attachments are
// read twice, on the way down and again later: BloomEighthAttachment feeds both
// BlurDownSixteenthMaterial and BlurUpQuarterMaterial.
Binding Attachment(uint32_t attachmentId)
{
    return {Resource::Attachment, nullptr, attachmentId};
}

constexpr uint32_t opaque = 0, alphaBlended = 1, additive = 2;
constexpr uint32_t cullNone = VK_CULL_MODE_NONE, cullBack = VK_CULL_MODE_BACK_BIT;
// Stage bits are combined with OR, so vertex | fragment is 0x1 | 0x10 = 0x11. The shadow row names
// the vertex stage alone, as its empty fragment shader name leaves no other stage.
constexpr uint32_t vertex = VK_SHADER_STAGE_VERTEX_BIT, fragment = VK_SHADER_STAGE_FRAGMENT_BIT;
} // namespace

// name, pass, blend mode, material type, cull mode, push-constant stages, vertex and fragment
// shader, bindings. The post-process rows form the bloom chain: each blur reads the target of the
// pass before it, and the final post-process combines the main colour with the half-size result.
const std::vector<MaterialTable::Row> MaterialTable::rows = {
    {"VisibilityMaterial",
     VisibilityPass,
     opaque,
     7,
     cullNone,
     vertex | fragment,
     "Terrain",
     "Visibility",
     {scene, Texture(AssetCatalogue::heightmapH), pageTable}},
    {"ShadowMappingMaterial", ShadowPass, opaque, 1, cullBack, vertex, "ShadowMapping", "", {shadow}},
    {"UIMaterial",
     UIPass,
     alphaBlended,
     6,
     cullNone,
     vertex | fragment,
     "Screenspace",
     "Screenspace",
     {scene, Texture(AssetCatalogue::zetorvinLogo)}},
    {"PostProcessMaterial",
     PostProcessPass,
     opaque,
     5,
     cullBack,
     fragment,
     "PostProcess",
     "PostProcess",
     {Attachment(MainColorAttachment), Attachment(BloomHalfAttachment), bloom}},
    {"BlurDownHalfMaterial",
     BloomDownHalfPass,
     opaque,
     5,
     cullBack,
     fragment,
     "PostProcess",
     "DownsampleBlur",
     {Attachment(SecondColorAttachment), bloom}},
    {"BlurDownQuarterMaterial",
     BloomDownQuarterPass,
     opaque,
     5,
     cullBack,
     fragment,
     "PostProcess",
     "DownsampleBlur",
     {Attachment(BloomHalfAttachment), bloom}},
    {"BlurDownEighthMaterial",
     BloomDownEighthPass,
     opaque,
     5,
     cullBack,
     fragment,
     "PostProcess",
     "DownsampleBlur",
     {Attachment(BloomQuarterAttachment), bloom}},
    {"BlurDownSixteenthMaterial",
     BloomDownSixteenthPass,
     opaque,
     5,
     cullBack,
     fragment,
     "PostProcess",
     "DownsampleBlur",
     {Attachment(BloomEighthAttachment), bloom}},
    {"BlurUpEighthMaterial",
     BloomUpEighthPass,
     opaque,
     5,
     cullBack,
     fragment,
     "PostProcess",
     "UpsampleBlur",
     {Attachment(BloomSixteenthAttachment), bloom}},
    {"BlurUpQuarterMaterial",
     BloomUpQuarterPass,
     opaque,
     5,
     cullBack,
     fragment,
     "PostProcess",
     "UpsampleBlur",
     {Attachment(BloomEighthAttachment), bloom}},
    {"BlurUpHalfMaterial",
     BloomUpHalfPass,
     opaque,
     5,
     cullBack,
     fragment,
     "PostProcess",
     "UpsampleBlur",
     {Attachment(BloomQuarterAttachment), bloom}},
    {"VolumetricHologramMaterial",
     SortedPass,
     additive,
     0,
     cullNone,
     vertex | fragment,
     "VolumetricHologram",
     "VolumetricHologram",
     {scene, Texture(AssetCatalogue::hologramPattern), hologram, Texture(AssetCatalogue::heightmapH)}},
};

} // namespace Zetorvin
