#pragma once

#include "BaseScene.hpp"
#include "TuningParameters.hpp"
#include "ZeBuffer.hpp"

namespace Zetorvin
{

// The demo scene: the per-frame uniform sets, render targets, particle systems, pass
// materials and tuning parameters on top of the scene base.
class ZetorvinApp : public BaseScene
{
public:
    ZetorvinApp();
    ~ZetorvinApp() = default;

    void Run() override;
    void CreateObjects() override;
    void CreateMaterials() override;
    void EmptySlot3() override {}
    void CreateUniformBuffers() override;
    void BindPassMaterials() override;
    // Records every pass of the current frame into the renderer's command buffers.
    void RecordFrame();
    // Starts a UI frame and builds the "ZeTorvin Controls" window: the timing section and the
    // tuning sections. `time` drives the animation auto-play.
    void DrawControls(float time);
    // The frame rate, the GPU pass times with their frame graph; built inside DrawControls.
    void DrawTimings();

    // Byte sizes of the uniform blocks, one set each.
    static constexpr VkDeviceSize SceneUniformsSize = 712;
    static constexpr VkDeviceSize ShadowUniformsSize = 128;
    static constexpr VkDeviceSize BloomUniformsSize = 16;
    static constexpr VkDeviceSize HologramUniformsSize = 128;
    static constexpr VkDeviceSize PageTableSize = 43728;

    UniformSet sceneUniformBuffers;
    UniformSet shadowUniformBuffers;
    UniformSet bloomUniformBuffers;
    UniformSet hologramUniformBuffers;
    UniformSet pageTableBuffers; // both entries are one buffer, shared by the two frame indices
    // What the tuning panel edits; read by the effect uniforms and the post-process pushes.
    TuningParameters tuning;
};

} // namespace Zetorvin
