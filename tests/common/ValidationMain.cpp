#include "ValidationLog.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <system_error>

namespace ZetorvinTest
{

namespace
{
std::filesystem::path logPath;
std::uintmax_t consumed = 0;
std::filesystem::path settingsDir;

// This layer version reads its settings from a vk_layer_settings.txt that
// VK_LAYER_SETTINGS_PATH points at: report errors and warnings into a fresh log file of this
// process (child processes, such as the demo under an end-to-end test, inherit it).
void PrepareValidationLog()
{
    if (!ValidationLayerRequested())
        return;
    std::random_device random;
    std::ostringstream name;
    name << "zetorvin-validation-" << std::hex << random() << random();
    settingsDir = std::filesystem::temp_directory_path() / name.str();
    std::filesystem::create_directories(settingsDir);
    logPath = settingsDir / "validation.log";
    std::ofstream(logPath).close();
    std::ofstream settings(settingsDir / "vk_layer_settings.txt");
    settings << "khronos_validation.debug_action = VK_DBG_LAYER_ACTION_LOG_MSG\n"
             << "khronos_validation.report_flags = error,warn\n"
             << "khronos_validation.log_filename = " << logPath.string() << "\n";
    // Synchronisation validation on request: it finds hazards between passes and frames.
    if (std::getenv("ZT_SYNC_VALIDATION"))
        settings
            << "khronos_validation.enables = VK_VALIDATION_FEATURE_ENABLE_SYNCHRONIZATION_VALIDATION_EXT\n";
    settings.close();
    setenv("VK_LAYER_SETTINGS_PATH", settingsDir.c_str(), 1);
}
} // namespace

bool ValidationLayerRequested()
{
    const char* layers = std::getenv("VK_INSTANCE_LAYERS");
    return layers && std::string(layers).find("VK_LAYER_KHRONOS_validation") != std::string::npos;
}

std::string TakeNewValidationMessages()
{
    if (logPath.empty())
        return {};
    std::ifstream in(logPath, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(consumed));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    consumed += text.size();
    return text;
}

void ValidatedTest::SetUp()
{
    TakeNewValidationMessages();
}

void ValidatedTest::TearDown()
{
    const std::string messages = TakeNewValidationMessages();
    EXPECT_TRUE(messages.empty()) << "validation layer reported:\n" << messages;
}

} // namespace ZetorvinTest

namespace
{
// The UI writes its settings file into the working directory when it shuts down, and tests run
// in the demo's run folder: put back what was there, so that no test's panel layout becomes the
// one the demo (or the next test) starts with.
class UiSettingsGuard
{
public:
    UiSettingsGuard() : existed(std::filesystem::is_regular_file(path))
    {
        if (existed)
        {
            std::ifstream in(path, std::ios::binary);
            content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    ~UiSettingsGuard()
    {
        std::error_code error;
        if (!existed)
            std::filesystem::remove(path, error);
        else
            std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    }

private:
    const std::filesystem::path path = "imgui.ini";
    bool existed;
    std::string content;
};
} // namespace

int main(int argc, char** argv)
{
    ZetorvinTest::PrepareValidationLog();
    ::testing::InitGoogleTest(&argc, argv);
    const UiSettingsGuard uiSettings;
    const int status = RUN_ALL_TESTS();
    // Anything reported outside a validated test (set-up, tear-down) still fails the run.
    const std::string rest = ZetorvinTest::TakeNewValidationMessages();
    if (!rest.empty())
    {
        std::cerr << "validation layer reported outside a test:\n" << rest;
        return 1;
    }
    if (!ZetorvinTest::settingsDir.empty() && !std::getenv("ZT_KEEP_VALIDATION_LOG"))
        std::filesystem::remove_all(ZetorvinTest::settingsDir);
    return status;
}
