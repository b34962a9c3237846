#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace Zetorvin
{

class VirtualTextureZeponent;
class ZeWorker;

// The hand-over of one frame's visibility feedback to the worker.
//
// The read-back buffer that a job is given belongs to one swap-chain image, and the read-back
// pass copies into the current image's buffer every frame, also while a job runs. So the job
// first copies the pixels into storage of its own and then lets go of the buffer; the analysis
// runs on that copy. Before the main thread records a copy into a buffer, it waits until no
// started job still holds it (a copy of a few tens of kilobytes, done long before in practice).
// Holding a buffer and letting go of it are atomic release/acquire steps, so the job's reads
// of the buffer happen before the next GPU write that the main thread submits into it.
class FeedbackHandOver
{
public:
    FeedbackHandOver() = default;
    FeedbackHandOver(const FeedbackHandOver&) = delete;
    FeedbackHandOver& operator=(const FeedbackHandOver&) = delete;

    // Posts the analysis of `width` x `height` RGBA8 pixels at `pixels` (the read-back buffer of
    // swap-chain image `image`) into `component`. Only while the worker is idle; otherwise
    // nothing changes and false is returned. Allocates only when the image grows.
    bool Post(ZeWorker& worker, const void* pixels, uint32_t width, uint32_t height, uint32_t image,
              VirtualTextureZeponent* component);

    // Main thread, before recording a copy into the read-back buffer of `image`: returns once no
    // started job of `worker` holds that buffer. A job that was posted but never started cannot
    // be waited for; it holds nothing once it has been withdrawn or its worker replaced (Forget).
    void WaitUntilReleased(const ZeWorker& worker, uint32_t image);

    // Main thread, after the worker was replaced or its jobs settled: no job holds a buffer.
    void Forget() { heldImage.store(kNoImage, std::memory_order_release); }

    // The image whose buffer a job still holds, or -1.
    int64_t HeldImage() const { return heldImage.load(std::memory_order_acquire); }

    // Jobs run to their end, and the time the last one took on the worker (copy and analysis).
    uint64_t JobsCompleted() const { return jobsCompleted.load(std::memory_order_acquire); }
    uint64_t LastJobNanoseconds() const { return lastJobNanoseconds.load(std::memory_order_acquire); }
    // Times WaitUntilReleased had to wait.
    uint64_t Waits() const { return waits; }

    // Called on the worker after the pixels are copied and before the analysis (tests only);
    // set before the first Post.
    std::function<void()> jobProbe;

private:
    static constexpr int64_t kNoImage = -1;
    // The job body, on the worker thread.
    void RunJob();

    // Written by the main thread before a job is posted, read by the job; the worker's state
    // changes under its mutex order the two.
    const void* source = nullptr;
    uint32_t sourceWidth = 0;
    uint32_t sourceHeight = 0;
    VirtualTextureZeponent* target = nullptr;
    std::vector<uint8_t> pixels; // the job's copy of the feedback
    std::atomic<int64_t> heldImage{kNoImage};
    std::atomic<uint64_t> jobsCompleted{0};
    std::atomic<uint64_t> lastJobNanoseconds{0};
    uint64_t waits = 0;
};

} // namespace Zetorvin
