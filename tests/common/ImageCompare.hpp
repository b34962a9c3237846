#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CaptureRules.hpp"

namespace ZetorvinTest
{

// An 8-bit RGBA image, rows top first: what a present capture gives.
using RgbaImage = Zetorvin::CapturedImage;

struct ImageDifference
{
    size_t differing = 0; // pixels with a channel beyond the tolerance
    size_t total = 0;
    // Black where the images agree; where they differ, each channel's absolute difference
    // scaled up so that small drifts show, alpha opaque.
    RgbaImage diff;

    double Fraction() const { return total == 0 ? 0.0 : double(differing) / double(total); }
};

// The demo's reference picture against the committed one: a pixel differs when a channel is
// off by more than 5 of 255, and more than 0.1 % differing pixels fail.
constexpr int kReferenceTolerance = 5;
constexpr double kReferenceMaxDifferingFraction = 0.001;

// A pixel differs when any of its four channels differs by more than `tolerance`. Images of
// different sizes differ everywhere (over the larger of the two).
inline ImageDifference CompareImages(const RgbaImage& a, const RgbaImage& b, int tolerance)
{
    ImageDifference result;
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size() ||
        a.pixels.size() != size_t(a.width) * a.height * 4)
    {
        result.total = std::max(size_t(a.width) * a.height, size_t(b.width) * b.height);
        result.differing = result.total;
        return result;
    }
    result.total = size_t(a.width) * a.height;
    result.diff.width = a.width;
    result.diff.height = a.height;
    result.diff.pixels.assign(a.pixels.size(), 0);
    for (size_t p = 0; p < result.total; ++p)
    {
        bool differs = false;
        for (size_t c = 0; c < 4; ++c)
        {
            const int delta = std::abs(int(a.pixels[p * 4 + c]) - int(b.pixels[p * 4 + c]));
            differs = differs || delta > tolerance;
            if (c < 3)
                result.diff.pixels[p * 4 + c] = uint8_t(std::min(255, delta * 8));
        }
        result.diff.pixels[p * 4 + 3] = 255;
        if (differs)
            ++result.differing;
    }
    return result;
}

} // namespace ZetorvinTest
