#include "WindowIcon.hpp"

#include "ImageDecode.hpp"

namespace Zetorvin
{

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
