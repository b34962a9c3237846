#include "BaseScene.hpp"

#include "ResourcePaths.hpp"
#include "ZeInputState.hpp"
#include "ZeModel.hpp"

#include <stdexcept>

namespace Zetorvin
{

namespace
{
// The window must exist before the device context makes its surface on it. Its key callback
// comes first, so that the UI library's backend, installed later, calls it before its own.
WindowSettings& OpenedWindow(WindowSettings& settings)
{
    settings.OpenWindow();
    InstallKeyTaps(settings);
    return settings;
}

template <typename T>
std::shared_ptr<T> Registered(const std::unordered_map<std::string, std::shared_ptr<T>>& registry,
                              const std::string& name, const char* missing)
{
    const auto found = registry.find(name);
    if (found == registry.end())
        throw std::runtime_error(missing);
    return found->second;
}
} // namespace

BaseScene::BaseScene()
    : device(OpenedWindow(windowSettings)), renderer(windowSettings, device, VkExtent2D{4096, 4096})
{
}

void BaseScene::LoadTextures(const TextureLoadList& textures)
{
    for (const TextureInfo& entry : textures)
    {
        std::shared_ptr<ZeTexture> texture;
        if (entry.kind == 5)
            texture = CreateCubeMapTexture(device, entry);
        else
        {
            ZeTexture::Builder builder(device, entry);
            builder.LoadFile(ResourcePaths::texturesFolder + entry.name, true);
            builder.SetUsageByType();
            texture = std::make_shared<ZeTexture>(device, builder);
        }
        // A name already present keeps its texture; the new one is released here.
        textureRegistry.try_emplace(entry.name, std::move(texture));
    }
}

void BaseScene::LoadModels(const ModelLoadList& models)
{
    for (const std::string& name : models)
    {
        std::shared_ptr<ZeModel> model;
        {
            ZeModel::Builder builder;
            builder.LoadModel(ResourcePaths::modelsFolder + name);
            model = std::make_shared<ZeModel>(device, builder);
        } // the build shapes go here, before the next model is read
        // A name already present keeps its model; the new one is released here.
        modelRegistry.try_emplace(name, std::move(model));
    }
}

uint32_t BaseScene::AddObject(const Transform& transform, const std::string& modelName,
                              std::vector<std::string> materialNames)
{
    // The entity is named after its first material.
    if (materialNames.empty())
        throw std::runtime_error("ZETORIVN ERROR::AddObject needs at least one Material name!");
    std::string entityName = modelName + "::" + materialNames.front();
    std::shared_ptr<ZeModel> model = GetModel(modelName);
    if (materialNames.size() != model->shapes.size())
        throw std::runtime_error("ZETORIVN ERROR::Submesh and Material Count doesnt match! [" +
                                 ResourcePaths::modelsFolder + modelName + "]");
    std::vector<std::shared_ptr<ZeMaterial>> materials;
    materials.reserve(materialNames.size());
    for (const std::string& name : materialNames)
        materials.push_back(GetMaterial(name));

    ZeEntity entity(std::move(entityName), std::move(model), std::move(materials));
    entity.transform = transform;
    const uint32_t id = entity.id;
    sortedList.emplace(id, std::move(entity));
    return id;
}

std::shared_ptr<ZeModel> BaseScene::GetModel(const std::string& name) const
{
    return Registered(modelRegistry, name, "ZETORIVN ERROR::Model not yet Loaded!!");
}

std::shared_ptr<ZeMaterial> BaseScene::GetMaterial(const std::string& name) const
{
    return Registered(materialRegistry, name, "ZETORIVN ERROR::Material not yet Loaded!!");
}

std::shared_ptr<BindingInfo> BaseScene::GetTextureBinding(const std::string& name, uint32_t stageFlags) const
{
    const std::shared_ptr<ZeTexture> texture =
        Registered(textureRegistry, name, "ZETORIVN ERROR::Texture not yet Loaded!!");
    auto binding = std::make_shared<BindingInfo>();
    binding->descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding->stageFlags = stageFlags;
    binding->dynamic = false;
    DescriptorInfo info{};
    info.image = {texture->handles.sampler, texture->handles.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    binding->infos.push_back(info);
    return binding;
}

} // namespace Zetorvin
