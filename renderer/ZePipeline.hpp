#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

#include "PipelineConfigInfo.hpp"
#include "ShaderInfo.hpp"
#include "SpirvRules.hpp"

namespace Zetorvin
{

class ZeDevice;

// One pipeline with the shader modules it was made from (kept for the pipeline's life).
// A shader list led by a compute shader gives a compute pipeline, any other a graphics one.
// Every shader file is checked before the driver sees it: it must be valid SPIR-V whose
// interface fits `material` (the bindings and push-constant range of the pipeline's layout), the
// record's vertex input or the stage before it, and the device's features and limits.
class ZePipeline
{
public:
    static std::unique_ptr<ZePipeline> Create(ZeDevice& device, const std::vector<ShaderInfo>& shaders,
                                              PipelineConfigInfo& config, const MaterialInterface& material);

    explicit ZePipeline(ZeDevice& device);
    ~ZePipeline();
    ZePipeline(const ZePipeline&) = delete;
    ZePipeline& operator=(const ZePipeline&) = delete;

    // The compiled-shader folder, the name and the stage's suffix; "INVALID" for other stages.
    static std::string ShaderPath(const std::string& name, uint32_t stage);
    // The most bytes a shader file may hold. Real shaders take kilobytes, the largest a few
    // megabytes; the bound is far beyond them and still keeps a stray huge file (a disk image,
    // a sparse file) from being read into memory.
    static constexpr uintmax_t maxShaderFileSize = uintmax_t(64) << 20;

    // The whole file; only a regular file is opened (a folder or a pipe is refused, naming it),
    // and only one of at most `maxShaderFileSize` bytes is read (a larger one is refused, naming
    // it and its size, before any of it is read).
    static std::vector<char> ReadFile(const std::string& path);
    // Replace the record's vertex-input lists with those of the 72-byte model vertex and of the
    // 48-byte particle (vertex-input kinds 0 and 3, ApplyVertexInput).
    static void SetModelVertexInput(PipelineConfigInfo& config);
    static void SetParticleVertexInput(PipelineConfigInfo& config);

    ZeDevice& device;
    VkPipeline pipeline = VK_NULL_HANDLE;
    std::vector<VkShaderModule> shaderModules;

private:
    void CreateGraphicsPipeline(const std::vector<ShaderInfo>& shaders, PipelineConfigInfo& config,
                                const MaterialInterface& material);
    void CreateComputePipeline(const ShaderInfo& shader, PipelineConfigInfo& config,
                               const MaterialInterface& material);
    // Checks the shader in `context` and makes its module; the shader then becomes the context's
    // stage before the next one.
    VkPipelineShaderStageCreateInfo CreateShaderStage(const ShaderInfo& shader, uint32_t index,
                                                      const MaterialInterface& material,
                                                      ShaderContext& context);
    ShaderContext FirstStageContext(const PipelineConfigInfo& config) const;
};

} // namespace Zetorvin
