// The one check of Vulkan results: an error raises a message naming the call and the error,
// while the success codes that callers read (a query not ready, a suboptimal swap chain, a list
// cut short) come back unchanged instead of failing.
#include "ExpectThrowMessage.hpp"

#include "VulkanResult.hpp"

#include <gtest/gtest.h>

using namespace Zetorvin;
using ZetorvinTest::ExpectThrowMessage;

TEST(VulkanResult, ErrorsRaiseNamingTheCallAndSuccessCodesComeBack)
{
    for (const VkResult success : {VK_SUCCESS, VK_NOT_READY, VK_TIMEOUT, VK_INCOMPLETE, VK_SUBOPTIMAL_KHR})
        EXPECT_EQ(CheckVkResult(success, "vkCall"), success);

    const std::pair<VkResult, const char*> errors[] = {
        {VK_ERROR_DEVICE_LOST, "ZETORVIN ERROR::vkQueueWaitIdle failed: device lost (VK_ERROR_DEVICE_LOST)"},
        {VK_ERROR_SURFACE_LOST_KHR,
         "ZETORVIN ERROR::vkQueueWaitIdle failed: surface lost (VK_ERROR_SURFACE_LOST_KHR)"},
        {VK_ERROR_OUT_OF_DATE_KHR,
         "ZETORVIN ERROR::vkQueueWaitIdle failed: swap chain out of date (VK_ERROR_OUT_OF_DATE_KHR)"},
        // A code this build does not know by name still fails, with its number.
        {static_cast<VkResult>(-1234567), "ZETORVIN ERROR::vkQueueWaitIdle failed: result -1234567"},
    };
    for (const auto& [error, message] : errors)
        ExpectThrowMessage([&] { CheckVkResult(error, "vkQueueWaitIdle"); }, message);
}
