#pragma once

#include "AssetCatalogue.hpp"
#include "BindingInfo.hpp"
#include "WindowSettings.hpp"
#include "ZeDevice.hpp"
#include "ZeRenderer.hpp"
#include "ZeTexture.hpp"

#include <memory>
#include <string>
#include <unordered_map>

namespace Zetorvin
{

// The base of every scene: opens the window, builds the device context (and the renderer) on
// it, and holds what the passes draw and look up. Members are built in declaration order and
// released in reverse, so the window outlives every GPU object.
class BaseScene
{
public:
    BaseScene();
    BaseScene(const BaseScene&) = delete;
    BaseScene& operator=(const BaseScene&) = delete;

    virtual void Run() = 0;
    virtual void CreateObjects() = 0;
    virtual void CreateMaterials() = 0;
    virtual void EmptySlot3() = 0;
    // Loads each listed texture in order (kind 5 as a cube map from six faces, every other kind
    // from one file in the textures folder, flipped vertically) and registers it by its name.
    virtual void LoadTextures(const TextureLoadList& textures);
    virtual void CreateUniformBuffers() = 0;
    virtual void BindPassMaterials() = 0;

    // One combined-image-sampler binding of a registered texture's main view.
    std::shared_ptr<BindingInfo> GetTextureBinding(const std::string& name, uint32_t stageFlags) const;

    WindowSettings windowSettings;
    ZeDevice device;
    ZeRenderer renderer; // the frame manager; built on the device, released before it
    // Textures by stored name, extension included; the first registration of a name wins.
    std::unordered_map<std::string, std::shared_ptr<ZeTexture>> textureRegistry;
    bool controlsOpen = true;

protected:
    // Never destroyed through a base pointer: the scene is always made and destroyed as itself.
    ~BaseScene() = default;
};

} // namespace Zetorvin
