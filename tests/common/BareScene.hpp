#pragma once

#include "BaseScene.hpp"

namespace ZetorvinTest
{

// The scene base alone: its window, device, renderer, lists, registries, loaders and look-ups,
// with nothing of the demo.
class BareScene final : public Zetorvin::BaseScene
{
public:
    void Run() override {}
    void CreateObjects() override {}
    void CreateMaterials() override {}
    void EmptySlot3() override {}
    void CreateUniformBuffers() override {}
    void BindPassMaterials() override {}
};

} // namespace ZetorvinTest
