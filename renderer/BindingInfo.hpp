#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

#include "ZeBuffer.hpp"

namespace Zetorvin
{

// One descriptor's target: a buffer range or an image, as the binding's type says.
union DescriptorInfo
{
    VkDescriptorBufferInfo buffer;
    VkDescriptorImageInfo image;
};
static_assert(sizeof(DescriptorInfo) == 24);

// One binding of a material's descriptor set: one info per frame index, per attachment copy,
// per particle system, or a single one. A material points its writes into `infos`, so the list
// must not change once a material is built from it.
struct BindingInfo
{
    std::vector<DescriptorInfo> infos;
    uint32_t descriptorType = 0;
    uint32_t stageFlags = 0;
    bool dynamic = false; // re-pointed at infos[swap-chain image index] every frame
    // The bytes of the smallest buffer that a buffer info with range VK_WHOLE_SIZE binds; 0 when
    // not known (the shader check then takes no range as given).
    VkDeviceSize wholeSize = 0;
};

std::unique_ptr<BindingInfo> MakeUniformBindingInfo(const UniformSet& buffers, uint32_t stageFlags);

} // namespace Zetorvin
