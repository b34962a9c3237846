#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <vulkan/vulkan.h>

#include "BindingInfo.hpp"
#include "LiveObjects.hpp"
#include "MaterialCreateInfo.hpp"
#include "ShaderInfo.hpp"
#include "ZeDescriptorPool.hpp"
#include "ZeDescriptorSetLayout.hpp"
#include "ZeDescriptorWriter.hpp"
#include "ZePipeline.hpp"

namespace Zetorvin
{

class ZeDevice;
struct FrameInfo;

// Everything one draw needs besides its geometry: a pipeline and its layout, and one descriptor
// set per frame index from a pool of its own. Dynamic (attachment) bindings are re-pointed at the
// current swap-chain image's copy on the first bind of each frame.
class ZeMaterial
{
public:
    // The frame indices that own a set each.
    static constexpr uint32_t FrameCount = 2;
    // The one push-constant range covers the largest block any draw pushes.
    static constexpr uint32_t PushConstantSize = 176;

    static std::unique_ptr<ZeMaterial> Create(ZeDevice& device, MaterialCreateInfo createInfo);

    ZeMaterial(ZeDevice& device, MaterialCreateInfo createInfo);
    ~ZeMaterial();
    ZeMaterial(const ZeMaterial&) = delete;
    ZeMaterial& operator=(const ZeMaterial&) = delete;

    // Records the pipeline and the frame index's set into a command buffer in the recording
    // state; on the first bind of a frame index the dynamic bindings are re-pointed at the copy
    // of the frame's swap-chain image.
    void Bind(const FrameInfo& frameInfo, VkCommandBuffer commandBuffer, VkPipelineBindPoint bindPoint);
    void Bind(int32_t frameIndex, int32_t imageIndex, VkCommandBuffer commandBuffer,
              VkPipelineBindPoint bindPoint);

    ZeDevice& device;
    std::unique_ptr<ZeDescriptorPool> descriptorPool;
    std::unique_ptr<ZeDescriptorSetLayout> descriptorSetLayout;
    std::vector<std::unique_ptr<ZeDescriptorWriter>> descriptorWriters; // only with dynamic bindings
    std::vector<VkDescriptorSet> descriptorSets; // one per frame index; none without bindings
    std::unique_ptr<ZePipeline> pipeline;
    VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;

    // Taken over from the create record.
    VkRenderPass renderPass = VK_NULL_HANDLE;
    uint32_t blendMode = 0;
    uint32_t materialType = 0;
    uint32_t cullMode = 0;
    uint32_t pushConstantStages = 0;
    std::vector<ShaderInfo> shaders;
    std::vector<std::shared_ptr<BindingInfo>> bindings;
    uint32_t vertexInputKind = 0;
    bool hasPushConstants = true;
    bool depthTest = true;
    uint32_t colorAttachmentCount = 1;
    std::string name;

    std::unordered_map<uint32_t, std::shared_ptr<BindingInfo>> dynamicBindings;
    int32_t lastFrameIndex = -1;

private:
    void CreateDescriptors();
    void CreatePipelineLayout();
    void CreatePipeline();
    LiveCounter<LiveKind::Material> liveCounter;
};

// Refuses shader lists a material cannot be built from: an empty one, and a compute material
// type whose list is not led by a compute shader.
void CheckMaterialShaders(uint32_t materialType, const std::vector<ShaderInfo>& shaders);

// The bytes each buffer descriptor of a buffer binding covers (the smallest of its infos); 0 for
// other bindings or when one of its ranges is not known.
uint64_t BoundRange(const BindingInfo& binding);

// What a material's pipeline layout offers its shaders: binding i is bindings[i], and the
// push-constant range when the material has one.
MaterialInterface OfferedInterface(const std::vector<std::shared_ptr<BindingInfo>>& bindings,
                                   bool hasPushConstants, uint32_t pushConstantStages);

} // namespace Zetorvin
