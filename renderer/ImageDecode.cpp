#include "ImageDecode.hpp"

#include "TextureRules.hpp"

#include <stb_image.h>

#include <climits>
#include <cstring>

namespace Zetorvin
{

std::optional<DecodedSize> DecodeImageAppend(std::span<const uint8_t> bytes, bool flipVertically,
                                             std::vector<uint32_t>& texels)
{
    stbi_set_flip_vertically_on_load(flipVertically ? 1 : 0);
    // stb_image decodes a short TGA into zero-filled texels rather than failing, and trusts a
    // PNG chunk's stated length; refuse incomplete files here.
    if (bytes.empty() || bytes.size() > INT_MAX)
        return std::nullopt;
    if (IsPngData(bytes) ? !PngChunksComplete(bytes) : !TgaDataComplete(bytes))
        return std::nullopt;

    int width = 0, height = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                             &channels, STBI_rgb_alpha);
    if (!decoded)
        return std::nullopt;
    if (width <= 0 || height <= 0)
    {
        stbi_image_free(decoded);
        return std::nullopt;
    }

    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const size_t first = texels.size();
    try
    {
        texels.resize(first + count);
    }
    catch (...)
    {
        stbi_image_free(decoded);
        throw;
    }
    std::memcpy(texels.data() + first, decoded, count * sizeof(uint32_t));
    stbi_image_free(decoded);
    return DecodedSize{static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                       static_cast<uint32_t>(channels)};
}

} // namespace Zetorvin
