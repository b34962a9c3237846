// The built demo run as a user runs it, in a temporary copy of its run folder (so that no UI
// settings file of another run decides the panel's place), under the test's own Xvfb with the
// validation layer on; keys, mouse and window changes come from xdotool
// (scripts/drive-demo.sh). Any validation message fails the test.
#include "DemoDriver.hpp"
#include "ValidationLog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace ZetorvinTest;

class DemoE2e : public ValidatedTest
{
};

struct Rect
{
    uint32_t x, y, width, height;
};

// Where the hologram is drawn in the 1600 x 900 window, clear of the panel and the logo.
constexpr Rect kHologram{520, 170, 560, 560};

// Pixels of a rectangle that satisfy a test of (r, g, b).
template <typename Test> size_t Count(const RgbaImage& image, Rect r, Test test)
{
    size_t count = 0;
    for (uint32_t y = r.y; y < r.y + r.height && y < image.height; ++y)
        for (uint32_t x = r.x; x < r.x + r.width && x < image.width; ++x)
        {
            const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
            count += test(int(p[0]), int(p[1]), int(p[2])) ? 1 : 0;
        }
    return count;
}

int Brightest(int r, int g, int b)
{
    return std::max({r, g, b});
}

// The hologram's region of two screenshots: how many pixels differ.
size_t HologramDifference(const std::string& a, const std::string& b)
{
    const RgbaImage first = LoadPng(a), second = LoadPng(b);
    return CompareImages(Crop(first, kHologram.x, kHologram.y, kHologram.width, kHologram.height),
                         Crop(second, kHologram.x, kHologram.y, kHologram.width, kHologram.height), 2)
        .differing;
}

// Start-up and the first frames, counted from the first drawn one (which can take long on a busy
// machine): the UI shows a new window from its second frame on. Longer under synchronisation
// validation or in the sanitizer build, which slow every frame down.
bool SlowFrames()
{
    return std::getenv("ZT_SYNC_VALIDATION") || std::getenv("ASAN_OPTIONS");
}

std::string StartUp()
{
    return SlowFrames() ? "sleep 15" : "sleep 6";
}

// Long enough for an input to reach a presented frame, also with the machine under load.
std::string NextFrames()
{
    return SlowFrames() ? "sleep 8" : "sleep 3";
}

std::string Shot(const std::string& name)
{
    return TempPath("shot-" + name).string() + ".png";
}
} // namespace

// One long run: a few hundred frames, the look of the first screenshot, time frozen by P and
// resumed by Space (single key taps, far shorter than a frame), and a bloom slider dragged with
// the mouse while time stands still; then Escape ends it with status 0.
TEST_F(DemoE2e, DrawsTheSceneFreezesAndResumesTimeFollowsTheSliderAndEndsOnEscape)
{
    const RunFolderCopy folder("look");
    const std::string look = Shot("look"), frozen1 = Shot("frozen1"), frozen2 = Shot("frozen2"),
                      slid = Shot("slid"), resumed1 = Shot("resumed1"), resumed2 = Shot("resumed2");
    const DemoRun run = Drive("", "look", "", folder.Path(),
                              {
                                  "frame 120", StartUp(), "shot " + look, "key p", NextFrames(),
                                  "shot " + frozen1, "sleep 1", "shot " + frozen2,
                                  // The panel enlarged by its resize grip, the bloom section
                                  // opened, the "Intensity" slider dragged from 1 towards 12.
                                  "drag 397 357 500 560", "click 145 309", "drag 98 387 300 387",
                                  NextFrames(), "shot " + slid, "key space", NextFrames(), "shot " + resumed1,
                                  NextFrames(), "shot " + resumed2,
                                  "sleep 21", // frames enough for a few hundred in all
                              });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");

    const RgbaImage image = LoadPng(look);
    ASSERT_EQ(image.width, 1600u);
    ASSERT_EQ(image.height, 900u);
    // The hologram: lit, coloured pixels around the centre...
    const size_t lit =
        Count(image, kHologram, [](int r, int g, int b) { return Brightest(r, g, b) > 120 && g - r > 30; });
    EXPECT_GT(lit, 3000u);
    // ... with bloom around them: a dim glow that is neither background nor particle...
    const size_t glow = Count(image, kHologram,
                              [](int r, int g, int b)
                              {
                                  const int m = Brightest(r, g, b);
                                  return m > 10 && m < 70 && g > r;
                              });
    EXPECT_GT(glow, 20000u);
    // ... on a dark background.
    for (const Rect corner : {Rect{0, 700, 400, 200}, Rect{1200, 700, 400, 200}, Rect{0, 420, 300, 200}})
        EXPECT_LT(Count(image, corner, [](int r, int g, int b) { return Brightest(r, g, b) > 12; }),
                  corner.width * corner.height / 100);

    // The "ZeTorvin Controls" window at its first place, in the theme's colours: the active title
    // bar dark teal, the text light cyan, the background black.
    const Rect title{100, 58, 140, 12}, body{62, 80, 180, 60};
    EXPECT_GT(Count(image, title, [](int r, int g, int b) { return r < 40 && g > 90 && b > 100 && b >= g; }),
              title.width * title.height / 2);
    EXPECT_GT(
        Count(image, body, [](int r, int g, int b) { return r > 90 && g > 200 && b > 200 && r < g - 60; }),
        40u);
    EXPECT_GT(Count(image, body, [](int r, int g, int b) { return Brightest(r, g, b) < 12; }),
              body.width * body.height / 5);
    // The logo at the top right: a ring from cyan to purple.
    const Rect logo{1460, 0, 140, 140};
    EXPECT_GT(Count(image, logo, [](int r, int g, int b) { return g > 150 && b > 150 && r < 120; }), 300u);
    EXPECT_GT(Count(image, logo, [](int r, int g, int b) { return r > 100 && b > 150 && g < r; }), 100u);

    // Frozen: nothing of the hologram moves. Resumed: it turns again.
    EXPECT_EQ(HologramDifference(frozen1, frozen2), 0u);
    EXPECT_GT(HologramDifference(resumed1, resumed2), 2000u);
    // The stronger bloom shows while time still stands.
    EXPECT_GT(HologramDifference(frozen2, slid), 2000u);

    for (const std::string& shot : {look, frozen1, frozen2, slid, resumed1, resumed2})
        std::filesystem::remove(shot);
}

