#include "SpirvRules.hpp"

#include <cstddef>

namespace Zetorvin
{

namespace
{
constexpr uint32_t spirvMagic = 0x07230203u;
constexpr size_t headerWords = 5;
constexpr uint32_t opEntryPoint = 15;
constexpr uint32_t opFunctionEnd = 56;
} // namespace

bool SpirvModuleComplete(std::span<const uint32_t> words)
{
    if (words.size() <= headerWords || words[0] != spirvMagic)
        return false;
    bool entryPoint = false;
    uint32_t lastOpcode = 0;
    for (size_t at = headerWords; at < words.size();)
    {
        const uint32_t wordCount = words[at] >> 16;
        if (wordCount == 0 || wordCount > words.size() - at)
            return false;
        lastOpcode = words[at] & 0xFFFFu;
        entryPoint = entryPoint || lastOpcode == opEntryPoint;
        at += wordCount;
    }
    return entryPoint && lastOpcode == opFunctionEnd;
}

} // namespace Zetorvin
