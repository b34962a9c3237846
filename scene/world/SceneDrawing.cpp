/*
 * Records the draws of the scene's entity lists into the caller's command buffer. An entity is
 * drawn in a fixed order: its material is bound, its push block is sent with that material's
 * layout, then its mesh is drawn. The functions that take materials from the entities carry the
 * last bound one along their loop, so that neighbours sharing a material bind it once.
 */
#include "SceneDrawing.hpp"

#include "ZeMaterial.hpp"
#include "ZeModel.hpp"
#include "ZeRenderer.hpp"

namespace Zetorvin
{

void DrawMesh(const std::shared_ptr<ZeModel>& model, VkCommandBuffer commandBuffer, uint32_t shapeIndex)
{
    if (!model)
    {
        vkCmdDraw(commandBuffer, 6, 1, 0, 0);
        return;
    }
    if (shapeIndex >= model->shapes.size())
        return; // a model without that shape has nothing to draw
    model->Bind(commandBuffer, static_cast<int32_t>(shapeIndex));
    model->Draw(commandBuffer, 1, static_cast<int32_t>(shapeIndex));
}

bool BindMaterialIfChanged(const std::shared_ptr<ZeMaterial>& wanted, std::shared_ptr<ZeMaterial>& lastBound,
                           const FrameInfo& frameInfo, VkCommandBuffer commandBuffer,
                           VkPipelineBindPoint bindPoint)
{
    // An absent material is never bound; the caller skips what it would have drawn.
    if (!wanted || wanted == lastBound)
        return false;
    // Holding a share keeps the material alive, so a later pointer comparison cannot match a new
    // object at a freed address.
    lastBound = wanted;
    lastBound->Bind(frameInfo, commandBuffer, bindPoint);
    return true;
}

void PushObjectConstants(const ZeEntity& entity, const std::shared_ptr<ZeMaterial>& bound,
                         VkCommandBuffer commandBuffer, const ColorOverride& colorOverride)
{
    if (!bound || !bound->hasPushConstants)
        return;
    // Local storage is enough because vkCmdPushConstants copies the bytes while recording. The
    // block may be 24, 36 or 176 bytes long, and is written from offset 0 in each case.
    PushStorage storage;
    const PushBlock block = SelectPushBlock(entity, colorOverride, storage);
    vkCmdPushConstants(commandBuffer, bound->pipelineLayout, bound->pushConstantStages, 0, block.size,
                       block.data);
}

void DrawListWithMaterial(const DrawContext& context)
{
    if (!context.material)
        return; // nothing to draw the list with
    context.material->Bind(context.frameInfo, context.commandBuffer, context.bindPoint);
    for (const auto& [id, entity] : context.list)
    {
        // Unlike DrawSortedPass, which draws six vertices for an entity without a model, this list
        // skips it.
        if (!entity.model)
            continue;
        PushObjectConstants(entity, context.material, context.commandBuffer);
        DrawMesh(entity.model, context.commandBuffer, 0);
    }
}

void DrawObject(ZeEntity& entity, std::shared_ptr<ZeMaterial> lastBound, const FrameInfo& frameInfo,
                VkCommandBuffer commandBuffer, VkPipelineBindPoint bindPoint)
{
    // Without a model the loop runs once, for the six vertices of DrawMesh; a model with no shapes
    // draws nothing.
    const size_t shapes = entity.model ? entity.model->shapes.size() : 1;
    for (uint32_t shape = 0; shape < shapes; ++shape)
    {
        const std::shared_ptr<ZeMaterial> material = entity.GetComponent(shape);
        if (!material)
            continue; // nothing to draw it with
        // `lastBound` is this function's own copy: shapes with materials A, A, B bind twice, and
        // the caller's pointer does not follow.
        BindMaterialIfChanged(material, lastBound, frameInfo, commandBuffer, bindPoint);
        PushObjectConstants(entity, lastBound, commandBuffer);
        DrawMesh(entity.model, commandBuffer, shape);
    }
}

void DrawInstancedList(const DrawContext& context)
{
    std::shared_ptr<ZeMaterial> lastBound;
    for (const auto& [id, entity] : context.list)
    {
        if (!entity.model || entity.model->shapes.empty())
            continue;
        const std::shared_ptr<ZeMaterial> material = entity.GetComponent(0);
        if (!material)
            continue;
        BindMaterialIfChanged(material, lastBound, context.frameInfo, context.commandBuffer,
                              context.bindPoint);
        // Keeps the entity's r, g and b and replaces only its alpha.
        const ColorOverride translucent{true, glm::vec4(glm::vec3(entity.color), 0.2f)};
        PushObjectConstants(entity, lastBound, context.commandBuffer, translucent);
        // DrawMesh draws a single instance, so the model is called directly here. All 20 instances
        // read the same push block, so what sets them apart has to come from elsewhere.
        entity.model->Bind(context.commandBuffer, 0);
        entity.model->Draw(context.commandBuffer, 20, 0);
    }
}

void DrawSortedPass(const DrawContext& context)
{
    // Main thread only; the storage is kept so that a steady frame does not allocate.
    static DistanceSortedList sorted;
    BuildDistanceSortedList(context, sorted);
    // Distance decides the order, not the material: entities with materials A, B, A bind three
    // times.
    std::shared_ptr<ZeMaterial> lastBound;
    // The list ascends by distance, so it is walked backwards: squared distances 1, 4, 9 are drawn
    // as 9, 4, 1, and nearer surfaces can blend over farther ones.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
    {
        // The ids were taken from this same list just above, so at() finds each of them as long as
        // the loop removes no entity.
        const ZeEntity& entity = context.list.at(it->second);
        const std::shared_ptr<ZeMaterial> material = entity.GetComponent(0);
        if (!material)
            continue;
        BindMaterialIfChanged(material, lastBound, context.frameInfo, context.commandBuffer,
                              context.bindPoint);
        PushObjectConstants(entity, lastBound, context.commandBuffer);
        DrawMesh(entity.model, context.commandBuffer, 0);
    }
}

} // namespace Zetorvin
