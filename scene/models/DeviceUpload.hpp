#pragma once

#include "ZeBuffer.hpp"

#include <cstdint>
#include <memory>

#include <vulkan/vulkan.h>

namespace Zetorvin
{

class ZeDevice;

// A new device-local buffer of `count` elements of `elementSize` bytes with `usage` (which must
// include TRANSFER_DST), filled from `data` through a host-visible staging buffer and one
// one-time copy of `copySize` bytes submitted to the queue of `queueKind`, which is waited for.
std::unique_ptr<ZeBuffer> UploadDeviceLocal(ZeDevice& device, const void* data, VkDeviceSize elementSize,
                                            uint32_t count, VkBufferUsageFlags usage, uint32_t copySize,
                                            uint32_t queueKind);

} // namespace Zetorvin
