#pragma once

namespace Zetorvin
{

// The runtime virtual texture's state: page table, page lists, free atlas slots and the
// feedback analysis that the worker runs.
class VirtualTextureZeponent
{
public:
    VirtualTextureZeponent() = default;
    VirtualTextureZeponent(const VirtualTextureZeponent&) = delete;
    VirtualTextureZeponent& operator=(const VirtualTextureZeponent&) = delete;
};

} // namespace Zetorvin
