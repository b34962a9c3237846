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
    // Run's steps: StartRun, then RunFrame while the window stays open and it reports true, then
    // EndRun. Tests and the benchmark take the same steps with a run of their own.
    //
    // Before the first frame: binds the pass materials (starting the worker), sets the window
    // icon and adds the logo, brings the UI up, makes the "RvtManager" entity, uploads its first
    // page table and reads the start time.
    void StartRun(RunState& run);
    // One frame: input (false at once on the quit action), time, camera, the UI frame, then
    // between BeginFrame and EndFrame the rebuild after a re-creation and the recording; the
    // switches' picture, memory log and end. False when the loop is to end.
    bool RunFrame(RunState& run);
    // After a swap-chain re-creation, before anything of the frame is recorded: render targets,
    // materials, objects and pass bindings (a new worker) made anew, a finished job's page table
    // kept, and every resident page waiting for the new atlas.
    void RebuildPassResources(RunState& run);
    // Records every pass of the current frame (at `run.frameTime`) into the renderer's command
    // buffers, in submission order, with the feedback hand-over in the read-back pass and the
    // rendering of pending virtual-texture pages in the compute pass.
    void RecordFrame(RunState& run);
    // Shuts the run down: waits for the device, takes the UI down (saving its settings), stops
    // and joins the workers. Every step is taken whatever fails before it; then the first
    // failure is raised (a reference picture not written is one). Called once per run.
    void EndRun(RunState& run);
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
