#pragma once

// The application's own frame recording, ZetorvinApp::RecordFrame, without its main loop, for
// tests and the benchmark: what Run sets up before its loop, and single frames recorded with it.

#include "FeedbackHandOver.hpp"
#include "RunState.hpp"
#include "ZeCamera.hpp"
#include "ZeEntity.hpp"
#include "ZetorvinApp.hpp"

#include <cstdint>

namespace ZetorvinTest
{

class AppFrames
{
public:
    // Picks the pass materials and the worker, starts the UI (no settings file), makes the
    // "RvtManager" entity and uploads its first page table, as Run does before its loop.
    explicit AppFrames(Zetorvin::ZetorvinApp& app);
    // Takes the UI down, waits for the device and joins the workers, as Run does on its way out.
    ~AppFrames();
    AppFrames(const AppFrames&) = delete;
    AppFrames& operator=(const AppFrames&) = delete;

    // Between BeginFrame and EndFrame: an empty UI frame (or the tuning panel, with
    // `drawControls`), then the application records the frame.
    void Record(float time, float deltaTime);
    // BeginFrame, Record, EndFrame; returns the swap-chain image the frame drew. Raises if the
    // swap chain had to be re-created, which the frame's resources would not follow.
    uint32_t RunFrame(float time, float deltaTime);

    Zetorvin::ZetorvinApp& app;
    // At the demo's start pose, with the application's projection for the current swap chain.
    Zetorvin::ZeCamera camera;
    Zetorvin::ZeEntity rvtManager;
    Zetorvin::FeedbackHandOver handOver;
    Zetorvin::RunState run;
    // Each frame's UI is the panel (DrawControls) instead of an empty UI frame.
    bool drawControls = false;
};

} // namespace ZetorvinTest
