// The block pushed for every page that the terrain page shader renders into the virtual
// texture's atlas (64 bytes, mirrored by TerrainPagePush on the host). The host derives every
// atlas and uv position from the page table, so the shader only walks the square it is given.
layout(push_constant) uniform TerrainPagePush
{
    ivec2 squareOrigin; // atlas texel of the page square's top-left corner, border included
    ivec2 squareSize;   // texels of the page square, border included
    vec2 uvOrigin;      // virtual uv of the square's top-left corner (may lie outside 0 ... 1)
    vec2 uvStep;        // virtual uv across one atlas texel
    uvec2 slot;         // atlas column and row of the page's slot
    ivec2 page;         // the page's column and row within its level
    uint mip;           // the page's level
    float worldSize;    // world units across the whole virtual texture
    float heightScale;  // world units between the height map's black and white
    float colourTiling; // times the base colour repeats across the virtual texture
}
terrainPage;
