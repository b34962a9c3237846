/*
 * Picks each frame's virtual texture work from the worker's state: a finished job is consumed, its
 * pending pages are rendered, and only a later frame posts again.
 */
#include "VirtualTextureFrameSteps.hpp"

#include "ZeWorker.hpp"

namespace Zetorvin
{

HandOverStep ChooseHandOverStep(int32_t workerState, const VirtualTextureZeponent& component,
                                bool atlasReplaced)
{
    if (workerState == WorkerDone)
        return HandOverStep::Consume;
    // The idle test comes first, so pending stays unread while a job may write it.
    if (workerState == WorkerIdle && !atlasReplaced && component.pending.empty())
        return HandOverStep::Post;
    return HandOverStep::None;
}

PageRenderStep ChoosePageRenderStep(int32_t workerState, const VirtualTextureZeponent& component,
                                    bool atlasReplaced)
{
    if (workerState != WorkerIdle)
        return PageRenderStep::None;
    // Pending pages hold slots too, so the resident list covers them.
    if (atlasReplaced)
        return PageRenderStep::Resident;
    return component.pending.empty() ? PageRenderStep::None : PageRenderStep::Pending;
}

void PagesToRender(PageRenderStep step, const VirtualTextureZeponent& component, std::vector<PageRef>& pages)
{
    pages.clear();
    if (step == PageRenderStep::Pending)
        pages.assign(component.pending.begin(), component.pending.end());
    else if (step == PageRenderStep::Resident)
        for (const auto& [key, slot] : component.resident)
        {
            // Key 1300 is below 1364, 1360 and 1344 but not 1280, giving level 2, index 20.
            uint32_t mip = kVirtualTopMip;
            while (mip > 0 && key < kFirstPageKey[mip])
                --mip;
            pages.push_back({key - kFirstPageKey[mip], mip});
        }
}

void MoveRenderedPages(VirtualTextureZeponent& component)
{
    component.rendered.insert(component.rendered.end(), component.pending.begin(), component.pending.end());
    component.pending.clear();
}

void StartOnNewAtlas(VirtualTextureFrames& frames)
{
    // The old worker must have been joined, or its job could still be reading a buffer declared
    // free here.
    frames.handOver.Forget();
    frames.atlasReplaced = true;
}

} // namespace Zetorvin
