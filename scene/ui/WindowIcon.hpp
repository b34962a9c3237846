#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zetorvin
{

// A window icon's pixels as the windowing library takes them: 8-bit RGBA, rows top first.
struct IconImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> texels; // red in the lowest byte
};

// Decodes an image file for the window icon, never flipped, whatever the decoder was last asked
// for. None when the file is missing or cannot be decoded.
std::optional<IconImage> LoadIconImage(const std::string& path);

} // namespace Zetorvin
