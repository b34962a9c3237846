#pragma once

#include "DrawContext.hpp"
#include "ObjectPushConstants.hpp"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Zetorvin
{

struct FrameInfo;
class ZeMaterial;
class ZeModel;

// (squared camera distance, entity id), ascending by distance; among equal distances by
// descending id, so that a walk from the back draws them in ascending id order.
using DistanceSortedList = std::vector<std::pair<float, uint32_t>>;

// The bytes one entity pushes: its virtual-texture block, its point-light block or its object
// block, in this order of preference. `data` points into the entity or into the storage.
struct PushBlock
{
    const void* data = nullptr;
    uint32_t size = 0;
};

// Where the blocks made for one push live until it is recorded.
struct PushStorage
{
    ObjectPushConstants object;
    PointLightPushConstants light;
};

// Every entity of the list that has a model, shape 0 only, with the context's material (bound
// once, also for an empty list). Without a material nothing is bound or drawn.
void DrawListWithMaterial(const DrawContext& context);
// Every shape of one entity with its own material; a shape without a material is skipped.
void DrawObject(ZeEntity& entity, std::shared_ptr<ZeMaterial> lastBound, const FrameInfo& frameInfo,
                VkCommandBuffer commandBuffer, VkPipelineBindPoint bindPoint);
// Every entity of the list that has a model, 20 instances of shape 0, colour alpha 0.2.
void DrawInstancedList(const DrawContext& context);
// Every entity of the list, farthest from the camera first.
void DrawSortedPass(const DrawContext& context);
// Binds and draws one shape once; without a model six vertices that the vertex shader places.
void DrawMesh(const std::shared_ptr<ZeModel>& model, VkCommandBuffer commandBuffer, uint32_t shapeIndex);
// Binds `wanted` unless it is the very object bound last; returns whether it bound. An empty
// `wanted` binds nothing and leaves `lastBound` as it was.
bool BindMaterialIfChanged(const std::shared_ptr<ZeMaterial>& wanted, std::shared_ptr<ZeMaterial>& lastBound,
                           const FrameInfo& frameInfo, VkCommandBuffer commandBuffer,
                           VkPipelineBindPoint bindPoint);
// Pushes the entity's block with the bound material's layout and stages; nothing when the
// material has no push constants.
void PushObjectConstants(const ZeEntity& entity, const std::shared_ptr<ZeMaterial>& bound,
                         VkCommandBuffer commandBuffer, const ColorOverride& colorOverride = {});

// Pure parts of the above.
ObjectPushConstants ComputeObjectMatrices(const ZeEntity& entity, const ColorOverride& colorOverride = {});
PushBlock SelectPushBlock(const ZeEntity& entity, const ColorOverride& colorOverride, PushStorage& storage);
DistanceSortedList BuildDistanceSortedList(const DrawContext& context);
// The same into a list whose storage is reused.
void BuildDistanceSortedList(const DrawContext& context, DistanceSortedList& sorted);

} // namespace Zetorvin
