#pragma once

#include <cstdint>

namespace Zetorvin
{

// The timestamp-query pair of one pass: its begin and end slots in the frame's query pool.
struct ZeQuery
{
    uint32_t start = 0;
    uint32_t end = 1; // always start + 1

    ZeQuery() = default;
    explicit ZeQuery(uint32_t first) : start(first), end(first + 1) {}
};

} // namespace Zetorvin
