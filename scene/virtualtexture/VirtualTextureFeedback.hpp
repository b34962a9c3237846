#pragma once

#include "VirtualPageTable.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace Zetorvin
{

// One requested page: its column, row and level, converted to integers by truncation when the
// page is placed.
struct PageRequest
{
    float x = 0.0f;
    float y = 0.0f;
    float mip = 0.0f;
};

// A decoded feedback pixel: the page key and the request it enters.
struct FeedbackRequest
{
    uint32_t key = 0;
    PageRequest request;
};

// The pages one feedback job requests, by page key. A table over every key rather than a hash
// map: entering is one store and visiting it has a fixed, reproducible order.
class PageRequestSet
{
public:
    // Replaces the values of an earlier request for the same key.
    void Enter(uint32_t key, const PageRequest& request)
    {
        requests[key] = request;
        present[key] = true;
    }
    bool Contains(uint32_t key) const { return present[key]; }
    const PageRequest& Get(uint32_t key) const { return requests[key]; }

private:
    std::array<PageRequest, kVirtualPageCount> requests{};
    std::array<bool, kVirtualPageCount> present{};
};

// Decodes one feedback texel, given as the little-endian u32 of its R8G8B8A8 bytes (R in bits
// 0-7, G 8-15, B 16-23, A 24-31). Level = round(B / 255 * 5); x = round(R / 255 * side) and
// y = round(G / 255 * side), rounded half away from zero in single precision. Values that round
// to the level's side (R or G near 255) name the far edge of the texture: they are clamped to
// the last column or row, so they request that page and no other. Pixels whose A is 0 or 255
// request nothing.
std::optional<FeedbackRequest> DecodeFeedbackPixel(uint32_t rgba);

// The texel a visibility shader writes to request page (x, y) of level `mip` (x, y < side):
// R = floor(x * 255 / side + 0.5), G = floor(y * 255 / side + 0.5), B = 51 * mip, A = 128,
// packed as DecodeFeedbackPixel reads it. Every page decodes back to itself.
uint32_t EncodeFeedbackPixel(uint32_t x, uint32_t y, uint32_t mip);

// Decodes a read-back feedback image (width * height texels of four bytes, rows tightly packed,
// top row first) into `requests`. Rows are visited from the last to the first and each row from
// left to right; where two texels name the same page the one visited last gives the values.
// A width or height of 0 or less decodes nothing.
void CollectFeedbackRequests(std::span<const uint8_t> texels, int32_t width, int32_t height,
                             PageRequestSet& requests);

} // namespace Zetorvin
