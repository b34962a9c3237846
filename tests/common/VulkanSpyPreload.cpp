// Built with VulkanSpy.cpp into a library that an end-to-end test preloads into the built demo
// (LD_PRELOAD), so that the program itself meets a failing call. The call comes from the
// environment, read once as the library is loaded:
//   ZT_VULKAN_SPY_FAIL=<call>:<VkResult as a number>:<calls handed on before the first refusal>
// for example "vkWaitForFences:-4:100" (VK_ERROR_DEVICE_LOST from the 101st wait on).
#include "VulkanSpy.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
struct FailFromEnvironment
{
    FailFromEnvironment()
    {
        const char* request = std::getenv("ZT_VULKAN_SPY_FAIL");
        if (request == nullptr)
            return;
        const std::string text(request);
        const size_t first = text.find(':');
        const size_t second = text.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
        {
            std::fprintf(stderr, "VulkanSpy: ZT_VULKAN_SPY_FAIL is not <call>:<result>:<calls before>\n");
            std::abort();
        }
        const std::string call = text.substr(0, first);
        const int result = std::stoi(text.substr(first + 1, second - first - 1));
        const unsigned long before = std::stoul(text.substr(second + 1));
        ZetorvinTest::VulkanSpy::FailCall(call.c_str(), static_cast<VkResult>(result),
                                          static_cast<uint32_t>(before));
    }
} failFromEnvironment;
} // namespace
