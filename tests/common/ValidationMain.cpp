#include "ValidationLog.hpp"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZetorvinTest
{

namespace
{
std::filesystem::path logPath;
std::filesystem::path settingsDir;

// The layer opens its log file for writing, truncating it, at every instance it makes: in this
// process (a test with two devices) and in every child (each run of the demo under an
// end-to-end test). A plain file would keep only what the last instance reported. The log is a
// named pipe instead: opening a pipe truncates nothing, every instance's reports arrive in
// order, and a thread of this process drains them into memory so that a child writing many
// reports never blocks on a full pipe.
struct LogPipe
{
    int readEnd = -1;
    int keepOpen = -1; // a writer of our own, so the reader never sees the end of the pipe
    std::mutex mutex;
    std::string received;

    // Moves whatever the pipe holds into `received`; the caller holds the mutex.
    void DrainLocked()
    {
        char chunk[65536];
        for (;;)
        {
            const ssize_t count = read(readEnd, chunk, sizeof chunk);
            if (count > 0)
                received.append(chunk, static_cast<size_t>(count));
            else if (count < 0 && errno == EINTR)
                continue;
            else
                return; // EAGAIN: empty for now
        }
    }
};
// Never destroyed: the draining thread runs until the process ends.
LogPipe* logPipe = nullptr;

void StartDraining()
{
    logPipe = new LogPipe;
    logPipe->readEnd = open(logPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    logPipe->keepOpen = open(logPath.c_str(), O_WRONLY | O_CLOEXEC);
    if (logPipe->readEnd < 0 || logPipe->keepOpen < 0)
    {
        std::cerr << "validation log: cannot open " << logPath << "\n";
        std::exit(1);
    }
    std::thread(
        []
        {
            for (;;)
            {
                pollfd waiting{logPipe->readEnd, POLLIN, 0};
                if (poll(&waiting, 1, -1) <= 0)
                    continue;
                const std::lock_guard<std::mutex> lock(logPipe->mutex);
                logPipe->DrainLocked();
            }
        })
        .detach();
}

// This layer version reads its settings from a vk_layer_settings.txt that
// VK_LAYER_SETTINGS_PATH points at: report errors and warnings into the log pipe of this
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
    if (mkfifo(logPath.c_str(), 0600) != 0)
    {
        std::cerr << "validation log: cannot make the pipe " << logPath << "\n";
        std::exit(1);
    }
    StartDraining();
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
    if (logPipe == nullptr)
        return {};
    const std::lock_guard<std::mutex> lock(logPipe->mutex);
    logPipe->DrainLocked();
    std::string text;
    text.swap(logPipe->received);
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
