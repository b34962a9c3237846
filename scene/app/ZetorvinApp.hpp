#pragma once

#include "BaseScene.hpp"
#include "DemoMaterials.hpp"
#include "EffectUniforms.hpp"
#include "ObjectPushConstants.hpp"
#include "RunHooks.hpp"
#include "SceneUniforms.hpp"
#include "ShadowUniforms.hpp"
#include "TuningParameters.hpp"
#include "ZeBuffer.hpp"
#include "ZeTexture.hpp"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Zetorvin
{

class ZeMaterial;
class ZeParticleSystem;
struct FrameInfo;
struct RunState;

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
    virtual void CreateParticleSystems();
    virtual void CreateRenderTargets();
    // The binding descriptions that CreateMaterials shares among its materials, made anew on
    // each call: the uniform sets, the pass attachments of the current swap chain, the textures
    // (a texture not registered raises) and the particle systems' storage pair.
    DemoBindings MakeBindingDescriptions();
    // Writes the bloom and hologram blocks of one frame index from the tuning values.
    void UpdateEffectUniforms(int32_t frameIndex, float time);
    // Records every pass of the current frame into the renderer's command buffers, in
    // submission order, with the feedback hand-over in the read-back pass and the rendering of
    // pending virtual-texture pages in the compute pass.
    void RecordFrame(RunState& run, const FrameInfo& frame);
    // Starts a UI frame and builds the "ZeTorvin Controls" window: the timing section and the
    // tuning sections. `time` drives the animation auto-play.
    void DrawControls(float time);
    // Starts a UI frame with nothing in it: DrawControls' start, and the whole UI of a frame
    // whose panel is hidden.
    void BeginUiFrame();
    // The frame rate, the GPU pass times with their frame graph; built inside DrawControls.
    void DrawTimings();

    // Byte sizes of the uniform blocks, one set each.
    static constexpr VkDeviceSize SceneUniformsSize = sizeof(SceneUniforms);
    static constexpr VkDeviceSize ShadowUniformsSize = sizeof(ShadowUniforms);
    static constexpr VkDeviceSize BloomUniformsSize = sizeof(BloomUniforms);
    static constexpr VkDeviceSize HologramUniformsSize = sizeof(HologramUniforms);
    static constexpr VkDeviceSize PageTableSize = 43728;

    UniformSet sceneUniformBuffers;
    UniformSet shadowUniformBuffers;
    UniformSet bloomUniformBuffers;
    UniformSet hologramUniformBuffers;
    UniformSet pageTableBuffers; // both entries are one buffer, shared by the two frame indices
    std::vector<std::shared_ptr<ZeTexture>> copyTargets;       // main colour, per frame index
    std::vector<std::shared_ptr<ZeTexture>> copyDepthTargets;  // main depth, per frame index
    std::vector<std::shared_ptr<ZeTexture>> terrainRvtTargets; // the virtual texture's atlas
    std::vector<std::shared_ptr<ZeParticleSystem>> particleSystems;
    std::shared_ptr<ZeMaterial> visibilityMaterial;
    std::shared_ptr<ZeMaterial> shadowMappingMaterial;
    std::unordered_map<uint32_t, std::shared_ptr<ZeMaterial>> passMaterials; // post-process chain
    // "TerrainComputeMaterial": renders pending virtual-texture pages into the atlas; made and
    // replaced by CreateMaterials with the registry's materials, but not registered.
    std::shared_ptr<ZeMaterial> terrainComputeMaterial;
    // What the tuning panel edits; read by the effect uniforms and the post-process pushes.
    TuningParameters tuning;
    // Observers of the main loop (tests, benchmark); empty in the demo.
    RunHooks runHooks;
};

} // namespace Zetorvin
