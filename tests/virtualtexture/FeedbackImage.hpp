#pragma once

#include "VirtualTextureFeedback.hpp"

#include <cstdint>
#include <vector>

namespace ZetorvinTest
{

// A read-back feedback image: width * height RGBA8 texels, rows top first, all "no request"
// (A = 0) until set.
struct FeedbackImage
{
    FeedbackImage(int32_t w, int32_t h) : width(w), height(h), bytes(static_cast<size_t>(w * h) * 4, 0) {}

    void Set(int32_t column, int32_t row, uint32_t rgba)
    {
        uint8_t* texel = bytes.data() + (static_cast<size_t>(row) * width + column) * 4;
        for (int i = 0; i < 4; ++i)
            texel[i] = static_cast<uint8_t>(rgba >> (8 * i));
    }
    // Texel n in row-major order asks for page (x, y) of level mip.
    void Request(int32_t n, uint32_t x, uint32_t y, uint32_t mip)
    {
        Set(n % width, n / width, Zetorvin::EncodeFeedbackPixel(x, y, mip));
    }

    int32_t width;
    int32_t height;
    std::vector<uint8_t> bytes;
};

} // namespace ZetorvinTest
