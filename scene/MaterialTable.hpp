#pragma once

#include "TextureInfo.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Zetorvin
{

// The application's twelve pass materials as plain data: for each, the pass whose render pass
// it is made for, the pipeline numbers, the shaders by name and what each binding of descriptor
// set 0 binds (binding i is entry i). The application builds its materials from these rows, and
// the asset checks read from them which shader and texture files the application needs.
struct MaterialTable
{
    // What a binding binds: one of the per-frame uniform sets, a registered texture, or a
    // pass-output attachment (one descriptor per attachment copy).
    enum class Resource : uint32_t
    {
        SceneUniforms,
        ShadowUniforms,
        BloomUniforms,
        HologramUniforms,
        PageTable,
        Texture,
        Attachment,
    };

    struct Binding
    {
        Resource resource;
        const TextureInfo* texture = nullptr; // the catalogue entry, for Resource::Texture
        uint32_t attachmentId = 0;            // for Resource::Attachment
    };

    struct Row
    {
        std::string name; // the material's registry key, a catalogue material name
        uint32_t passId;
        uint32_t blendMode;
        uint32_t materialType;
        uint32_t cullMode;           // VkCullModeFlags
        uint32_t pushConstantStages; // VkShaderStageFlags
        std::string vertexShader;
        std::string fragmentShader; // empty: the material has no fragment stage
        std::vector<Binding> bindings;
    };

    // In the order the materials are made.
    static const std::vector<Row> rows;
};

} // namespace Zetorvin
