#pragma once

#include "ZeEntity.hpp"

#include <vulkan/vulkan.h>

#include <memory>

namespace Zetorvin
{

struct FrameInfo;
class ZeMaterial;

// One list draw: where to record, which entities and, for DrawListWithMaterial, the one
// material. The frame info and the list are borrowed for the duration of the draw.
struct DrawContext
{
    const FrameInfo& frameInfo;
    VkCommandBuffer commandBuffer = VK_NULL_HANDLE;
    VkPipelineBindPoint bindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    RenderList& list;
    std::shared_ptr<ZeMaterial> material;
};

} // namespace Zetorvin
