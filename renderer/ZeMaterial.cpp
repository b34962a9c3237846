/*
 * Builds a material's Vulkan objects from a create record and records them into command buffers.
 * Construction runs in a fixed order: the shader list and push-constant limit are checked, then
 * the descriptor sets and their layout are made, then the pipeline layout that refers to that set
 * layout, then the pipeline that refers to the pipeline layout. The BindingInfo objects are shared
 * by pointer between the stored list and the dynamic map, and descriptor writes refer to the
 * entries inside them. Bind depends on this state: it re-points dynamic bindings when the frame
 * index changes, then binds the pipeline and that index's set.
 */
#include "ZeMaterial.hpp"

#include "DescriptorPlan.hpp"
#include "PipelineExpansion.hpp"
#include "ZeDevice.hpp"
#include "ZeRenderer.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Zetorvin
{

void CheckMaterialShaders(uint32_t materialType, const std::vector<ShaderInfo>& shaders)
{
    if (shaders.empty())
        throw std::runtime_error("ZETORVIN ERROR::Material has no shaders");
    // The empty test above has to come first, because front() on an empty vector is undefined. The
    // check runs one way: ZePipeline::Create picks compute or graphics from the first shader's
    // stage, not from the material type.
    if (materialType == MaterialTypeCompute && shaders.front().stage != VK_SHADER_STAGE_COMPUTE_BIT)
        throw std::runtime_error("ZETORVIN ERROR::Material type 4 needs a compute shader first");
}

uint64_t BoundRange(const BindingInfo& binding)
{
    if (binding.descriptorType != VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER &&
        binding.descriptorType != VK_DESCRIPTOR_TYPE_STORAGE_BUFFER)
        return 0;
    // Zero stands for "no range seen yet". It cannot be confused with a real range, because a zero
    // range leaves the function inside the loop. A binding without infos therefore also gives 0.
    uint64_t smallest = 0;
    for (const DescriptorInfo& info : binding.infos)
    {
        // VK_WHOLE_SIZE is the largest 64-bit value, so without the substitution it would pass for
        // an enormous range. With ranges 256 and VK_WHOLE_SIZE and a wholeSize of 64, smallest
        // goes 0, 256, 64.
        const uint64_t range = info.buffer.range == VK_WHOLE_SIZE ? binding.wholeSize : info.buffer.range;
        if (range == 0)
            return 0; // one of them unknown: nothing to compare with
        smallest = smallest == 0 ? range : std::min(smallest, range);
    }
    return smallest;
}

MaterialInterface OfferedInterface(const std::vector<std::shared_ptr<BindingInfo>>& bindings,
                                   bool hasPushConstants, uint32_t pushConstantStages)
{
    MaterialInterface offered;
    // The position in the list is the binding number, so entries must be added in the order of
    // bindings and none may be skipped.
    for (const std::shared_ptr<BindingInfo>& binding : bindings)
        offered.bindings.push_back({binding->descriptorType, binding->stageFlags, BoundRange(*binding)});
    offered.hasPushConstants = hasPushConstants;
    // Stages and size are zeroed together when there are no push constants, whatever stages the
    // create record named.
    offered.pushConstantStages = hasPushConstants ? pushConstantStages : 0;
    offered.pushConstantSize = hasPushConstants ? ZeMaterial::PushConstantSize : 0;
    return offered;
}

std::unique_ptr<ZeMaterial> ZeMaterial::Create(ZeDevice& device, MaterialCreateInfo createInfo)
{
    return std::make_unique<ZeMaterial>(device, std::move(createInfo));
}

ZeMaterial::ZeMaterial(ZeDevice& device, MaterialCreateInfo createInfo)
    : device(device), renderPass(createInfo.renderPass), blendMode(createInfo.blendMode),
      materialType(createInfo.materialType), cullMode(createInfo.cullMode),
      pushConstantStages(createInfo.pushConstantStages), shaders(std::move(createInfo.shaders)),
      bindings(std::move(createInfo.bindings)), vertexInputKind(createInfo.vertexInputKind),
      hasPushConstants(createInfo.hasPushConstants), depthTest(createInfo.depthTest),
      colorAttachmentCount(createInfo.colorAttachmentCount), name(std::move(createInfo.name))
{
    // What the material cannot be built from is refused before any Vulkan object exists.
    CheckMaterialShaders(materialType, shaders);
    // Vulkan guarantees just 128 bytes of push constants, fewer than the 176 used here, so a
    // conforming device can still fail this test. Materials without push constants skip it.
    if (hasPushConstants && device.properties.limits.maxPushConstantsSize < PushConstantSize)
        throw std::runtime_error("ZETORVIN ERROR::Failed to create Pipeline Layout: the device allows " +
                                 std::to_string(device.properties.limits.maxPushConstantsSize) +
                                 " bytes of push constants, materials push up to " +
                                 std::to_string(PushConstantSize));
    // Each step reads what the one before it stored: the pipeline layout takes
    // descriptorSetLayout, and the pipeline takes pipelineLayout. The first two calls stay outside
    // the try block because no raw layout handle exists if either of them throws.
    CreateDescriptors();
    CreatePipelineLayout();
    try
    {
        CreatePipeline();
    }
    catch (...)
    {
        // The destructor does not run for a constructor that throws; the members release
        // themselves, the raw layout handle does not.
        vkDestroyPipelineLayout(device.device, pipelineLayout, nullptr);
        throw;
    }
}

ZeMaterial::~ZeMaterial()
{
    // The layout first; the members then go in reverse order: the stored lists, the pipeline with
    // its modules, the writers, the set layout, and the pool with both sets.
    vkDestroyPipelineLayout(device.device, pipelineLayout, nullptr);
}

void ZeMaterial::CreateDescriptors()
{
    const DescriptorPlan plan = PlanDescriptors(bindings, FrameCount);

    std::unordered_map<uint32_t, VkDescriptorSetLayoutBinding> layoutBindings;
    for (const VkDescriptorSetLayoutBinding& binding : plan.layoutBindings)
        layoutBindings.emplace(binding.binding, binding);
    // A material without bindings has an empty set layout and nothing to allocate: Vulkan allows
    // no pool without pool sizes, and its shaders read no set.
    if (bindings.empty())
    {
        // Returning here leaves descriptorSets empty, which is the state Bind tests before it
        // binds a set.
        descriptorSetLayout = std::make_unique<ZeDescriptorSetLayout>(device, std::move(layoutBindings));
        return;
    }
    descriptorPool = std::make_unique<ZeDescriptorPool>(device, plan.poolSizes, FrameCount, 0);
    descriptorSetLayout = std::make_unique<ZeDescriptorSetLayout>(device, std::move(layoutBindings));
    // The map key is both the index into bindings and the binding number that Bind uses to find
    // the write.
    for (uint32_t b : plan.dynamicBindings)
        dynamicBindings.emplace(b, bindings[b]);

    descriptorSets.assign(FrameCount, VK_NULL_HANDLE);
    for (uint32_t f = 0; f < FrameCount; ++f)
    {
        // Each frame index gets a writer and set of its own, so one index's set can be rewritten
        // while the GPU still reads the other's.
        auto writer = std::make_unique<ZeDescriptorWriter>(*descriptorSetLayout, *descriptorPool);
        for (const PlannedWrite& write : plan.frameWrites[f])
        {
            // Held by reference so that the writer receives the address of the entry in the shared
            // BindingInfo. A local copy would be gone before Build runs below.
            DescriptorInfo& info = bindings[write.source]->infos[write.infoIndex];
            if (write.image)
                writer->WriteImage(write.binding, &info.image);
            else
                writer->WriteBuffer(write.binding, &info.buffer);
        }
        // The pool holds exactly both sets, so this fails only when the device is out of memory.
        // A set that could not be made is never bound: the material is not made either.
        if (!writer->Build(descriptorSets[f]))
            throw std::runtime_error("ZETORVIN ERROR::Failed to allocate descriptor set");
        // Pushed once per loop pass, so descriptorWriters[f] belongs to frame index f. Without
        // dynamic bindings Bind's update loop has nothing to visit and does not index this list.
        if (!plan.dynamicBindings.empty())
            descriptorWriters.push_back(std::move(writer));
    }
}

void ZeMaterial::CreatePipelineLayout()
{
    VkPushConstantRange range{};
    range.stageFlags = pushConstantStages;
    range.offset = 0;
    range.size = PushConstantSize;

    VkPipelineLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
    // There is one set layout even for a material without bindings, where it is empty. Its
    // position makes it set 0, the set number Bind passes.
    info.setLayoutCount = 1;
    info.pSetLayouts = &descriptorSetLayout->layout;
    info.pushConstantRangeCount = hasPushConstants ? 1 : 0;
    info.pPushConstantRanges = hasPushConstants ? &range : nullptr;
    if (vkCreatePipelineLayout(device.device, &info, nullptr, &pipelineLayout) != VK_SUCCESS)
    {
        pipelineLayout = VK_NULL_HANDLE;
        throw std::runtime_error("ZETORVIN ERROR::Failed to create Pipeline Layout");
    }
}

void ZeMaterial::CreatePipeline()
{
    // The values are matched to the fields by position, so this order must follow the declaration
    // of PipelineSettings.
    PipelineSettings settings{blendMode, materialType,    cullMode,
                              depthTest, vertexInputKind, colorAttachmentCount};
    PipelineConfigInfo config = ExpandPipelineConfig(settings);
    // The material type's choices stay with the material.
    vertexInputKind = settings.vertexInputKind;
    colorAttachmentCount = settings.colorAttachmentCount;
    config.renderPass = renderPass;
    config.pipelineLayout = pipelineLayout;
    config.materialName = name;
    pipeline = ZePipeline::Create(device, shaders, config,
                                  OfferedInterface(bindings, hasPushConstants, pushConstantStages));
}

void ZeMaterial::Bind(const FrameInfo& frameInfo, VkCommandBuffer commandBuffer,
                      VkPipelineBindPoint bindPoint)
{
    Bind(frameInfo.frameIndex, frameInfo.imageIndex, commandBuffer, bindPoint);
}

void ZeMaterial::Bind(int32_t frameIndex, int32_t imageIndex, VkCommandBuffer commandBuffer,
                      VkPipelineBindPoint bindPoint)
{
    // The sign is tested before the cast. An index of -1 would also equal the initial
    // lastFrameIndex, skip the update and then index descriptorSets out of range.
    if (frameIndex < 0 || static_cast<uint32_t>(frameIndex) >= FrameCount)
        throw std::runtime_error("ZETORVIN ERROR::Material bound with frame index " +
                                 std::to_string(frameIndex));

    // The trigger is a change of frame index: binds with indices 0, 0, 1, 0 rewrite the dynamic
    // bindings on the first, third and fourth. Repeated binds must skip it, since updating a set
    // that a command buffer has already bound invalidates that command buffer unless the binding
    // was created to allow it. The GPU must also have finished the earlier work that used this
    // index's set.
    if (frameIndex != lastFrameIndex)
    {
        lastFrameIndex = frameIndex;
        for (const auto& [binding, info] : dynamicBindings)
        {
            // A dynamic binding needs one info per swap-chain image, as imageIndex selects the
            // entry directly.
            if (imageIndex < 0 || static_cast<size_t>(imageIndex) >= info->infos.size())
                throw std::runtime_error("ZETORVIN ERROR::Material binding " + std::to_string(binding) +
                                         " has no copy for image " + std::to_string(imageIndex));
            // The write keeps pointing into the BindingInfo, which lives as long as the material.
            VkWriteDescriptorSet& write = descriptorWriters[frameIndex]->writes[binding];
            write.pImageInfo = &info->infos[imageIndex].image;
            vkUpdateDescriptorSets(device.device, 1, &write, 0, nullptr);
        }
    }

    vkCmdBindPipeline(commandBuffer, bindPoint, pipeline->pipeline);
    if (!descriptorSets.empty())
        vkCmdBindDescriptorSets(commandBuffer, bindPoint, pipelineLayout, 0, 1, &descriptorSets[frameIndex],
                                0, nullptr);
}

} // namespace Zetorvin
