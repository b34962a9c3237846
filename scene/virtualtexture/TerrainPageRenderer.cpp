/*
 * Describes the texture atlas and its compute material, and records the commands that fill atlas
 * pages. A caller records the write barrier, then the page dispatches, then the read barrier,
 * because the dispatches write level 0 in one layout and fragment shaders sample it in another.
 * Page list and page table arrive as arguments, and nothing is kept here between calls.
 */
#include "TerrainPageRenderer.hpp"

#include "ImageBarrier.hpp"
#include "TerrainPageLayout.hpp"
#include "ZeMaterial.hpp"
#include "ZeRenderer.hpp"
#include "ZeTexture.hpp"

#include <utility>

namespace Zetorvin
{

namespace
{
constexpr uint32_t kTerrainPageGroupSize = 8; // local size of the page shader in x and y

// Rounds up so that a partial group still covers the last texels: 1024 texels give (1024 + 7) / 8
// = 128 groups, and 1025 would give 129. A negative count would become a huge one in the cast.
uint32_t Groups(int32_t texels)
{
    return (static_cast<uint32_t>(texels) + kTerrainPageGroupSize - 1) / kTerrainPageGroupSize;
}
// Level 0 between fragment-shader reads (SHADER_READ_ONLY_OPTIMAL) and compute-shader writes
// (GENERAL), in either direction.
void RecordAtlasBarrier(VkCommandBuffer commandBuffer, VkImage atlas, bool toRead)
{
    // One mip level and one layer, so the other levels keep the layouts they have.
    const VkImageSubresourceRange level0{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    VkImageMemoryBarrier barrier =
        ImageBarrier(atlas, level0, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, VK_IMAGE_LAYOUT_GENERAL,
                     VK_ACCESS_SHADER_READ_BIT, VK_ACCESS_SHADER_WRITE_BIT);
    VkPipelineStageFlags from = VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT;
    VkPipelineStageFlags to = VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT;
    // Layouts, access masks and stages must swap together; otherwise the barrier would name a
    // layout the image is not in, or wait on the wrong stage.
    if (toRead)
    {
        std::swap(barrier.oldLayout, barrier.newLayout);
        std::swap(barrier.srcAccessMask, barrier.dstAccessMask);
        std::swap(from, to);
    }
    vkCmdPipelineBarrier(commandBuffer, from, to, 0, 0, nullptr, 0, nullptr, 1, &barrier);
}
} // namespace

RenderTargetInfo MakeTerrainRvtTargetInfo(uint32_t width, uint32_t height)
{
    RenderTargetInfo description;
    description.width = width;
    description.height = height;
    description.channels = 4;
    description.info = TextureInfo{"TerrainRVT",
                                   1,
                                   VK_FILTER_LINEAR,
                                   VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER,
                                   VK_FORMAT_R8G8B8A8_UNORM,
                                   1};
    return description;
}

void RecordAtlasWriteBarrier(VkCommandBuffer commandBuffer, VkImage atlas)
{
    RecordAtlasBarrier(commandBuffer, atlas, false);
}

void RecordAtlasReadBarrier(VkCommandBuffer commandBuffer, VkImage atlas)
{
    RecordAtlasBarrier(commandBuffer, atlas, true);
}

MaterialCreateInfo MakeTerrainComputeMaterialInfo(const std::shared_ptr<ZeTexture>& atlas,
                                                  std::shared_ptr<BindingInfo> heightMap,
                                                  std::shared_ptr<BindingInfo> baseColour)
{
    MaterialCreateInfo info(VK_NULL_HANDLE, 0, 4, VK_SHADER_STAGE_COMPUTE_BIT, 0);
    info.shaders.push_back({VK_SHADER_STAGE_COMPUTE_BIT, "TerrainRVT"});
    // The order of these pushes decides the binding numbers, so it must match the shader's
    // declarations.
    info.bindings.push_back(MakeTextureBindingInfo({atlas}, VK_SHADER_STAGE_COMPUTE_BIT, true, true));
    info.bindings.push_back(std::move(heightMap));
    info.bindings.push_back(std::move(baseColour));
    return info;
}

void RecordPageRendering(VkCommandBuffer commandBuffer, ZeMaterial& computeMaterial,
                         const FrameInfo& frameInfo, const std::vector<PageRef>& pending,
                         const VirtualPageTable& table)
{
    if (pending.empty())
        return;
    // Every block first, so that a page outside the texture fails before anything is recorded.
    std::vector<TerrainPagePush> pushes;
    pushes.reserve(pending.size());
    for (const PageRef& ref : pending)
        pushes.push_back(MakeTerrainPagePush(ref, table));

    // One bind serves the whole list, since the pages differ only in their push block.
    computeMaterial.Bind(frameInfo, commandBuffer, VK_PIPELINE_BIND_POINT_COMPUTE);
    // The pages' squares are disjoint, so the dispatches need no barrier between them.
    for (const TerrainPagePush& push : pushes)
    {
        // Pushed values stay in force until overwritten, so each block goes in just before its own
        // dispatch.
        vkCmdPushConstants(commandBuffer, computeMaterial.pipelineLayout, computeMaterial.pushConstantStages,
                           0, sizeof(push), &push);
        vkCmdDispatch(commandBuffer, Groups(push.squareSize[0]), Groups(push.squareSize[1]), 1);
    }
}

} // namespace Zetorvin
