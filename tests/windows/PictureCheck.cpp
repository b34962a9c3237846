// The picture checks of the Windows step (scripts/tests.d/windows-wine.sh), by the rules of the
// demo's end-to-end tests on Linux:
//   zt_picture_check reference <picture.png> <reference.png> <difference.png>
//       the reference picture's size (the window's default) and its difference from the
//       committed one, as DemoRunE2e compares them; on failure the difference image is written
//   zt_picture_check scene <screenshot.png>
//       a screenshot shows the hologram: the lit pixels that the end-to-end tests count
// Prints one line with the figures. Exit status 0 when the picture passes, 1 when it does not,
// 2 on wrong use.
#include "CaptureRules.hpp"
#include "DemoDriver.hpp"
#include "ImageCompare.hpp"

#include <cstdint>
#include <iostream>
#include <string>

namespace
{
using ZetorvinTest::LoadPng;
using ZetorvinTest::RgbaImage;

int CheckReference(const std::string& picture, const std::string& reference, const std::string& diff)
{
    const RgbaImage actual = LoadPng(picture);
    const RgbaImage expected = LoadPng(reference);
    if (actual.pixels.empty() || expected.pixels.empty())
    {
        std::cout << "cannot read " << (actual.pixels.empty() ? picture : reference) << "\n";
        return 1;
    }
    if (actual.width != 1600 || actual.height != 900)
    {
        std::cout << picture << " is " << actual.width << " x " << actual.height
                  << ", not the window's default 1600 x 900\n";
        return 1;
    }
    const ZetorvinTest::ImageDifference difference =
        ZetorvinTest::CompareImages(actual, expected, ZetorvinTest::kReferenceTolerance);
    const bool matches = difference.Fraction() <= ZetorvinTest::kReferenceMaxDifferingFraction;
    std::cout << difference.differing << " of " << difference.total << " pixels differ from " << reference
              << " by more than " << ZetorvinTest::kReferenceTolerance << " in a channel (at most "
              << ZetorvinTest::kReferenceMaxDifferingFraction * 100 << " % may)";
    if (!matches && !difference.diff.pixels.empty())
    {
        Zetorvin::WritePng(diff, difference.diff);
        std::cout << "; difference: " << diff;
    }
    std::cout << "\n";
    return matches ? 0 : 1;
}

int CheckScene(const std::string& screenshot)
{
    const RgbaImage image = LoadPng(screenshot);
    const size_t lit = ZetorvinTest::HologramPixels(image);
    std::cout << lit << " lit hologram pixels in " << screenshot << " (" << image.width << " x "
              << image.height << "; more than 1000 wanted)\n";
    return lit > 1000 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "reference" && argc == 5)
        return CheckReference(argv[2], argv[3], argv[4]);
    if (mode == "scene" && argc == 3)
        return CheckScene(argv[2]);
    std::cerr << "usage: zt_picture_check reference <picture.png> <reference.png> <difference.png>\n"
                 "       zt_picture_check scene <screenshot.png>\n";
    return 2;
}
