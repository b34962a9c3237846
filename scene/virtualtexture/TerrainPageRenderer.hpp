#pragma once

#include "MaterialCreateInfo.hpp"
#include "RenderTargetInfo.hpp"
#include "VirtualPageTable.hpp"
#include "VirtualTextureZeponent.hpp"

#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

class ZeMaterial;
class ZeTexture;
struct BindingInfo;
struct FrameInfo;

// The description of the "TerrainRVT" atlas: kind 1 (storage image), linear filter, clamp to
// border, VK_FORMAT_R8G8B8A8_UNORM, a full mip chain with level views. The page layout is read
// from the page table's parameters, so a smaller atlas works when those say so.
RenderTargetInfo MakeTerrainRvtTargetInfo(uint32_t width = 16384, uint32_t height = 8192);

// The two barriers around the atlas's compute pass, on its level 0: shader reads of fragment
// shaders to compute writes (SHADER_READ_ONLY_OPTIMAL to GENERAL), and back.
void RecordAtlasWriteBarrier(VkCommandBuffer commandBuffer, VkImage atlas);
void RecordAtlasReadBarrier(VkCommandBuffer commandBuffer, VkImage atlas);

// The compute material that renders virtual-texture pages ("TerrainRVT" shader, material type 4,
// compute push constants). Bindings, in order: 0 the atlas's level-0 view as a storage image
// (GENERAL layout), 1 the height map and 2 the base colour as combined image samplers, compute
// stage (BaseScene::GetTextureBinding of "Heightmap_H.tga" and "Hologram_BC.tga" with
// VK_SHADER_STAGE_COMPUTE_BIT). The atlas must have been made with level views (generateMips).
MaterialCreateInfo MakeTerrainComputeMaterialInfo(const std::shared_ptr<ZeTexture>& atlas,
                                                  std::shared_ptr<BindingInfo> heightMap,
                                                  std::shared_ptr<BindingInfo> baseColour);

// Records the rendering of every pending page into its slot's square of the atlas's level 0:
// binds the compute material, then per page pushes its block and dispatches one thread per
// texel of the square (the squares of distinct slots never overlap). Records nothing
// for an empty list. The atlas's level 0 must be in the GENERAL layout while this runs (between
// the two barriers of the atlas's compute pass); the other levels are not refreshed, so shaders
// read the atlas at level 0 only.
void RecordPageRendering(VkCommandBuffer commandBuffer, ZeMaterial& computeMaterial,
                         const FrameInfo& frameInfo, const std::vector<PageRef>& pending,
                         const VirtualPageTable& table);

} // namespace Zetorvin
