#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Zetorvin
{

// The block pushed for each page the terrain page shader renders (shaders/VirtualTextureBlocks.glsl,
// std430 push constants, 64 bytes of the material's 176-byte range).
struct TerrainPagePush
{
    std::array<int32_t, 2> squareOrigin{}; // atlas texel of the page square's top-left, border included
    std::array<int32_t, 2> squareSize{};   // texels of the page square, border included
    std::array<float, 2> uvOrigin{};       // virtual uv of the square's top-left corner
    std::array<float, 2> uvStep{};         // virtual uv across one atlas texel
    std::array<uint32_t, 2> slot{};        // atlas column and row of the page's slot
    std::array<int32_t, 2> page{};         // the page's column and row within its level
    uint32_t mip = 0;                      // the page's level
    float worldSize = 0.0f;                // world units across the whole virtual texture
    float heightScale = 0.0f;              // world units between the height map's black and white
    float colourTiling = 0.0f;             // times the base colour repeats across the texture
};

static_assert(sizeof(TerrainPagePush) == 64);
static_assert(offsetof(TerrainPagePush, squareOrigin) == 0 && offsetof(TerrainPagePush, squareSize) == 8);
static_assert(offsetof(TerrainPagePush, uvOrigin) == 16 && offsetof(TerrainPagePush, uvStep) == 24);
static_assert(offsetof(TerrainPagePush, slot) == 32 && offsetof(TerrainPagePush, page) == 40);
static_assert(offsetof(TerrainPagePush, mip) == 48 && offsetof(TerrainPagePush, worldSize) == 52);
static_assert(offsetof(TerrainPagePush, heightScale) == 56 && offsetof(TerrainPagePush, colourTiling) == 60);

} // namespace Zetorvin
