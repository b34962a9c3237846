/*
 * Builds, moves and tears down scene entities and turns their placement into a matrix.
 * Construction draws an id from one process-wide counter, then routes the model and materials
 * through the same setters that callers use. Move construction and move assignment both leave the
 * source without resources, and assignment first releases what the target held. The component
 * types are complete here, which destroying the owning pointers requires.
 */
#include "ZeEntity.hpp"

#include "VirtualTextureZeponent.hpp"
#include "ZeMaterial.hpp"
#include "ZeModel.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <atomic>

namespace Zetorvin
{

namespace
{
std::atomic<uint32_t> entityIdCounter{0};
} // namespace

uint32_t ZeEntity::NextId()
{
    // Returns the value before the increment, so the first id is 0; the atomic step keeps ids
    // distinct across threads.
    return entityIdCounter.fetch_add(1);
}

ZeEntity::ZeEntity(uint32_t id, std::string name) : id(id), name(std::move(name)) {}

ZeEntity::ZeEntity(std::string name, std::shared_ptr<ZeModel> model,
                   std::vector<std::shared_ptr<ZeMaterial>> materialList)
    : ZeEntity(NextId(), std::move(name))
{
    SetModel(std::move(model));
    // The key is the list position, so an empty entry leaves a gap: {a, empty, b} fills keys 0 and
    // 2.
    for (uint32_t i = 0; i < materialList.size(); ++i)
        AddComponent(std::move(materialList[i]), i);
}

ZeEntity::ZeEntity(ZeEntity&& other) noexcept
    : color(other.color), transform(other.transform), pointLight(std::move(other.pointLight)),
      shadowLight(std::move(other.shadowLight)), virtualTexture(std::move(other.virtualTexture)),
      id(other.id), name(std::move(other.name)), model(std::move(other.model)),
      materials(std::move(other.materials))
{
    // The standard leaves a moved-from string or map valid but unspecified, so both are emptied
    // explicitly.
    other.name.clear();
    other.materials.clear();
}

ZeEntity& ZeEntity::operator=(ZeEntity&& other) noexcept
{
    // Without this check a self-move would release the entity's own contents before moving them.
    if (this != &other)
    {
        // Dropping everything first keeps the teardown order; the assignments below run in a
        // different one.
        Release();
        color = other.color;
        transform = other.transform;
        pointLight = std::move(other.pointLight);
        shadowLight = std::move(other.shadowLight);
        virtualTexture = std::move(other.virtualTexture);
        id = other.id;
        name = std::move(other.name);
        model = std::move(other.model);
        materials = std::move(other.materials);
        other.name.clear();
        other.materials.clear();
    }
    return *this;
}

// Members go in reverse declaration order: materials, model, name, then the virtual-texture,
// shadow-light and point-light components.
ZeEntity::~ZeEntity() = default;

// The same order as the destructor, for move assignment.
void ZeEntity::Release() noexcept
{
    materials.clear();
    model.reset();
    name.clear();
    virtualTexture.reset();
    shadowLight.reset();
    pointLight.reset();
}

ZeEntity ZeEntity::CreateRvtManager()
{
    ZeEntity entity(NextId(), "RvtManager");
    entity.virtualTexture = std::make_unique<VirtualTextureZeponent>();
    return entity;
}

glm::mat4 ZeEntity::TransformMatrix(const Transform& transform)
{
    if (transform.useMatrix)
        return transform.matrix;
    // Each call multiplies on the right, so a point is scaled first, then turned about Z, Y and X,
    // and translated last.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), transform.translation);
    m = glm::rotate(m, transform.rotation.x, glm::vec3(1.0f, 0.0f, 0.0f));
    m = glm::rotate(m, transform.rotation.y, glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::rotate(m, transform.rotation.z, glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::scale(m, transform.scale);
}

void ZeEntity::SetModel(std::shared_ptr<ZeModel> newModel)
{
    model = std::move(newModel);
}

void ZeEntity::AddComponent(std::shared_ptr<ZeMaterial> material, uint32_t subMeshIndex)
{
    // An empty material is no material: the index stays free for a real one.
    if (!material)
        return;
    // Leaves an occupied index unchanged, unlike operator[] assignment, which would replace its
    // material.
    materials.try_emplace(subMeshIndex, std::move(material));
}

std::shared_ptr<ZeMaterial> ZeEntity::GetComponent(uint32_t subMeshIndex) const
{
    const auto found = materials.find(subMeshIndex);
    return found == materials.end() ? nullptr : found->second;
}

} // namespace Zetorvin
