/*
 * Turns feedback pixels into page requests and keeps the page table, resident map and free slots
 * in step with them. A job first marks the pages rendered since the previous job as valid, then
 * collects requests, places missing pages in free slots and finally evicts unrequested ones.
 * Placed pages stay invalid until they have been rendered and a later job runs, so shaders do not
 * see a slot before its content is there.
 */
#include "VirtualTextureZeponent.hpp"

#include "VirtualTextureFeedback.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

namespace Zetorvin
{

namespace
{
// Half away from zero, in single precision, as the feedback was encoded.
uint32_t RoundToLevelUnits(uint32_t byte, float units)
{
    return static_cast<uint32_t>(std::round(static_cast<float>(byte) / 255.0f * units));
}
} // namespace

std::optional<FeedbackRequest> DecodeFeedbackPixel(uint32_t rgba)
{
    const uint32_t r = rgba & 0xffu;
    const uint32_t g = (rgba >> 8) & 0xffu;
    const uint32_t b = (rgba >> 16) & 0xffu;
    const uint32_t a = rgba >> 24;
    // Both alpha extremes mean no request; the encoder writes 128, well away from either.
    if (a < 1 || a > 254)
        return std::nullopt;

    const uint32_t mip = std::min(RoundToLevelUnits(b, static_cast<float>(kVirtualTopMip)), kVirtualTopMip);
    const uint32_t side = PagesPerSide(mip);
    // The clamp keeps the key inside its level: at level 1 a red byte of 255 rounds to 16, and
    // column 16 would run into the next row.
    const uint32_t x = std::min(RoundToLevelUnits(r, static_cast<float>(side)), side - 1);
    const uint32_t y = std::min(RoundToLevelUnits(g, static_cast<float>(side)), side - 1);

    FeedbackRequest decoded;
    // Keys run row by row within a level: column 3, row 2 of level 1 is 1024 + 16 * 2 + 3 = 1059.
    decoded.key = kFirstPageKey[mip] + side * y + x;
    decoded.request = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(mip)};
    return decoded;
}

uint32_t EncodeFeedbackPixel(uint32_t x, uint32_t y, uint32_t mip)
{
    const uint32_t side = PagesPerSide(mip);
    // Adding 0.5 before the floor picks the nearest byte, which decodes back to the same page:
    // column 3 of 16 gives 47.8, stored as 48, and 48 / 255 * 16 is about 3.01, which rounds to 3.
    const auto channel = [side](uint32_t v)
    {
        return static_cast<uint32_t>(
            std::floor(static_cast<float>(v) * 255.0f / static_cast<float>(side) + 0.5f));
    };
    return channel(x) | (channel(y) << 8) | ((51u * mip) << 16) | (128u << 24);
}

void CollectFeedbackRequests(std::span<const uint8_t> texels, int32_t width, int32_t height,
                             PageRequestSet& requests)
{
    if (width <= 0 || height <= 0)
        return;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int32_t r = 0; r < height; ++r)
    {
        const size_t row = static_cast<size_t>(height - 1 - r);
        if ((row + 1) * rowBytes > texels.size())
            continue; // a short buffer holds no such row
        const uint8_t* texel = texels.data() + row * rowBytes;
        for (int32_t column = 0; column < width; ++column, texel += 4)
        {
            const uint32_t rgba = uint32_t(texel[0]) | (uint32_t(texel[1]) << 8) |
                                  (uint32_t(texel[2]) << 16) | (uint32_t(texel[3]) << 24);
            if (const auto decoded = DecodeFeedbackPixel(rgba))
                requests.Enter(decoded->key, decoded->request);
        }
    }
}

VirtualTextureZeponent::VirtualTextureZeponent()
{
    Init();
}

void VirtualTextureZeponent::Init()
{
    // Cleared first so that a repeated call does not append a second set. The running total yields
    // 0, 1024, 1280, 1344, 1360 and 1364, the same values as kFirstPageKey.
    mipOffsets.clear();
    uint32_t total = 0;
    for (uint32_t mip = 0; mip < kVirtualMipCount; ++mip)
    {
        mipOffsets.push_back(total);
        total += PagesPerSide(mip) * PagesPerSide(mip);
    }

    freeSlots.clear();
    // The test reads the unsigned counter before decrementing it, so slot 0 is included and the
    // loop still ends. Slot 0 lands at the back and is handed out first.
    for (uint32_t slot = kAtlasSlotCount; slot-- > 0;)
        freeSlots.push_back(slot);

    pageTable.params = VirtualTextureParams{};
}

