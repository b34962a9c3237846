#pragma once

#include "ImageBarrier.hpp"
#include "TextureRules.hpp"
#include "ZeBuffer.hpp"
#include "ZeDevice.hpp"
#include "ZeTexture.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ZetorvinTest
{

// Moves a subresource between the layouts the texture tests use (shader reads and transfers),
// waiting for everything of `srcStage` before.
inline void Barrier(VkCommandBuffer commands, VkImage image, const VkImageSubresourceRange& range,
                    VkImageLayout from, VkImageLayout to, VkPipelineStageFlags srcStage)
{
    auto access = [](VkImageLayout layout) -> VkAccessFlags
    {
        switch (layout)
        {
        case VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL:
            return VK_ACCESS_SHADER_READ_BIT;
        case VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL:
            return VK_ACCESS_TRANSFER_READ_BIT;
        case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL:
            return VK_ACCESS_TRANSFER_WRITE_BIT;
        default:
            return 0;
        }
    };
    const bool toShader = to == VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    // Only writes need making visible; the stage dependency orders earlier reads.
    const VkImageMemoryBarrier barrier = Zetorvin::ImageBarrier(
        image, range, from, to,
        from == VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL ? VK_ACCESS_TRANSFER_WRITE_BIT : 0, access(to));
    vkCmdPipelineBarrier(commands, srcStage,
                         toShader ? VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT : VK_PIPELINE_STAGE_TRANSFER_BIT, 0,
                         0, nullptr, 0, nullptr, 1, &barrier);
}

// Copies a rectangle of one level and layer of a texture (in `layout`) into a host buffer and
// returns its bytes, rows tightly packed; the image goes back to that layout.
inline std::vector<uint8_t> ReadBackRegion(Zetorvin::ZeDevice& device, const Zetorvin::ZeTexture& texture,
                                           uint32_t level, uint32_t layer, VkImageAspectFlags aspect,
                                           uint32_t bytesPerTexel, VkOffset2D offset, VkExtent2D extent,
                                           VkImageLayout layout)
{
    const uint32_t size = extent.width * extent.height * bytesPerTexel;
    Zetorvin::ZeBuffer host(device, size, 1, VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                            VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
    host.Map();

    VkCommandBuffer commands = device.BeginSingleTimeCommands();
    // The copy reads one aspect; the layout moves for every aspect of the image at once.
    const Zetorvin::TextureInfo& info = texture.details.info;
    const VkFormat format = Zetorvin::ResolveFormat(
        info, Zetorvin::UsageForKind(info.kind).value_or(Zetorvin::TextureKindUsage{}));
    const VkImageSubresourceRange range{Zetorvin::FormatAspects(format), level, 1, layer, 1};
    Barrier(commands, texture.handles.image, range, layout, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
            VK_PIPELINE_STAGE_FRAGMENT_SHADER_BIT);
    VkBufferImageCopy region{};
    region.imageSubresource = {aspect, level, layer, 1};
    region.imageOffset = {offset.x, offset.y, 0};
    region.imageExtent = {extent.width, extent.height, 1};
    vkCmdCopyImageToBuffer(commands, texture.handles.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, host.buffer,
                           1, &region);
    Barrier(commands, texture.handles.image, range, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, layout,
            VK_PIPELINE_STAGE_TRANSFER_BIT);
    device.EndSingleTimeCommands(commands, Zetorvin::GraphicsQueueKind);

    std::vector<uint8_t> bytes(size);
    std::memcpy(bytes.data(), host.mapped, size);
    return bytes;
}

// Copies one whole level and layer of a texture (in `layout`, SHADER_READ_ONLY_OPTIMAL unless
// given) into a host buffer and returns its bytes; the image goes back to that layout.
inline std::vector<uint8_t> ReadBack(Zetorvin::ZeDevice& device, const Zetorvin::ZeTexture& texture,
                                     uint32_t level, uint32_t layer, VkImageAspectFlags aspect,
                                     uint32_t bytesPerTexel,
                                     VkImageLayout layout = VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL)
{
    const VkExtent2D extent{std::max(1u, texture.details.width >> level),
                            std::max(1u, texture.details.height >> level)};
    return ReadBackRegion(device, texture, level, layer, aspect, bytesPerTexel, {0, 0}, extent, layout);
}

} // namespace ZetorvinTest
