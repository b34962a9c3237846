// The demo's load list holds no cube map, so the scene's loader meets a broken cube face only
// through a kind-5 entry of its own: the list stops there with the texture loader's message,
// nothing of the cube is registered and nothing is left behind on the device.
#include "BareScene.hpp"
#include "GpuFixture.hpp"
#include "TestImages.hpp"

#include "AssetCatalogue.hpp"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>

using namespace Zetorvin;
using namespace ZetorvinTest;

namespace
{
const std::array<std::string, 6> faceSuffixes{"_Right.png",  "_Left.png",  "_Top.png",
                                              "_Bottom.png", "_Front.png", "_Back.png"};

struct BrokenFace
{
    const char* label;
    size_t face;
    // Writes the broken face; nothing at all for a missing one.
    std::function<void(const std::string& path)> write;
    std::string reason = ""; // behind the path, where the loader knows one
};

void Missing(const std::string&) {}

void Truncated(const std::string& path)
{
    std::vector<uint8_t> png = EncodePng(4, 4, 3, Uniform(4, 4, 3, 0x405060u));
    png.resize(png.size() / 2);
    WriteBytes(path, png);
}

void NotAnImage(const std::string& path)
{
    WriteBytes(path, std::vector<uint8_t>(64, 'x'));
}
} // namespace

class CubeFaces : public ValidatedTest
{
};

TEST_F(CubeFaces, ABrokenOrMissingFaceStopsTheListWithTheLoadersMessage)
{
    const BrokenFace cases[] = {
        {"first face missing", 0, Missing},
        {"last face missing", 5, Missing},
        {"top face cut short", 2, Truncated,
         ": it is cut short: it holds less than the 4 x 4 image its header describes"},
        {"back face no image", 5, NotAnImage, ": unknown image type"}};
    for (const BrokenFace& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string stem = "ZtBrokenCube" + std::to_string(getpid());
        std::vector<std::string> written;
        for (size_t face = 0; face < faceSuffixes.size(); ++face)
        {
            const std::string path = ResourcePaths::texturesFolder + stem + faceSuffixes[face];
            if (face == c.face)
                c.write(path);
            else
                WriteBytes(path, EncodePng(4, 4, 3, Uniform(4, 4, 3, 0x202020u)));
            written.push_back(path);
        }
        {
            BareScene scene;
            const TextureInfo cube{stem, 5, VK_FILTER_LINEAR, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER, 0, 0};
            try
            {
                scene.LoadTextures({AssetCatalogue::hologramPattern, cube, AssetCatalogue::hologramBc});
                ADD_FAILURE() << "the broken face was not reported";
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_EQ(error.what(), "ZETORVIN ERROR::Failed to load Texture File! [" + written[c.face] +
                                            "]" + c.reason);
            }
            EXPECT_EQ(scene.textureRegistry.size(), 1u);
            EXPECT_TRUE(scene.textureRegistry.contains("Hologram_Pattern.tga"));
        }
        for (const std::string& path : written)
            std::filesystem::remove(path);
    }
}
