#pragma once

#include <vulkan/vulkan.h>

namespace Zetorvin
{

// The one check of a Vulkan call's result. An error code raises
// "ZETORVIN ERROR::<call> failed: <what> (<code>)", for example
// "ZETORVIN ERROR::vkWaitForFences failed: device lost (VK_ERROR_DEVICE_LOST)"; any other result
// (VK_SUCCESS, or a success code such as VK_INCOMPLETE or VK_NOT_READY that the caller reads)
// is handed back.
VkResult CheckVkResult(VkResult result, const char* call);

} // namespace Zetorvin
