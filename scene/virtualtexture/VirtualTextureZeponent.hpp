#pragma once

#include "VirtualPageTable.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <unordered_map>
#include <vector>

namespace Zetorvin
{

// A page in a page list: its index within its level, and the level.
struct PageRef
{
    uint32_t index = 0;
    uint32_t mip = 0;
};

// The runtime virtual texture's state: page table, page lists, free atlas slots and the
// feedback analysis that the worker runs.
//
// Threading: AnalyseFeedback runs on the worker thread and uses every field but the push block,
// without a lock of its own. The main thread reads `pending` only while the worker is idle,
// touches the page table only after a job is done and before the next one is posted, and the
// worker's state changes (made under its mutex) order those accesses.
class VirtualTextureZeponent
{
public:
    // At most this many pages wait for rendering before a job stops placing more.
    static constexpr size_t kPendingLimit = 64;

    // Every page invalid, none resident, 64 free slots, the top page still to be requested.
    VirtualTextureZeponent();
    VirtualTextureZeponent(const VirtualTextureZeponent&) = delete;
    VirtualTextureZeponent& operator=(const VirtualTextureZeponent&) = delete;

    // Fills mipOffsets, freeSlots (front to back 63 ... 0, taken from the back) and params.
    void Init();

    // Frees the page's slot (to the front of freeSlots) and clears its valid flag; false when
    // the page held no slot.
    bool EvictPage(int32_t pageKey);

    // The worker's job over a read-back feedback image of width * height RGBA8 texels. Does
    // nothing without a component.
    static void AnalyseFeedback(void* pixels, int32_t width, int32_t height,
                                VirtualTextureZeponent* component);

    // The job's work over the image's bytes: marks rendered pages valid, requests the top page
    // on the first job, decodes the feedback, places requested pages in free slots and evicts
    // unrequested pages of levels 0 to 4.
    void Analyse(std::span<const uint8_t> texels, int32_t width, int32_t height);

    // The 43728-byte block for the page-table uniform buffer.
    const VirtualPageTable& PageTable() const { return pageTable; }

    // Pushed as the object's push constants when an entity carrying the component is drawn;
    // always zero, its layout belongs to the shaders.
    std::array<uint8_t, 24> pushConstants{};
    bool requestTopPage = true;
    VirtualPageTable pageTable; // `pages` then `params`, adjacent, copied in one piece
    std::vector<uint32_t> mipOffsets;
    std::vector<PageRef> pending;  // placed, waiting to be rendered, in placement order
    std::vector<PageRef> rendered; // rendered into their slots; the next job marks them valid
    std::unordered_map<uint32_t, uint32_t> resident; // page key -> atlas slot
    std::deque<uint32_t> freeSlots;
};

} // namespace Zetorvin
