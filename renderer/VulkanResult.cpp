/*
 * Turns a failed Vulkan result into an exception whose message names the call and the error.
 * CheckVkResult tests the sign and, for an error, has DescribeVkResult look the code up in a
 * constant table. Results that are not errors go back to the caller untouched, so the caller still
 * has to tell VK_SUCCESS from the other success codes.
 */
#include "VulkanResult.hpp"

#include <stdexcept>
#include <string>

namespace Zetorvin
{

namespace
{
struct ResultText
{
    VkResult result;
    const char* code;
    const char* what;
};

// Searched from the top by value, so the order of the rows carries no meaning. Each row repeats
// the enumerator as text because C++ cannot recover its name from the value.
constexpr ResultText kResultTexts[] = {
    {VK_SUCCESS, "VK_SUCCESS", "success"},
    {VK_NOT_READY, "VK_NOT_READY", "not ready"},
    {VK_TIMEOUT, "VK_TIMEOUT", "timed out"},
    {VK_INCOMPLETE, "VK_INCOMPLETE", "incomplete"},
    {VK_SUBOPTIMAL_KHR, "VK_SUBOPTIMAL_KHR", "suboptimal swap chain"},
    {VK_ERROR_OUT_OF_HOST_MEMORY, "VK_ERROR_OUT_OF_HOST_MEMORY", "out of host memory"},
    {VK_ERROR_OUT_OF_DEVICE_MEMORY, "VK_ERROR_OUT_OF_DEVICE_MEMORY", "out of device memory"},
    {VK_ERROR_INITIALIZATION_FAILED, "VK_ERROR_INITIALIZATION_FAILED", "initialization failed"},
    {VK_ERROR_DEVICE_LOST, "VK_ERROR_DEVICE_LOST", "device lost"},
    {VK_ERROR_MEMORY_MAP_FAILED, "VK_ERROR_MEMORY_MAP_FAILED", "memory map failed"},
    {VK_ERROR_LAYER_NOT_PRESENT, "VK_ERROR_LAYER_NOT_PRESENT", "layer not present"},
    {VK_ERROR_EXTENSION_NOT_PRESENT, "VK_ERROR_EXTENSION_NOT_PRESENT", "extension not present"},
    {VK_ERROR_FEATURE_NOT_PRESENT, "VK_ERROR_FEATURE_NOT_PRESENT", "feature not present"},
    {VK_ERROR_INCOMPATIBLE_DRIVER, "VK_ERROR_INCOMPATIBLE_DRIVER", "incompatible driver"},
    {VK_ERROR_TOO_MANY_OBJECTS, "VK_ERROR_TOO_MANY_OBJECTS", "too many objects"},
    {VK_ERROR_FORMAT_NOT_SUPPORTED, "VK_ERROR_FORMAT_NOT_SUPPORTED", "format not supported"},
    {VK_ERROR_FRAGMENTED_POOL, "VK_ERROR_FRAGMENTED_POOL", "fragmented pool"},
    {VK_ERROR_OUT_OF_POOL_MEMORY, "VK_ERROR_OUT_OF_POOL_MEMORY", "out of pool memory"},
    {VK_ERROR_INVALID_EXTERNAL_HANDLE, "VK_ERROR_INVALID_EXTERNAL_HANDLE", "invalid external handle"},
    {VK_ERROR_FRAGMENTATION, "VK_ERROR_FRAGMENTATION", "fragmentation"},
    {VK_ERROR_INVALID_OPAQUE_CAPTURE_ADDRESS, "VK_ERROR_INVALID_OPAQUE_CAPTURE_ADDRESS",
     "invalid opaque capture address"},
    {VK_ERROR_SURFACE_LOST_KHR, "VK_ERROR_SURFACE_LOST_KHR", "surface lost"},
    {VK_ERROR_NATIVE_WINDOW_IN_USE_KHR, "VK_ERROR_NATIVE_WINDOW_IN_USE_KHR", "native window in use"},
    {VK_ERROR_OUT_OF_DATE_KHR, "VK_ERROR_OUT_OF_DATE_KHR", "swap chain out of date"},
    {VK_ERROR_VALIDATION_FAILED_EXT, "VK_ERROR_VALIDATION_FAILED_EXT", "validation failed"},
    {VK_ERROR_UNKNOWN, "VK_ERROR_UNKNOWN", "unknown error"},
};

// "<what> (<code>)", or the number of a code without a name here.
std::string DescribeVkResult(VkResult result)
{
    for (const ResultText& text : kResultTexts)
        if (text.result == result)
            return std::string(text.what) + " (" + text.code + ")";
    // Reached by a code that has no row, such as one from an extension; the message then carries
    // its signed number, so adding an extension does not require a new row.
    return "result " + std::to_string(static_cast<int>(result));
}
} // namespace

VkResult CheckVkResult(VkResult result, const char* call)
{
    // Vulkan gives errors negative values and success codes zero or positive ones:
    // VK_ERROR_DEVICE_LOST (-4) throws, VK_INCOMPLETE (5) is returned. The text is built only on
    // the failing path.
    if (result < 0)
        throw std::runtime_error(std::string("ZETORVIN ERROR::") + call +
                                 " failed: " + DescribeVkResult(result));
    return result;
}

} // namespace Zetorvin
