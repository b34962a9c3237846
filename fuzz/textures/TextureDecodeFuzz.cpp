// Feeds arbitrary bytes to the image decoder, with and without the vertical flip. A decode must
// either fail or append exactly width x height texels within the limit it was given.
#include "ImageDecode.hpp"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Headers that promise giant images are refused from the header, before a texel is
    // decoded; the limit keeps the decodes that pass small enough to measure only the decoder.
    constexpr uint32_t maxDimension = 4096;
    std::vector<uint32_t> texels(3, 0xABCDEF01u);
    Zetorvin::ImageCheck refusal;
    const auto decoded =
        Zetorvin::DecodeImageAppend({data, size}, (data[0] & 1) != 0, texels, &refusal, maxDimension);
    if (!decoded)
    {
        if (texels.size() != 3 || refusal.fault == Zetorvin::ImageFault::None)
            std::abort();
        if (refusal.fault == Zetorvin::ImageFault::TooLarge && refusal.stated.width <= maxDimension &&
            refusal.stated.height <= maxDimension)
            std::abort();
        return 0;
    }
    if (decoded->width == 0 || decoded->height == 0 || decoded->width > maxDimension ||
        decoded->height > maxDimension ||
        texels.size() != 3 + static_cast<size_t>(decoded->width) * decoded->height ||
        texels[2] != 0xABCDEF01u)
        std::abort();
    return 0;
}
