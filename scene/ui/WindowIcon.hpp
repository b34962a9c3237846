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

// The largest side of an icon handed to the window: the X server refuses a window property as
// large as a 2048 x 2048 image ("BadLength"), and window managers show icons far smaller.
inline constexpr uint32_t kMaxIconSide = 256;

// The icon as the window takes it: unchanged when both sides are at most `maxSide`, otherwise
// scaled down (in linear light, alpha weighted) so that the longer side is `maxSide`, keeping
// the aspect ratio and at least one texel on each side.
IconImage FitIconImage(IconImage image, uint32_t maxSide = kMaxIconSide);

// Decodes an image file for the window icon, never flipped, whatever the decoder was last asked
// for. None when the file is missing or cannot be decoded.
std::optional<IconImage> LoadIconImage(const std::string& path);

} // namespace Zetorvin
