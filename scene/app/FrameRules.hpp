#pragma once

// The main loop's decisions that need no GPU: the frame's time, the camera's projection and the
// post-process push blocks. Plain functions over plain data, called once per frame.

#include "PostPushConstants.hpp"
#include "TuningParameters.hpp"

#include <glm/glm.hpp>
#include <vulkan/vulkan.h>

#include <cstdint>

namespace Zetorvin
{

// Seconds after which the frame's time starts again from 0.
inline constexpr float kTimeWrapSeconds = 86400.0f;
// The longest time step the scene is given; longer pauses (a dragged window, a breakpoint) are
// cut to this.
inline constexpr float kMaxDeltaTime = 0.5f;

// One frame's time, from monotonic clock readings in nanoseconds.
struct FrameTime
{
    float time = 0.0f;      // seconds since start, wrapped once a day; 0 while frozen
    float deltaTime = 0.0f; // the step, at most kMaxDeltaTime; 0 while frozen
    float rawStep = 0.0f;   // the real step, neither cut nor frozen: the camera flies on it
};

// `start` is the reading before the first frame, `last` the reading of the previous frame.
FrameTime AdvanceTime(int64_t start, int64_t last, int64_t now, bool frozen);

// The camera's projection for a window of `extent`: 75 degrees vertically, near 0.1, far 1000,
// depth 0 to 1, right-handed, with both x and y mirrored. The aspect is the window's, not the
// render size's.
glm::mat4 MakeProjection(VkExtent2D extent);

// The sampling spread of a post-process pass: a power of two times the "Downsample Spread"
// (passes 5 to 8) or the "Upsample Spread" (passes 11, 10, 9 and 3); 1 for any other pass.
float SpreadFactor(const TuningParameters& tuning, uint32_t passId);

// The block that post-process pass `passId` pushes at the given render size.
PostPushConstants MakePostPushConstants(const TuningParameters& tuning, uint32_t passId, VkExtent2D render);

} // namespace Zetorvin
