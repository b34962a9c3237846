/*
 * Brings up the window, device and renderer, then turns a texture list into a registry that is
 * queried by name. LoadTextures fills the registry and GetTextureBinding reads it, so a binding
 * can be requested only after its texture has been loaded. The key is the list entry's name
 * exactly as written.
 */
#include "BaseScene.hpp"

#include <stdexcept>

namespace Zetorvin
{

namespace
{
// The window must exist before the device context makes its surface on it.
WindowSettings& OpenedWindow(WindowSettings& settings)
{
    settings.OpenWindow();
    return settings;
}
} // namespace

// The window can be opened inside the device's initialiser because windowSettings is declared
// before device and is already constructed by then.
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

std::shared_ptr<BindingInfo> BaseScene::GetTextureBinding(const std::string& name, uint32_t stageFlags) const
{
    const auto found = textureRegistry.find(name);
    if (found == textureRegistry.end())
        throw std::runtime_error("ZETORIVN ERROR::Texture not yet Loaded!!");
    auto binding = std::make_shared<BindingInfo>();
    binding->descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
    binding->stageFlags = stageFlags;
    binding->dynamic = false;
    // The binding receives raw handles, not a share of the texture, so the registry entry has to
    // outlive its use.
    DescriptorInfo info{};
    info.image = {found->second->handles.sampler, found->second->handles.view,
                  VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    binding->infos.push_back(info);
    return binding;
}

} // namespace Zetorvin
