#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Zetorvin
{

// Geometry of the runtime virtual texture: six levels of square pages, 32 by 32 at level 0 and
// halving per level down to one page at level 5; an atlas of 8 by 8 slots.
inline constexpr uint32_t kVirtualMipCount = 6;
inline constexpr uint32_t kVirtualTopMip = kVirtualMipCount - 1;
inline constexpr uint32_t kVirtualPageCount = 1365;
inline constexpr uint32_t kAtlasSlotsPerRow = 8;
inline constexpr uint32_t kAtlasSlotCount = kAtlasSlotsPerRow * kAtlasSlotsPerRow;

// Pages per side of a level (32 >> level).
constexpr uint32_t PagesPerSide(uint32_t mip)
{
    return 32u >> mip;
}

// The page key of the first page of each level.
inline constexpr std::array<uint32_t, kVirtualMipCount> kFirstPageKey{0, 1024, 1280, 1344, 1360, 1364};
inline constexpr uint32_t kTopPageKey = kFirstPageKey[kVirtualTopMip];

// One page-table entry as the shaders read it (32 bytes, std140).
struct VirtualPage
{
    uint32_t slotX = 0; // atlas column of the page's slot
    uint32_t slotY = 0; // atlas row
    int32_t pageX = 0;  // the page's column within its level
    int32_t pageY = 0;  // the page's row
    uint32_t mip = 0;   // its level
    uint32_t valid = 0; // 1 once the page's content has been rendered into its slot
    uint32_t reserved[2] = {0, 0};
};

// The parameters that follow the page entries; fixed once the component is initialised.
//
// grid  = (8, 8, 32, 32): atlas slots per row and per column; pages per side at level 0 in x
//         and y.
// levels = (4, 5, 49152, 3072):
//   x: the page border in atlas texels. A page's content is drawn inset by this many texels on
//      every side of its page square, and the border holds the continuation of the
//      neighbouring pages so that filtered lookups near a page edge stay seamless.
//   y: the highest mip level.
//   z: the virtual texture's side at level 0 in virtual texels (32 pages of 1536). The
//      visibility shader measures the screen-space footprint of uv * z to pick the level.
//   w: the side, in world units, of the square of the XZ plane centred at the origin that the
//      virtual texture covers: virtual uv = world.xz / w + 0.5 (16 level-0 texels per unit).
// atlas = (16384, 8192, 1024, 1024):
//   x, y: the atlas size in texels. Slot (sx, sy) is the cell whose top-left texel is
//         (sx * x / 8, sy * y / 8), 2048 by 1024 texels.
//   z, w: the size in texels of a page square inside its cell (border included), anchored at
//         the cell's top-left texel.
struct VirtualTextureParams
{
    std::array<float, 4> grid{8.0f, 8.0f, 32.0f, 32.0f};
    std::array<float, 4> levels{4.0f, 5.0f, 49152.0f, 3072.0f};
    std::array<float, 4> atlas{16384.0f, 8192.0f, 1024.0f, 1024.0f};
};

// The block that the main loop copies into the page-table uniform buffer, in one piece: the
// entry of page key k at 32 * k, then the three parameter vectors.
struct VirtualPageTable
{
    std::array<VirtualPage, kVirtualPageCount> pages{};
    VirtualTextureParams params;
};

static_assert(sizeof(VirtualPage) == 32);
static_assert(offsetof(VirtualPage, slotX) == 0 && offsetof(VirtualPage, slotY) == 4);
static_assert(offsetof(VirtualPage, pageX) == 8 && offsetof(VirtualPage, pageY) == 12);
static_assert(offsetof(VirtualPage, mip) == 16 && offsetof(VirtualPage, valid) == 20);
static_assert(offsetof(VirtualPage, reserved) == 24);
static_assert(sizeof(VirtualTextureParams) == 48);
static_assert(offsetof(VirtualPageTable, pages) == 0);
static_assert(offsetof(VirtualPageTable, params) == 43680);
static_assert(offsetof(VirtualPageTable, params) + offsetof(VirtualTextureParams, levels) == 43696);
static_assert(offsetof(VirtualPageTable, params) + offsetof(VirtualTextureParams, atlas) == 43712);
static_assert(sizeof(VirtualPageTable) == 43728);

} // namespace Zetorvin
