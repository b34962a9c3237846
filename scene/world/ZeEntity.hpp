#pragma once

#include "PointLight.hpp"
#include "ShadowLight.hpp"
#include "Transform.hpp"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zetorvin
{

class ZeMaterial;
class ZeModel;
class VirtualTextureZeponent;

// The scene's one kind of object: a coloured, placed thing with an optional model, one
// material per sub-mesh and up to three components. Move-only: render lists hold entities by
// value. A moved-from entity keeps its colour, transform and id and loses everything else.
class ZeEntity
{
public:
    // Every field at its default with the given id; the id counter is not touched.
    ZeEntity(uint32_t id, std::string name);
    // Takes the next id from the counter; material i goes under sub-mesh key i.
    ZeEntity(std::string name, std::shared_ptr<ZeModel> model,
             std::vector<std::shared_ptr<ZeMaterial>> materials);
    ZeEntity(ZeEntity&& other) noexcept;
    ZeEntity& operator=(ZeEntity&& other) noexcept;
    ZeEntity(const ZeEntity&) = delete;
    ZeEntity& operator=(const ZeEntity&) = delete;
    ~ZeEntity();

    // The process-wide id counter: read, then incremented; ids are never reused.
    static uint32_t NextId();
    // A new entity "RvtManager" owning a fresh virtual-texture component.
    static ZeEntity CreateRvtManager();
    // T * Rx * Ry * Rz * S, or the stored matrix when `useMatrix` is set.
    static glm::mat4 TransformMatrix(const Transform& transform);

    void SetModel(std::shared_ptr<ZeModel> newModel);
    // Keeps the first material stored under an index; a later one is dropped. An empty pointer
    // stores nothing, so the index stays free.
    void AddComponent(std::shared_ptr<ZeMaterial> material, uint32_t subMeshIndex);
    // Empty when the index holds no material.
    std::shared_ptr<ZeMaterial> GetComponent(uint32_t subMeshIndex) const;

    glm::vec4 color{1.0f};
    Transform transform;
    std::unique_ptr<PointLight> pointLight;
    std::unique_ptr<ShadowLight> shadowLight;
    std::unique_ptr<VirtualTextureZeponent> virtualTexture;
    uint32_t id = 0;
    std::string name;
    std::shared_ptr<ZeModel> model;
    std::unordered_map<uint32_t, std::shared_ptr<ZeMaterial>> materials;

private:
    void Release() noexcept;
};

// A render list: entities by id, iterated in the map's own order.
using RenderList = std::unordered_map<uint32_t, ZeEntity>;

} // namespace Zetorvin
