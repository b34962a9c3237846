#pragma once

// Records the demo's drawing passes for tests and benchmarks, until the main loop does: the
// hologram in the sorted pass, the bloom chain and the final post-process; the other passes
// record their render passes and timestamps over empty lists.

#include "ZeCamera.hpp"
#include "ZeEntity.hpp"
#include "ZetorvinApp.hpp"

#include <functional>

namespace ZetorvinTest
{

// The camera of the demo's start: at (3, 7, 23) looking along -Z, 75 degrees vertically.
Zetorvin::ZeCamera DemoCamera(float aspect);

// Writes the per-frame blocks (scene, shadow, effects) of the current frame index, turns the
// hologram as the demo does, and records every pass. Call between BeginFrame and EndFrame.
// `drawVisibility`, when given, draws into the visibility pass.
void RecordDemoFrame(Zetorvin::ZetorvinApp& app, Zetorvin::ZeCamera& camera, float time, float deltaTime,
                     const std::function<void(VkCommandBuffer)>& drawVisibility = {});

} // namespace ZetorvinTest
