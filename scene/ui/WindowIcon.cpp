/*
 * Decodes an icon file into RGBA texels and, as a separate step, shrinks an image whose longer
 * side exceeds a limit.
 */
#include "WindowIcon.hpp"

#include "ImageDecode.hpp"

#include <algorithm>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb_image_resize.h>

namespace Zetorvin
{

IconImage FitIconImage(IconImage image, uint32_t maxSide)
{
    const uint32_t longer = std::max(image.width, image.height);
    if (longer <= maxSide || image.texels.empty())
        return image;
    IconImage fitted;
    // Multiplies in 64 bits so that a large side cannot overflow. At a limit of 256, a 1024 x 2
    // image becomes 256 wide, and its height of 2 * 256 / 1024 = 0 is raised to 1.
    const auto scaled = [&](uint32_t side)
    { return std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t(side) * maxSide / longer)); };
    fitted.width = scaled(image.width);
    fitted.height = scaled(image.height);
    fitted.texels.resize(size_t(fitted.width) * fitted.height);
    // A stride of 0 means tightly packed rows; 4 is the channel count and 3 the index of the alpha
    // channel.
    stbir_resize_uint8_srgb(reinterpret_cast<const unsigned char*>(image.texels.data()),
                            static_cast<int>(image.width), static_cast<int>(image.height), 0,
                            reinterpret_cast<unsigned char*>(fitted.texels.data()),
                            static_cast<int>(fitted.width), static_cast<int>(fitted.height), 0, 4, 3, 0);
    return fitted;
}

std::optional<IconImage> LoadIconImage(const std::string& path)
{
    const std::optional<std::vector<uint8_t>> bytes = ReadImageFile(path);
    if (!bytes)
        return std::nullopt;
    IconImage icon;
    const std::optional<DecodedSize> size = DecodeImageAppend(*bytes, false, icon.texels);
    if (!size)
        return std::nullopt;
    icon.width = size->width;
    icon.height = size->height;
    return icon;
}

} // namespace Zetorvin
