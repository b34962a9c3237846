#pragma once

#include "TerrainPagePush.hpp"
#include "VirtualPageTable.hpp"
#include "VirtualTextureZeponent.hpp"

#include <cstdint>

namespace Zetorvin
{

// World units between the height map's black and white on the terrain.
inline constexpr float kTerrainHeightScale = 192.0f;
// Times the base colour repeats across the virtual texture (the base colour texture repeats).
inline constexpr float kTerrainColourTiling = 8.0f;

// A page of the virtual texture: its level, column and row, and its page key.
struct PagePosition
{
    uint32_t mip = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t key = 0;
};

// A rectangle of atlas texels: top-left texel and size.
struct TexelRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A rectangle of the virtual texture's uv space (u0, v0 the top-left corner).
struct UvRect
{
    double u0 = 0.0;
    double v0 = 0.0;
    double u1 = 0.0;
    double v1 = 0.0;
};

// The page a page-list entry names: (index % side, index / side) of level `mip`. An entry
// outside the virtual texture (level above 5, index beyond the level's pages) is a failure.
PagePosition PageOf(const PageRef& ref);

// The atlas cell of slot (slotX, slotY): atlas size / 8 texels per side, from (slotX, slotY)
// times that. A slot outside the 8 by 8 grid is a failure.
TexelRect SlotCell(uint32_t slotX, uint32_t slotY, const VirtualTextureParams& params);

// The page square inside the slot's cell (border included), anchored at the cell's top-left.
// A square that does not fit its cell, or leaves no interior inside its border, is a failure.
TexelRect PageSquare(uint32_t slotX, uint32_t slotY, const VirtualTextureParams& params);

// The page's interior: its square inset by the border on every side.
TexelRect PageInterior(uint32_t slotX, uint32_t slotY, const VirtualTextureParams& params);

// The uv range that the page's interior covers: (x, y) / side to (x + 1, y + 1) / side.
UvRect PageUvRect(const PagePosition& page);

// The uv range of the whole square: the interior's range widened by the border's share of it,
// which lies in the neighbouring pages' ranges (outside 0 ... 1 at the texture's edge).
UvRect PageSquareUvRect(const PagePosition& page, const VirtualTextureParams& params);

// The block pushed to render the page of a page-list entry into the slot that the page table
// gives it.
TerrainPagePush MakeTerrainPagePush(const PageRef& ref, const VirtualPageTable& table);

// The virtual uv at the centre of texel (tx, ty) of the pushed page's square (0, 0 its top-left
// texel), as the page shader computes it.
std::array<double, 2> SquareTexelUv(const TerrainPagePush& push, int32_t tx, int32_t ty);

} // namespace Zetorvin
