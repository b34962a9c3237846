#pragma once

#include "TextureInfo.hpp"

#include <cstdint>
#include <string>

namespace Zetorvin
{

// What a texture is, and what a render target is made from: the size, the channel count, the
// catalogue entry steering it, the file it came from and its mip chain. A texture's own details
// are this same record (ZeTexture::Details).
struct RenderTargetInfo
{
    uint32_t width = 0xFFFFFFFF;
    uint32_t height = 0xFFFFFFFF;
    uint32_t channels = 0xFFFFFFFF; // the file's own channel count, or the description's
    TextureInfo info;
    std::string path = "Invalid";
    uint32_t mipLevels = 1;
    bool keepStaging = false; // keep the upload's host-visible buffer with the texture for read-back
};

} // namespace Zetorvin
