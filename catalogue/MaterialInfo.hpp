#pragma once

#include <cstdint>
#include <string>

namespace Zetorvin
{

// A catalogue material entry. Only the name is ever read: it is the key under which the
// material is registered and looked up.
struct MaterialInfo
{
    std::string name;
    uint64_t value = 0;
    std::string first;
    std::string second;
};

} // namespace Zetorvin
