/*
 * Builds a uniform-buffer binding from a set of buffers, with one info covering the whole of each
 * buffer, in the set's order.
 */
#include "BindingInfo.hpp"

#include <algorithm>

namespace Zetorvin
{

std::unique_ptr<BindingInfo> MakeUniformBindingInfo(const UniformSet& buffers, uint32_t stageFlags)
{
    auto binding = std::make_unique<BindingInfo>();
    binding->descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    binding->stageFlags = stageFlags;
    for (const std::shared_ptr<ZeBuffer>& buffer : buffers)
    {
        DescriptorInfo info{};
        info.buffer = {buffer->buffer, 0, VK_WHOLE_SIZE};
        binding->infos.push_back(info);
        // The first buffer sets the size outright: the field starts at 0, and a minimum taken
        // against that would stay 0.
        binding->wholeSize = binding->infos.size() == 1 ? buffer->bufferSize
                                                        : std::min(binding->wholeSize, buffer->bufferSize);
    }
    return binding;
}

} // namespace Zetorvin
