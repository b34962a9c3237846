#pragma once

// The application's own run, taken step by step for tests and the benchmark: ZetorvinApp's
// StartRun, one RunFrame per test frame at a time the test chooses, and EndRun; only the loop
// around them is the test's.

#include "RunState.hpp"
#include "ZetorvinApp.hpp"

#include <cstdint>

namespace ZetorvinTest
{

class AppFrames
{
public:
    // StartRun with no UI settings file and each frame's time fixed (the camera at its start
    // pose); the UI frames are empty unless `drawControls`.
    explicit AppFrames(Zetorvin::ZetorvinApp& app);
    // EndRun unless End has been called; a failure there (unless another is on its way out)
    // ends the process.
    ~AppFrames();
    AppFrames(const AppFrames&) = delete;
    AppFrames& operator=(const AppFrames&) = delete;

    // One RunFrame at `time` with step `deltaTime`; returns the swap-chain image it drew. Raises
    // if the frame was not drawn (the swap chain re-created instead, or the loop asked to end).
    uint32_t RunFrame(float time, float deltaTime);
    // EndRun, raising its failure.
    void End();

    Zetorvin::ZetorvinApp& app;
    Zetorvin::RunState run;
    // At the start pose, with the application's projection for the current swap chain.
    const Zetorvin::ZeCamera& camera;
    // Each frame's UI is the panel (DrawControls) instead of an empty UI frame.
    bool drawControls = false;
};

} // namespace ZetorvinTest
