// A texture load reads the working folder only to name it in the message of a failed load: a
// folder that cannot be read (on Windows one whose name the code page cannot spell, here one
// that has been removed) fails no load, and a failed load still ends with its own message.
#include "GpuFixture.hpp"
#include "TestImages.hpp"

#include "ResourcePaths.hpp"
#include "ZeTexture.hpp"

#include <filesystem>

using namespace Zetorvin;
using namespace ZetorvinTest;

namespace
{
namespace fs = std::filesystem;

// Makes `folder` the working folder and removes it; the one before comes back with the object.
struct RemovedWorkingFolder
{
    explicit RemovedWorkingFolder(const fs::path& folder) : before(fs::current_path())
    {
        fs::create_directories(folder);
        fs::current_path(folder);
        fs::remove(folder);
    }
    ~RemovedWorkingFolder() { fs::current_path(before); }
    fs::path before;
};

void Load(ZeDevice& device, const std::string& path)
{
    ZeTexture::Builder builder(device, TextureInfo{"dot.tga", 0, 1, 0, 0, 0});
    builder.LoadFile(path, true);
    builder.SetUsageByType();
    ZeTexture texture(device, builder);
}
} // namespace

class TextureWorkingFolder : public GpuTest
{
protected:
    ScratchFolder folder{"working_folder"};
};

TEST_F(TextureWorkingFolder, IsReadOnlyToNameItInTheMessageOfAFailedLoad)
{
    const std::string dot = folder.File("dot.tga"); // an absolute path
    WriteBytes(dot, EncodeTga(1, 1, 4, Uniform(1, 1, 4, 0xFF336699u), false));
    const RemovedWorkingFolder removed(folder.path / "removed");
    // The catalogue keeps the folder from its first reading on; run alone, as CTest runs each
    // test, this process has not read it yet.
    try
    {
        (void)ResourcePaths::WorkingDirectory();
        GTEST_SKIP() << "the working folder was read earlier in this process";
    }
    catch (const std::runtime_error&)
    {
    }

    EXPECT_NO_THROW(Load(Device(), dot));
    try
    {
        Load(Device(), "Resources/Textures/missing.tga");
        ADD_FAILURE() << "loaded";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(),
                     "ZETORVIN ERROR::Failed to load Texture File! [Resources/Textures/missing.tga]: "
                     "no Resources/ folder in the working folder");
    }
}
