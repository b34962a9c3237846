#pragma once

// The demo's switches for tests and tools, read from the environment once at start-up. With
// none set the demo runs as a user runs it.
//
//   ZETORVIN_REFERENCE=<file.png>   the reference picture: time frozen at kReferenceTime, the
//                                   camera at its start pose, the UI hidden (the logo stays);
//                                   after ZETORVIN_REFERENCE_FRAMES frames (default
//                                   kDefaultReferenceFrames) the presented frame is written to
//                                   the file and the demo ends.
//   ZETORVIN_FRAME_LIMIT=<n>        end after n frames. Below the reference picture's frames
//                                   it is refused: the run would end without its picture.
//   ZETORVIN_MEMORY_LOG=<file>      every kMemoryLogInterval frames and at the last frame, a
//                                   line with the frame, the resident size and the engine's
//                                   live GPU-object counts.

#include "FrameRules.hpp"

#include <cstdint>
#include <functional>
#include <string>

namespace Zetorvin
{

// The frame time of the reference picture: late enough that the hologram's animation is under
// way (at 0 every phase starts together).
inline constexpr float kReferenceTime = 2.0f;
// Enough frames for the first feedback job's pages to be rendered into the atlas and marked
// valid in the page table, so that the picture is the steady one.
inline constexpr uint32_t kDefaultReferenceFrames = 12;
inline constexpr uint64_t kMemoryLogInterval = 100;
// The largest frame count a switch accepts.
inline constexpr uint64_t kMaxSwitchFrames = 1000000;

struct DemoSwitches
{
    std::string referencePath;
    uint64_t referenceFrames = kDefaultReferenceFrames;
    uint64_t frameLimit = 0; // 0: no limit
    std::string memoryLogPath;

    bool Reference() const { return !referencePath.empty(); }
    // The reference picture's time, every frame: kReferenceTime with the step of frozen time
    // (0, as while P holds time), and no camera step.
    static FrameTime ReferenceTime() { return {kReferenceTime, 0.0f, 0.0f}; }
    // The frame (1 = the first) whose present is captured, or 0 for none.
    uint64_t CaptureFrame() const { return Reference() ? referenceFrames : 0; }
    // True once `endedFrames` frames are enough: the loop ends.
    bool Finished(uint64_t endedFrames) const;
    // True when frame `endedFrames` (1 = the first) gets a memory-log line.
    bool LogsMemoryAt(uint64_t endedFrames) const;
};

// Reads the switches through `lookup` (the environment's getenv by default); an empty value is
// no value. Raises for a frame count that is not a whole number from 1 to kMaxSwitchFrames, and
// for a frame limit that would end a reference run before its picture.
DemoSwitches ReadDemoSwitches(const std::function<const char*(const char*)>& lookup);
DemoSwitches ReadDemoSwitches();

} // namespace Zetorvin
