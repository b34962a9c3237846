#pragma once

#include <cstdint>
#include <string>

namespace Zetorvin
{

// One named texture as the catalogue describes it: a file in the textures folder, the stem of a
// cube map's six face files, or the label of a render target. A plain record, copied freely.
struct TextureInfo
{
    std::string name = "Invalid";
    uint32_t kind = 0;        // 0 to 8, see TextureKindUsage
    uint32_t filter = 1;      // VkFilter for magnification and minification (VK_FILTER_LINEAR)
    uint32_t addressMode = 0; // VkSamplerAddressMode for U, V and W (VK_SAMPLER_ADDRESS_MODE_REPEAT)
    uint32_t format = 0;      // VkFormat; 0 selects the kind's default
    uint8_t generateMips = 0; // full mip chain plus single-level views of the first four levels
};

} // namespace Zetorvin
