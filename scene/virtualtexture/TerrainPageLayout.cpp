/*
 * Works out where a virtual texture page lies in the atlas, in texels, and which part of the whole
 * texture it covers, in 0 to 1 coordinates. Each step builds on the one before: slot cell, page
 * square inside it, interior inside the border, then the coordinates widened by that border.
 * MakeTerrainPagePush joins both sides for one page; references, slots or sizes that do not fit
 * throw before a result is returned.
 */
#include "TerrainPageLayout.hpp"

#include <stdexcept>

namespace Zetorvin
{

namespace
{
int32_t Texels(float value)
{
    return static_cast<int32_t>(value);
}
} // namespace

PagePosition PageOf(const PageRef& ref)
{
    // The mip is tested first because the page count and the key table below depend on it.
    if (ref.mip > kVirtualTopMip || ref.index >= PagesPerSide(ref.mip) * PagesPerSide(ref.mip))
        throw std::runtime_error("ZETORVIN ERROR::Page outside the virtual texture");
    const uint32_t side = PagesPerSide(ref.mip);
    // Pages are numbered row by row: with 4 pages per side, index 6 is x = 2, y = 1.
    return {ref.mip, ref.index % side, ref.index / side, kFirstPageKey[ref.mip] + ref.index};
}

TexelRect SlotCell(uint32_t slotX, uint32_t slotY, const VirtualTextureParams& params)
{
    const uint32_t columns = static_cast<uint32_t>(params.grid[0]);
    const uint32_t rows = static_cast<uint32_t>(params.grid[1]);
    if (slotX >= columns || slotY >= rows)
        throw std::runtime_error("ZETORVIN ERROR::Atlas slot outside the slot grid");
    const int32_t width = Texels(params.atlas[0]) / static_cast<int32_t>(columns);
    const int32_t height = Texels(params.atlas[1]) / static_cast<int32_t>(rows);
    return {static_cast<int32_t>(slotX) * width, static_cast<int32_t>(slotY) * height, width, height};
}

TexelRect PageSquare(uint32_t slotX, uint32_t slotY, const VirtualTextureParams& params)
{
    const TexelRect cell = SlotCell(slotX, slotY, params);
    const TexelRect square{cell.x, cell.y, Texels(params.atlas[2]), Texels(params.atlas[3])};
    const int32_t border = Texels(params.levels[0]);
    // The borders must leave at least one interior texel: a border of 4 is refused in a square of
    // 8 and accepted in one of 9.
    if (square.width > cell.width || square.height > cell.height || border < 0 ||
        2 * border >= square.width || 2 * border >= square.height)
        throw std::runtime_error("ZETORVIN ERROR::Page square does not fit its atlas slot");
    return square;
}

TexelRect PageInterior(uint32_t slotX, uint32_t slotY, const VirtualTextureParams& params)
{
    const TexelRect square = PageSquare(slotX, slotY, params);
    const int32_t border = Texels(params.levels[0]);
    return {square.x + border, square.y + border, square.width - 2 * border, square.height - 2 * border};
}

UvRect PageUvRect(const PagePosition& page)
{
    const double side = PagesPerSide(page.mip);
    return {page.x / side, page.y / side, (page.x + 1) / side, (page.y + 1) / side};
}

UvRect PageSquareUvRect(const PagePosition& page, const VirtualTextureParams& params)
{
    // Any slot would do, as only the interior's size is used and it is the same in each.
    const TexelRect interior = PageInterior(0, 0, params);
    const double border = Texels(params.levels[0]);
    const UvRect inner = PageUvRect(page);
    // Scales the border from texels to coordinates: a page 0.25 wide with 120 interior texels and
    // a border of 4 is padded by 0.25 * 4 / 120, about 0.0083. Pages at the texture's edge
    // therefore reach below 0 or above 1.
    const double padU = (inner.u1 - inner.u0) * border / interior.width;
    const double padV = (inner.v1 - inner.v0) * border / interior.height;
    return {inner.u0 - padU, inner.v0 - padV, inner.u1 + padU, inner.v1 + padV};
}

TerrainPagePush MakeTerrainPagePush(const PageRef& ref, const VirtualPageTable& table)
{
    const PagePosition page = PageOf(ref);
    // The slot is taken from the entry as it stands, so it has to be assigned before this call.
    const VirtualPage& entry = table.pages[page.key];
    const TexelRect square = PageSquare(entry.slotX, entry.slotY, table.params);
    const UvRect uv = PageSquareUvRect(page, table.params);

    TerrainPagePush push;
    push.squareOrigin = {square.x, square.y};
    push.squareSize = {square.width, square.height};
    push.uvOrigin = {static_cast<float>(uv.u0), static_cast<float>(uv.v0)};
    // The difference is taken in double and narrowed last, which keeps small steps precise.
    push.uvStep = {static_cast<float>((uv.u1 - uv.u0) / square.width),
                   static_cast<float>((uv.v1 - uv.v0) / square.height)};
    push.slot = {entry.slotX, entry.slotY};
    push.page = {static_cast<int32_t>(page.x), static_cast<int32_t>(page.y)};
    push.mip = page.mip;
    push.worldSize = table.params.levels[3];
    push.heightScale = kTerrainHeightScale;
    push.colourTiling = kTerrainColourTiling;
    return push;
}

std::array<double, 2> SquareTexelUv(const TerrainPagePush& push, int32_t tx, int32_t ty)
{
    // Adding 0.5 samples the texel's centre: origin 0.25 and step 0.01 give 0.255 for texel 0.
    return {push.uvOrigin[0] + (tx + 0.5) * push.uvStep[0], push.uvOrigin[1] + (ty + 0.5) * push.uvStep[1]};
}

} // namespace Zetorvin
