#pragma once

#include <cstdint>
#include <functional>

namespace Zetorvin
{

class FeedbackHandOver;
class VirtualTextureZeponent;
class ZeEntity;
class ZeWorker;

// What the main loop shows of itself after each ended frame.
struct RunFrameReport
{
    uint64_t frameCounter = 0;                   // frames ended so far, this one included
    ZeWorker* worker = nullptr;                  // the feedback worker of this frame
    FeedbackHandOver* handOver = nullptr;        // the feedback hand-over
    VirtualTextureZeponent* component = nullptr; // the "RvtManager" entity's component
    ZeEntity* cameraEntity = nullptr;
};

// Optional observers of the main loop, for tests and the benchmark; the demo sets none. They
// run on the main thread, except `jobProbe`, which runs on the worker inside each feedback job
// (after its pixels are copied, before the analysis).
struct RunHooks
{
    std::function<void(const RunFrameReport&)> afterFrame;
    std::function<void()> jobProbe;
};

} // namespace Zetorvin
