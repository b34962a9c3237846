#include "ResourcePaths.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

using namespace Zetorvin;
namespace fs = std::filesystem;

// Nothing is taken before main: the first call reads the folder that is current then. A first call
// that cannot read it (here a current folder that was removed, which has no name any more) raises
// an error naming the failure and leaves nothing behind, so a later call succeeds; once taken, the
// value stays.
TEST(WorkingDirectory, TakenAtTheFirstCallThatCanReadIt)
{
    const fs::path start = fs::current_path();
    const fs::path base = fs::temp_directory_path() /
                          ("zt-working-directory-" +
                           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(base);
    fs::create_directories(base / "removed");

    fs::current_path(base / "removed");
    fs::remove(base / "removed");
    try
    {
        const std::string taken = ResourcePaths::WorkingDirectory();
        ADD_FAILURE() << "a removed working directory was taken as \"" << taken << "\"";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_TRUE(
            std::string(error.what()).starts_with("ZETORVIN ERROR::Failed to read the working directory! "))
            << error.what();
    }

    fs::current_path(base);
    EXPECT_EQ(ResourcePaths::WorkingDirectory(), fs::canonical(base).string());
    fs::current_path(start);
    EXPECT_EQ(ResourcePaths::WorkingDirectory(), fs::canonical(base).string());
    fs::remove_all(base);
}
