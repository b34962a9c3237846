/*
 * Turns a material's binding list into pool sizes, layout bindings and one list of writes per
 * frame. The checks run first and the later loops lean on them: they dereference each binding,
 * take a remainder by its info count and step over a storage partner without testing again. The
 * writes carry indices instead of Vulkan handles, so they have to be applied with the same binding
 * list.
 */
#include "DescriptorPlan.hpp"

#include <stdexcept>
#include <string>

namespace Zetorvin
{

namespace
{

bool IsImageType(uint32_t type)
{
    return type == VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER || type == VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
}

bool IsSupportedType(uint32_t type)
{
    return IsImageType(type) || type == VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER ||
           type == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
}

[[noreturn]] void Refuse(const std::string& what, size_t binding)
{
    throw std::runtime_error("ZETORVIN ERROR::" + what + " (binding " + std::to_string(binding) + ")");
}

} // namespace

DescriptorPlan PlanDescriptors(const std::vector<std::shared_ptr<BindingInfo>>& bindings, uint32_t frameCount)
{
    // Everything is checked first, so a refused list never reaches the pool or the layout.
    for (size_t b = 0; b < bindings.size(); ++b)
    {
        const BindingInfo* info = bindings[b].get();
        if (info == nullptr)
            Refuse("Missing BindingInfo", b);
        if (!IsSupportedType(info->descriptorType))
            throw std::runtime_error("ZETORVIN ERROR::Invalid DescriptorInfo");
        if (info->infos.empty())
            Refuse("BindingInfo has no descriptor infos", b);
        if (info->dynamic && !IsImageType(info->descriptorType))
            Refuse("Only image bindings can be dynamic", b);
    }
    // Pairs are taken from the front, so three storage bindings in a row are refused: 0 and 1 form
    // a pair and 2 is left without a partner.
    for (size_t b = 0; b < bindings.size(); ++b)
    {
        if (bindings[b]->descriptorType != VK_DESCRIPTOR_TYPE_STORAGE_BUFFER)
            continue;
        if (b + 1 >= bindings.size() || bindings[b + 1]->descriptorType != VK_DESCRIPTOR_TYPE_STORAGE_BUFFER)
            Refuse("Storage buffer binding has no storage partner", b);
        ++b; // the partner is consumed by this pair
    }

    DescriptorPlan plan;
    plan.poolSizes.reserve(bindings.size());
    plan.layoutBindings.reserve(bindings.size());
    for (size_t b = 0; b < bindings.size(); ++b)
    {
        const auto type = static_cast<VkDescriptorType>(bindings[b]->descriptorType);
        // One descriptor of this type for each frame's set. Bindings of the same type give
        // separate entries, which Vulkan adds up.
        plan.poolSizes.push_back({type, frameCount});
        VkDescriptorSetLayoutBinding layout{};
        layout.binding = static_cast<uint32_t>(b);
        layout.descriptorType = type;
        layout.descriptorCount = 1;
        layout.stageFlags = bindings[b]->stageFlags;
        layout.pImmutableSamplers = nullptr;
        plan.layoutBindings.push_back(layout);
        if (bindings[b]->dynamic)
            plan.dynamicBindings.push_back(static_cast<uint32_t>(b));
    }

    plan.frameWrites.resize(frameCount);
    for (uint32_t f = 0; f < frameCount; ++f)
    {
        auto& writes = plan.frameWrites[f];
        for (uint32_t b = 0; b < bindings.size(); ++b)
        {
            const BindingInfo& info = *bindings[b];
            // Never 0, because a binding without infos was refused above; the remainders below
            // depend on that.
            const auto n = static_cast<uint32_t>(info.infos.size());
            writes.push_back({b, b, f % n, IsImageType(info.descriptorType)});
            if (info.descriptorType == VK_DESCRIPTOR_TYPE_STORAGE_BUFFER)
            {
                // Moves on to the partner, whose own infos are not used. With two infos, frame 0
                // writes infos 0 and 1 and frame 1 writes 1 and 0, so the pair swaps roles each
                // frame; with a single info both bindings get the same buffer.
                ++b;
                writes.push_back({b, b - 1, (f + 1) % n, false});
            }
        }
    }
    return plan;
}

} // namespace Zetorvin
