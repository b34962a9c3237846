#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <vulkan/vulkan.h>

#include "BindingInfo.hpp"

namespace Zetorvin
{

// One descriptor write of one frame's set: binding `binding` receives info `infoIndex` of the
// BindingInfo `source` (a storage pair's second binding reads the first one's infos).
struct PlannedWrite
{
    uint32_t binding = 0;
    uint32_t source = 0;
    uint32_t infoIndex = 0;
    bool image = false;
};

// Everything a material's descriptors are made from, decided before any Vulkan object exists.
// Binding i of set 0 is BindingInfo i; write i of each frame's list is the write of binding i.
struct DescriptorPlan
{
    std::vector<VkDescriptorPoolSize> poolSizes;
    std::vector<VkDescriptorSetLayoutBinding> layoutBindings;
    std::vector<std::vector<PlannedWrite>> frameWrites; // one list per frame index
    std::vector<uint32_t> dynamicBindings;              // binding numbers, each once, ascending
};

// Plans the sets of `frameCount` frame indices. Frame f takes info f mod n of each binding;
// a storage-buffer binding and the one after it form a pair fed by the first one's infos,
// f mod n and (f + 1) mod n. Refuses, with a runtime error, a missing BindingInfo or one without
// infos, an unsupported descriptor type, a storage binding without a storage partner after it,
// and a dynamic binding that is not an image binding.
DescriptorPlan PlanDescriptors(const std::vector<std::shared_ptr<BindingInfo>>& bindings,
                               uint32_t frameCount = 2);

} // namespace Zetorvin
