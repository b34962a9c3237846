#pragma once

#include "VirtualTextureZeponent.hpp"

#include <cstdint>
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

} // namespace Zetorvin
