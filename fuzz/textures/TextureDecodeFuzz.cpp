// Feeds arbitrary bytes to the image decoder, with and without the vertical flip. A decode must
// either fail or append exactly width x height texels.
#include "ImageDecode.hpp"

#include <stb_image.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Headers that promise giant images only measure the allocator; the loader's own checks
    // for them are the same at any size.
    int width = 0, height = 0, channels = 0;
    if (stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) &&
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > 4096ull * 4096ull)
        return 0;

    std::vector<uint32_t> texels(3, 0xABCDEF01u);
    const auto decoded = Zetorvin::DecodeImageAppend({data, size}, (data[0] & 1) != 0, texels);
    if (!decoded)
    {
        if (texels.size() != 3)
            std::abort();
        return 0;
    }
    if (decoded->width == 0 || decoded->height == 0 ||
        texels.size() != 3 + static_cast<size_t>(decoded->width) * decoded->height ||
        texels[2] != 0xABCDEF01u)
        std::abort();
    return 0;
}