// Resized four times, the window keeps showing the scene at its new size (the re-created swap
// chain and the rebuilt materials in use); closing it ends the demo with status 0.
TEST_F(DemoE2e, KeepsDrawingThroughResizesAndEndsWithStatusZeroWhenClosed)
{
    const RunFolderCopy folder("resize");
    struct Size
    {
        uint32_t width, height;
    };
    const std::vector<Size> sizes{{800, 600}, {1200, 500}, {640, 900}, {1600, 900}};
    std::vector<std::string> actions{"frame 120", StartUp()};
    for (size_t i = 0; i < sizes.size(); ++i)
    {
        actions.push_back("resize " + std::to_string(sizes[i].width) + " " + std::to_string(sizes[i].height));
        actions.push_back("sleep 5"); // re-creation rebuilds the 16384 x 8192 atlas too
        actions.push_back("shot " + Shot("resize" + std::to_string(i)));
    }
    actions.push_back("close");
    actions.push_back("sleep 4");
    const DemoRun run = Drive("ZT_CLOSE_WINDOW=" ZT_CLOSE_WINDOW, "resize", "", folder.Path(), actions);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    // The swap chain was made once at start and again for each new size.
    EXPECT_GE(std::count(run.out.begin(), run.out.end(), "Present Mode:: V-Sync"), 5);

    for (size_t i = 0; i < sizes.size(); ++i)
    {
        SCOPED_TRACE("size " + std::to_string(i));
        const std::string path = Shot("resize" + std::to_string(i));
        const RgbaImage image = LoadPng(path);
        std::filesystem::remove(path);
        ASSERT_EQ(image.width, sizes[i].width);
        ASSERT_EQ(image.height, sizes[i].height);
        // The whole frame is scaled into the window: the hologram stays around the centre.
        const Rect centre{image.width * 3 / 10, image.height / 5, image.width * 2 / 5, image.height * 3 / 5};
        EXPECT_GT(
            Count(image, centre, [](int r, int g, int b) { return Brightest(r, g, b) > 120 && g - r > 30; }),
            centre.width * centre.height / 200);
    }
}

// A missing model, shader or texture, or a logo that cannot be decoded, ends start-up with the
// loader's message on standard error and status 1.
TEST_F(DemoE2e, AMissingAssetEndsStartUpWithItsMessage)
{
    struct Case
    {
        const char* file;
        const char* content; // empty: the file is missing
        const char* message;
    };
    const Case cases[] = {
        {"volumetric_hologram_demo.obj", "",
         // The reader's error text ends its own line; main writes one line all the same.
         "ZETORIVN ERROR:: Cannot open file [Resources/Models/volumetric_hologram_demo.obj]\n"},
        {"PostProcess.frag.spv", "",
         "ZETORVIN ERROR::Failed to Open File: Resources/Shaders/Compiled/PostProcess.frag.spv\n"},
        {"TerrainRVT.comp.spv", "",
         "ZETORVIN ERROR::Failed to Open File: Resources/Shaders/Compiled/TerrainRVT.comp.spv\n"},
        {"Heightmap_H.tga", "",
         "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/Heightmap_H.tga]\n"},
        // The logo is loaded as a texture before it becomes the window's icon, so a broken file
        // already ends the texture loading.
        {"ZetorvinLogo.tga", "not an image",
         "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/ZetorvinLogo.tga]: "
         "unknown image type\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        const RunFolderCopy folder("asset", {{c.file, c.content}});
        const DemoRun run = Drive("", "asset", "", folder.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
    }
}
