#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <cstdint>

namespace Zetorvin
{

// The per-object push block of ordinary draws (declared for the shaders in
// shaders/SceneBlocks.glsl). Its size is the one push-constant range every material declares.
struct ObjectPushConstants
{
    glm::mat4 modelMatrix{1.0f};
    glm::mat4 normalMatrix{1.0f};
    glm::vec4 color{1.0f};
    glm::vec4 boundsMin{-1.0f};
    glm::vec4 boundsMax{1.0f};
};

// The push block of a point-light entity.
struct PointLightPushConstants
{
    glm::vec4 position{0.0f}; // translation, w = 1
    glm::vec4 color{0.0f};    // r, g, b of the entity; w = intensity
    float scale = 1.0f;       // x of the entity's scale
};

// The push block of the entity that carries the virtual texture: the component's own first
// bytes, pushed unchanged.
constexpr uint32_t VirtualTexturePushSize = 24;

// Replaces the pushed colour of a draw when enabled.
struct ColorOverride
{
    bool enabled = false;
    glm::vec4 color{0.0f};
};

static_assert(offsetof(ObjectPushConstants, modelMatrix) == 0);
static_assert(offsetof(ObjectPushConstants, normalMatrix) == 64);
static_assert(offsetof(ObjectPushConstants, color) == 128);
static_assert(offsetof(ObjectPushConstants, boundsMin) == 144);
static_assert(offsetof(ObjectPushConstants, boundsMax) == 160);
static_assert(sizeof(ObjectPushConstants) == 176);
static_assert(offsetof(PointLightPushConstants, position) == 0);
static_assert(offsetof(PointLightPushConstants, color) == 16);
static_assert(offsetof(PointLightPushConstants, scale) == 32);
static_assert(sizeof(PointLightPushConstants) == 36);

} // namespace Zetorvin
