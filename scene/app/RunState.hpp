#pragma once

#include "CameraController.hpp"
#include "DemoSwitches.hpp"
#include "FrameRules.hpp"
#include "VirtualTextureFrameSteps.hpp"
#include "ZeCamera.hpp"
#include "ZeEntity.hpp"
#include "ZeInputState.hpp"

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace Zetorvin
{

// Run's locals and what its frames share. Run makes one; ZetorvinApp::StartRun sets the run up
// with it, ZetorvinApp::RunFrame takes one frame after the other and ZetorvinApp::EndRun shuts
// the run down, which joins the workers before any of this goes: no job outlives the component
// or the hand-over it uses.
struct RunState
{
    // Every local at its start (the camera entity at the start pose takes the next entity id);
    // the switches decide the frames' time, the UI and the end.
    explicit RunState(const DemoSwitches& switches = {});
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    VirtualTextureZeponent& Component() { return *virtualTexture.component; }
    // True once the switches' picture is written, or when the run takes none.
    bool PictureDone() const { return !switches.Reference() || pictureWritten; }

    DemoSwitches switches;
    ZeInputState inputState;
    ZeCamera camera;
    ZeEntity cameraEntity;
    CameraController cameraController;
    ActionKeys actionKeys = kDefaultActionKeys;
    std::unordered_map<int32_t, ZeEntity> rvtEntities; // key 0: "RvtManager", made by StartRun
    VirtualTextureFrames virtualTexture;
    int64_t startTime = 0; // monotonic clock readings, nanoseconds
    int64_t lastTime = 0;
    // Each frame's time when set, the camera then held at its pose: the reference picture's
    // frozen time, or what a test gives each frame. Otherwise the clock's.
    std::optional<FrameTime> fixedTime;
    // The UI frame is the tuning panel; the reference picture hides it (the logo stays).
    bool panelShown = true;
    FrameTime frameTime; // the current frame's
    bool pictureWritten = false;
    bool ended = false; // EndRun has been called
};

} // namespace Zetorvin
