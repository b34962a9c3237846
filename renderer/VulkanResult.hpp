#pragma once

#include <cstdint>
#include <vector>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

// The one check of a Vulkan call's result. An error code raises
// "ZETORVIN ERROR::<call> failed: <what> (<code>)", for example
// "ZETORVIN ERROR::vkWaitForFences failed: device lost (VK_ERROR_DEVICE_LOST)"; any other result
// (VK_SUCCESS, or a success code such as VK_INCOMPLETE or VK_NOT_READY that the caller reads)
// is handed back.
VkResult CheckVkResult(VkResult result, const char* call);

// Vulkan's two-call enumeration, both calls checked: `query(&count, nullptr)` for the count, then
// `query(&count, items)` for the items, which are trimmed to the count the second call gives.
template <typename T, typename Query> std::vector<T> EnumerateChecked(const char* call, Query query)
{
    uint32_t count = 0;
    CheckVkResult(query(&count, static_cast<T*>(nullptr)), call);
    std::vector<T> items(count);
    CheckVkResult(query(&count, items.data()), call);
    items.resize(count);
    return items;
}

} // namespace Zetorvin
