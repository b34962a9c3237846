// The decisions of scene drawing that need no GPU: push blocks, object matrices, sorted order.
#include "SceneDrawing.hpp"

#include "VirtualTextureZeponent.hpp"
#include "ZeCamera.hpp"
#include "ZeModel.hpp"
#include "ZeRenderer.hpp"

#include <algorithm>
#include <cmath>

namespace Zetorvin
{

// SelectPushBlock hands out the component's array with this constant as its size, so a change to
// either alone must stop the build.
static_assert(sizeof(VirtualTextureZeponent::pushConstants) == VirtualTexturePushSize);

ObjectPushConstants ComputeObjectMatrices(const ZeEntity& entity, const ColorOverride& colorOverride)
{
    const Transform& transform = entity.transform;
    ObjectPushConstants block;
    block.modelMatrix = ZeEntity::TransformMatrix(transform);

    // Built from the angles alone (Y, X, Z order), whatever the stored matrix says.
    const float cx = std::cos(transform.rotation.x), sx = std::sin(transform.rotation.x);
    const float cy = std::cos(transform.rotation.y), sy = std::sin(transform.rotation.y);
    const float cz = std::cos(transform.rotation.z), sz = std::sin(transform.rotation.z);
    const glm::vec3 s = transform.scale;
    // Rotation with each column divided by its axis's scale, which is the inverse transpose of
    // rotation times scale and keeps normals perpendicular under uneven scaling. With zero angles
    // and scale (2, 1, 1) the first column is (0.5, 0, 0). No scale component may be zero.
    glm::mat4 normal(0.0f);
    normal[0] =
        glm::vec4((cy * cz + sy * sx * sz) / s.x, (sz * cx) / s.x, (-sy * cz + cy * sx * sz) / s.x, 0.0f);
    normal[1] =
        glm::vec4((-cy * sz + sy * sx * cz) / s.y, (cz * cx) / s.y, (sz * sy + cy * sx * cz) / s.y, 0.0f);
    normal[2] = glm::vec4((sy * cx) / s.z, (-sx) / s.z, (cy * cx) / s.z, 0.0f);
    normal[3] = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    block.normalMatrix = normal;

    block.color = colorOverride.enabled ? colorOverride.color : entity.color;

    // The bounds are those of shape 0, whichever shape is being drawn. Their w is 0 here, but -1
    // and 1 in the fallback below, where one value fills all four components.
    if (entity.model && !entity.model->shapes.empty())
    {
        const ZeModel::ZeShape& first = *entity.model->shapes.front();
        block.boundsMin = glm::vec4(first.min, 0.0f);
        block.boundsMax = glm::vec4(first.max, 0.0f);
    }
    else
    {
        block.boundsMin = glm::vec4(-1.0f);
        block.boundsMax = glm::vec4(1.0f);
    }
    return block;
}

// The colour override reaches only the object block; virtual-texture and light entities ignore it.
// The result points into `entity` or `storage`, so both must outlive its use.
PushBlock SelectPushBlock(const ZeEntity& entity, const ColorOverride& colorOverride, PushStorage& storage)
{
    if (entity.virtualTexture)
        return {entity.virtualTexture->pushConstants.data(), VirtualTexturePushSize};
    if (entity.pointLight)
    {
        storage.light = {glm::vec4(entity.transform.translation, 1.0f),
                         glm::vec4(glm::vec3(entity.color), entity.pointLight->intensity),
                         entity.transform.scale.x};
        return {&storage.light, static_cast<uint32_t>(sizeof(PointLightPushConstants))};
    }
    storage.object = ComputeObjectMatrices(entity, colorOverride);
    return {&storage.object, static_cast<uint32_t>(sizeof(ObjectPushConstants))};
}

void BuildDistanceSortedList(const DrawContext& context, DistanceSortedList& sorted)
{
    sorted.clear();
    // The last column of the inverse view is the camera's position; without a camera, distances
    // are taken from the origin.
    const glm::vec3 camera =
        context.frameInfo.camera ? glm::vec3(context.frameInfo.camera->inverseView[3]) : glm::vec3(0.0f);
    for (const auto& [id, entity] : context.list)
    {
        const glm::vec3 d = camera - entity.transform.translation;
        sorted.emplace_back(d.x * d.x + d.y * d.y + d.z * d.z, id);
    }
    // The tie-break makes the order independent of the list's own. Pairs (4, 2), (9, 5), (4, 7)
    // sort to (4, 7), (4, 2), (9, 5), so a walk from the back visits ids 5, 2, 7.
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b)
              { return a.first < b.first || (a.first == b.first && a.second > b.second); });
}

DistanceSortedList BuildDistanceSortedList(const DrawContext& context)
{
    DistanceSortedList sorted;
    // The overload called next clears the list, which leaves this capacity in place.
    sorted.reserve(context.list.size());
    BuildDistanceSortedList(context, sorted);
    return sorted;
}

} // namespace Zetorvin
