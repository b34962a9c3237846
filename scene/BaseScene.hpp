#pragma once

#include "WindowSettings.hpp"
#include "ZeDevice.hpp"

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
    virtual void CreateUniformBuffers() = 0;
    virtual void BindPassMaterials() = 0;

    WindowSettings windowSettings;
    ZeDevice device;
    bool controlsOpen = true;

protected:
    // Never destroyed through a base pointer: the scene is always made and destroyed as itself.
    ~BaseScene() = default;
};

} // namespace Zetorvin
