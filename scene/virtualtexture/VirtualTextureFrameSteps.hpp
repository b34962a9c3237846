#pragma once

#include "FeedbackHandOver.hpp"
#include "VirtualTextureZeponent.hpp"
#include "ZeWorker.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace Zetorvin
{

// What the read-back pass does with the feedback worker once its copy is recorded.
enum class HandOverStep : uint8_t
{
    None,    // a job is posted or running, or pages still wait to be rendered into the atlas
    Consume, // a job is done: its page table goes to the device, then the worker is set idle
    Post,    // the worker is idle and nothing waits for the atlas: this frame's feedback is posted
};

// What the compute pass renders into the atlas, after the read-back pass's step.
enum class PageRenderStep : uint8_t
{
    None,
    Pending,  // the pages the last job placed
    Resident, // every page that holds a slot: the atlas was replaced and holds none of them
};

// The read-back pass's step for a worker in `workerState`. `atlasReplaced`: the atlas was made
// anew since its pages were last rendered; until the compute pass has rendered them again they
// wait like pending pages, so no job is posted and the same frame's compute pass finds the
// worker idle. The component's pending list is read only while the worker is idle (a running
// job writes it).
HandOverStep ChooseHandOverStep(int32_t workerState, const VirtualTextureZeponent& component,
                                bool atlasReplaced);

// The compute pass's step for a worker in `workerState` (read after the read-back pass's step):
// pages are rendered only while the worker is idle, so no job reads or writes the page lists
// meanwhile.
PageRenderStep ChoosePageRenderStep(int32_t workerState, const VirtualTextureZeponent& component,
                                    bool atlasReplaced);

// The pages a step renders, into `pages` (storage the caller keeps between frames): the pending
// list in order, or every resident page; nothing for PageRenderStep::None.
void PagesToRender(PageRenderStep step, const VirtualTextureZeponent& component, std::vector<PageRef>& pages);

// Hands the rendered pages on: appends `pending` to `rendered` in order and empties `pending`,
// so that the next job marks them valid.
void MoveRenderedPages(VirtualTextureZeponent& component);

// One frame's feedback: the mapped read-back buffer of swap-chain image `image`, `width` x
// `height` RGBA8 pixels.
struct FeedbackFrame
{
    const void* pixels = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t image = 0;
};

// What the frames of one run keep for the virtual texture: the hand-over of the feedback to the
// worker, the component its jobs analyse (the "RvtManager" entity's), whether the atlas was
// made anew since its pages were last rendered, and the storage of the pages to render.
struct VirtualTextureFrames
{
    FeedbackHandOver handOver;
    VirtualTextureZeponent* component = nullptr;
    bool atlasReplaced = false;
    std::vector<PageRef> pagesToRender;
};

// The frame's steps over the virtual texture, in the order the frame takes them: the read-back
// pass hands its feedback over once its copy is recorded, then the compute pass renders what
// waits for the atlas. A swap-chain re-creation consumes a finished job before the worker is
// replaced and marks the new atlas as holding nothing. `upload` puts a page table
// (`const VirtualPageTable&`) where the shaders read it; `render` renders pages
// (`const std::vector<PageRef>&`) into their atlas slots. Both are called on the spot, so they
// may borrow anything of the frame without making a steady frame allocate.

// A job that has finished: its page table goes to `upload`, then the worker is set idle. Before
// a re-creation replaces the worker too, since the next compute pass renders the pages that
// job placed. False (nothing done) if no job has finished.
template <typename Upload>
bool ConsumeFinishedJob(VirtualTextureFrames& frames, ZeWorker& worker, Upload&& upload)
{
    if (worker.GetState() != WorkerDone)
        return false;
    // The job has left the page lists; nothing submitted reads the page-table buffer now (the
    // last frame's passes have all ended).
    upload(frames.component->PageTable());
    worker.SetIdle();
    return true;
}

// The read-back pass's step (ChooseHandOverStep): a finished job is consumed; or, with the worker
// idle and nothing waiting for the atlas, this frame's feedback is posted to be analysed into
// the component.
template <typename Upload>
HandOverStep HandOverFeedback(VirtualTextureFrames& frames, ZeWorker& worker, const FeedbackFrame& feedback,
                              Upload&& upload)
{
    const HandOverStep step = ChooseHandOverStep(worker.GetState(), *frames.component, frames.atlasReplaced);
    if (step == HandOverStep::Consume)
        ConsumeFinishedJob(frames, worker, upload);
    else if (step == HandOverStep::Post)
        frames.handOver.Post(worker, feedback.pixels, feedback.width, feedback.height, feedback.image,
                             frames.component);
    return step;
}

// The compute pass's step (ChoosePageRenderStep, after the read-back pass's): the pages to render
// go to `render`; then they wait for the next job to mark them valid, and the atlas holds every
// resident page again.
template <typename Render>
PageRenderStep RenderWaitingPages(VirtualTextureFrames& frames, const ZeWorker& worker, Render&& render)
{
    VirtualTextureZeponent& component = *frames.component;
    const PageRenderStep step = ChoosePageRenderStep(worker.GetState(), component, frames.atlasReplaced);
    if (step == PageRenderStep::None)
        return step;
    PagesToRender(step, component, frames.pagesToRender);
    render(std::as_const(frames.pagesToRender));
    MoveRenderedPages(component);
    frames.atlasReplaced = false;
    return step;
}

// After a re-creation replaced the worker (joining the old one) and the atlas: no job holds a
// read-back buffer any more, and the new atlas holds none of the resident pages, so the next
// compute pass renders them all and no job is posted before it has.
void StartOnNewAtlas(VirtualTextureFrames& frames);

} // namespace Zetorvin
