/*
 * Runs feedback analysis on a worker while holding the read-back buffer only for the length of one
 * copy. Post records the job's inputs and marks the buffer held, RunJob copies, releases and
 * analyses, and WaitUntilReleased blocks the main thread on that mark.
 */
#include "FeedbackHandOver.hpp"

#include "VirtualTextureZeponent.hpp"
#include "ZeWorker.hpp"

#include <chrono>
#include <cstring>
#include <thread>

namespace Zetorvin
{

bool FeedbackHandOver::Post(ZeWorker& worker, const void* from, uint32_t width, uint32_t height,
                            uint32_t image, VirtualTextureZeponent* component)
{
    // Only the main thread moves the worker out of idle, so idle stays idle until AssignJob.
    if (worker.GetState() != WorkerIdle)
        return false;
    source = from;
    sourceWidth = width;
    sourceHeight = height;
    target = component;
    pixels.resize(size_t{width} * height * 4);
    // Must come before AssignJob: stored afterwards, it could overwrite the job's own release and
    // leave the buffer marked as held.
    heldImage.store(image, std::memory_order_release);
    // One pointer: small enough for the callable's own storage, so posting allocates nothing.
    worker.AssignJob([this] { RunJob(); });
    return true;
}

void FeedbackHandOver::RunJob()
{
    const auto begin = std::chrono::steady_clock::now();
    if (!pixels.empty())
        std::memcpy(pixels.data(), source, pixels.size());
    // Only after the copy, since from here on the buffer may be overwritten.
    heldImage.store(kNoImage, std::memory_order_release);
    if (jobProbe)
        jobProbe();
    VirtualTextureZeponent::AnalyseFeedback(pixels.data(), static_cast<int32_t>(sourceWidth),
                                            static_cast<int32_t>(sourceHeight), target);
    const auto took = std::chrono::steady_clock::now() - begin;
    lastJobNanoseconds.store(
        static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count()),
        std::memory_order_release);
    // Counted after the time is stored, so a reader that sees the new count also sees a time at
    // least that recent.
    jobsCompleted.fetch_add(1, std::memory_order_acq_rel);
}

void FeedbackHandOver::WaitUntilReleased(const ZeWorker& worker, uint32_t image)
{
    if (heldImage.load(std::memory_order_acquire) != int64_t{image})
        return;
    ++waits;
    // The state test ends the wait for a job that is not running, which would otherwise spin here
    // forever.
    while (heldImage.load(std::memory_order_acquire) == int64_t{image} && worker.GetState() == WorkerStarted)
        std::this_thread::yield();
}

} // namespace Zetorvin
