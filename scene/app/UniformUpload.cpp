/*
 * Refuses an unmapped buffer or a block of another size before copying, so a mismatch throws with
 * the buffer untouched.
 */
#include "UniformUpload.hpp"

#include "VulkanResult.hpp"
#include "ZeDevice.hpp"

#include <cstring>
#include <stdexcept>

namespace Zetorvin
{

void UploadUniformBlock(ZeBuffer& buffer, const void* block, size_t size)
{
    if (!buffer.mapped || size != buffer.bufferSize)
        throw std::runtime_error("ZETORVIN ERROR::Uniform block does not match its buffer!");
    std::memcpy(buffer.mapped, block, size);
    VkMappedMemoryRange range{};
    range.sType = VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE;
    range.memory = buffer.memory;
    range.offset = 0;
    // Covering the whole mapping avoids rounding a partial size to nonCoherentAtomSize.
    range.size = VK_WHOLE_SIZE;
    CheckVkResult(vkFlushMappedMemoryRanges(buffer.device.device, 1, &range), "vkFlushMappedMemoryRanges");
}

} // namespace Zetorvin
