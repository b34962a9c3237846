#pragma once

#include "AssetCatalogue.hpp"
#include "BindingInfo.hpp"
#include "UiSettingsFile.hpp"
#include "WindowSettings.hpp"
#include "ZeDevice.hpp"
#include "ZeEntity.hpp"
#include "ZeRenderer.hpp"
#include "ZeTexture.hpp"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zetorvin
{

class ZeMaterial;
class ZeModel;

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
    // Loads each listed model from the models folder in order and registers it by its file name.
    virtual void LoadModels(const ModelLoadList& models);
    virtual void CreateUniformBuffers() = 0;
    virtual void BindPassMaterials() = 0;

    // One combined-image-sampler binding of a registered texture's main view.
    std::shared_ptr<BindingInfo> GetTextureBinding(const std::string& name, uint32_t stageFlags) const;
    // Shared copies of registered entries; a name not registered is a failure.
    std::shared_ptr<ZeModel> GetModel(const std::string& name) const;
    std::shared_ptr<ZeMaterial> GetMaterial(const std::string& name) const;
    // Builds an entity named "<model>::<first material>" with material i on sub-mesh i, placed by
    // `transform`, and moves it into the sorted list; returns its id. Needs one material name per
    // shape of the model; nothing is inserted on a failure.
    uint32_t AddObject(const Transform& transform, const std::string& modelName,
                       std::vector<std::string> materialNames);

    // Sets the window icon from the logo image (rows top first) and adds the logo entity, drawn
    // by the UI pass with "UIMaterial", to `uiList`. A missing or undecodable image fails
    // before anything is set.
    void SetWindowIconAndLogo(GLFWwindow* window);
    // Brings the UI library up on the window, the device and the UI pass's render pass, with
    // the scene's theme and font (the library's own font when the file cannot be read), and the
    // settings read from `uiSettingsFile`.
    void InitImGui(GLFWwindow* window);
    // Once a UI frame has begun: when the library asks for its settings to be saved (some time
    // after a window moved or was resized), writes them to `uiSettingsFile`.
    void SaveUiSettingsIfWanted();
    // Takes the UI library down while the device and the window still exist, writing its
    // settings to `uiSettingsFile` first; a save that raises still lets the UI go down and is
    // raised after. Does nothing when the UI is not up.
    void ShutdownImGui();

    WindowSettings windowSettings;
    ZeDevice device;
    ZeRenderer renderer;         // the frame manager; built on the device, released before it
    RenderList shadowCasterList; // drawn by the shadow pass and the main pass
    RenderList sortedList;       // drawn back to front by the sorted pass; holds the lights
    RenderList unshadowedList;   // drawn by the main pass only
    RenderList visibilityList;   // drawn by the visibility pass and the main pass
    RenderList instancedList;    // drawn by the main pass, 20 instances each
    RenderList uiList;           // drawn by the UI pass before the UI library's draw data
    // Textures by stored name, extension included; the first registration of a name wins.
    std::unordered_map<std::string, std::shared_ptr<ZeTexture>> textureRegistry;
    // Materials by material name and models by file name; the first registration wins.
    std::unordered_map<std::string, std::shared_ptr<ZeMaterial>> materialRegistry;
    std::unordered_map<std::string, std::shared_ptr<ZeModel>> modelRegistry;
    bool controlsOpen = true;
    // The UI library's settings, read and written by the scene (the library's own file
    // functions are not used); an empty one for none.
    UiSettingsFile uiSettingsFile{kUiSettingsFile};

protected:
    // Never destroyed through a base pointer: the scene is always made and destroyed as itself.
    ~BaseScene() = default;
};

} // namespace Zetorvin