bool VirtualTextureZeponent::EvictPage(int32_t pageKey)
{
    const auto found = resident.find(static_cast<uint32_t>(pageKey));
    if (pageKey < 0 || found == resident.end())
        return false;
    // The slot is copied before the erase, which invalidates the iterator.
    const uint32_t slot = found->second;
    resident.erase(found);
    // Placement takes from the back, so a freed slot is reused after those already waiting.
    freeSlots.push_front(slot);
    pageTable.pages[static_cast<size_t>(pageKey)].valid = 0;
    return true;
}

void VirtualTextureZeponent::AnalyseFeedback(void* pixels, int32_t width, int32_t height,
                                             VirtualTextureZeponent* component)
{
    if (!component)
        return;
    // A null image or a non-positive size becomes an empty span. The job still runs, so rendered
    // pages are marked and unrequested ones evicted.
    const size_t bytes = (pixels && width > 0 && height > 0)
                             ? static_cast<size_t>(width) * static_cast<size_t>(height) * 4
                             : 0;
    component->Analyse({static_cast<const uint8_t*>(pixels), bytes}, width, height);
}

void VirtualTextureZeponent::Analyse(std::span<const uint8_t> texels, int32_t width, int32_t height)
{
    // Pages rendered since the last job become visible to the shaders.
    for (const PageRef& page : rendered)
        if (page.mip < kVirtualMipCount && page.index < PagesPerSide(page.mip) * PagesPerSide(page.mip))
            pageTable.pages[kFirstPageKey[page.mip] + page.index].valid = 1;
    // Emptied so that a later job cannot mark a page valid again after it was evicted and placed
    // anew without being rendered.
    rendered.clear();

    // The request set is large for a stack; it lives only for this job.
    auto requests = std::make_unique<PageRequestSet>();
    // One request is enough, because the eviction loop below stops short of the top page's key.
    if (requestTopPage)
    {
        requestTopPage = false;
        requests->Enter(kTopPageKey, {0.0f, 0.0f, static_cast<float>(kVirtualTopMip)});
    }
    CollectFeedbackRequests(texels, width, height, *requests);

    // Coarse levels first, so that when slots run out the pages that stand in for the finer
    // ones are placed; within a level by increasing index.
    for (uint32_t mip = kVirtualMipCount; mip-- > 0;)
    {
        const uint32_t first = kFirstPageKey[mip];
        const uint32_t count = PagesPerSide(mip) * PagesPerSide(mip);
        for (uint32_t key = first; key < first + count; ++key)
        {
            // A resident page keeps its slot and is not queued for rendering again.
            if (!requests->Contains(key) || resident.contains(key))
                continue;
            // Leaves this level only, but the finer levels stop at their first missing page too,
            // since nothing frees a slot until the evictions at the end. Those slots serve the
            // next job.
            if (freeSlots.empty() || pending.size() > kPendingLimit)
                break;
            const PageRequest& request = requests->Get(key);
            const uint32_t slot = freeSlots.back();
            freeSlots.pop_back();
            VirtualPage& page = pageTable.pages[key];
            // The reset also clears the valid flag left by an earlier stay. Slot 10 then becomes
            // column 2, row 1.
            page = VirtualPage{};
            page.slotX = slot % kAtlasSlotsPerRow;
            page.slotY = slot / kAtlasSlotsPerRow;
            page.pageX = static_cast<int32_t>(request.x);
            page.pageY = static_cast<int32_t>(request.y);
            page.mip = static_cast<uint32_t>(request.mip);
            resident.emplace(key, slot);
            // The list stores the index within the level, not the key: key 1300 becomes index 20
            // of level 2.
            pending.push_back({key - first, mip});
        }
    }

    // Pages no longer asked for give their slots back; the top page stays.
    for (uint32_t key = 0; key < kTopPageKey; ++key)
        if (!requests->Contains(key))
            EvictPage(static_cast<int32_t>(key));
}

} // namespace Zetorvin
