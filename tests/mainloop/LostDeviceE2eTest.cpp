// The built demo on a device that is lost, at start-up or after some frames: it ends with
// status 1 and the one line of main that names the call which met the loss, with nothing
// reported by the shutdown's own waits (which fail as well) and no validation message. The loss
// comes from the tests' stand-in for the loader's functions, preloaded into the demo.
#include "DemoDriver.hpp"
#include "ValidationLog.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
using namespace ZetorvinTest;

class LostDeviceE2e : public ValidatedTest
{
};

TEST_F(LostDeviceE2e, EndsWithStatusOneAndTheLineOfTheCallThatMetTheLoss)
{
    struct Case
    {
        const char* failing; // ZT_VULKAN_SPY_FAIL: call, result, calls handed on first
        const char* line;
    };
    const Case cases[] = {
        // The renderer waits for the device before it makes its first swap chain.
        {"vkDeviceWaitIdle:-4:0",
         "ZETORVIN ERROR::vkDeviceWaitIdle failed: device lost (VK_ERROR_DEVICE_LOST)\n"},
        // A frame waits for some 17 fences: the loss comes in the second frame, which even the
        // slow sanitizer build reaches before the driver closes the window.
        {"vkWaitForFences:-4:20",
         "ZETORVIN ERROR::vkWaitForFences failed: device lost (VK_ERROR_DEVICE_LOST)\n"},
    };
    for (const Case& lost : cases)
    {
        SCOPED_TRACE(lost.failing);
        const RunFolderCopy folder("lostdevice", {});
        std::string environment =
            std::string("LD_PRELOAD=") + ZT_VULKAN_SPY_PRELOAD + " ZT_VULKAN_SPY_FAIL=" + lost.failing;
        // The sanitizer build's runtime wants to be the first library loaded, which the stand-in
        // now is.
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            environment += std::string(" ASAN_OPTIONS=") + asan + ":verify_asan_link_order=0";
        const DemoRun run = Drive(environment, "lostdevice", "", folder.Path(), {}, 3);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, lost.line);
    }
}

} // namespace
