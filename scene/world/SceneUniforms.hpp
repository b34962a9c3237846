#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <cstdint>

namespace Zetorvin
{

// One point light as the shaders see it.
struct PointLightEntry
{
    glm::vec4 position{0.0f}; // translation, w = 1
    glm::vec4 color{0.0f};    // r, g, b of the entity; w = intensity
};

// One shadow-casting light as the shaders see it.
struct ShadowLightEntry
{
    glm::vec4 position{0.0f};  // translation, w = 0
    glm::vec4 direction{0.0f}; // unit vector, w = 0
    glm::vec4 color{0.0f};     // r, g, b of the entity; w = intensity
};

// The per-frame camera and light block (std140; declared for the shaders in
// shaders/SceneBlocks.glsl with the same offsets).
struct SceneUniforms
{
    static constexpr uint32_t MaxPointLights = 10;
    static constexpr uint32_t MaxShadowLights = 2;

    glm::mat4 projection{1.0f};
    glm::mat4 view{1.0f};
    glm::mat4 inverseView{1.0f};
    glm::mat4 lightViewProjection{1.0f};
    glm::vec4 ambient{1.0f, 1.0f, 1.0f, 0.01f};
    std::array<PointLightEntry, MaxPointLights> pointLights{};
    std::array<ShadowLightEntry, MaxShadowLights> shadowLights{};
    uint32_t pointLightCount = 0;
    uint32_t shadowLightCount = 0;
    float deltaTime = 0.0f;
    float time = 0.0f;
    float renderWidth = 1920.0f;
    float renderHeight = 1080.0f;
};

static_assert(sizeof(PointLightEntry) == 32);
static_assert(sizeof(ShadowLightEntry) == 48);
static_assert(offsetof(SceneUniforms, projection) == 0);
static_assert(offsetof(SceneUniforms, view) == 64);
static_assert(offsetof(SceneUniforms, inverseView) == 128);
static_assert(offsetof(SceneUniforms, lightViewProjection) == 192);
static_assert(offsetof(SceneUniforms, ambient) == 256);
static_assert(offsetof(SceneUniforms, pointLights) == 272);
static_assert(offsetof(SceneUniforms, shadowLights) == 592);
static_assert(offsetof(SceneUniforms, pointLightCount) == 688);
static_assert(offsetof(SceneUniforms, shadowLightCount) == 692);
static_assert(offsetof(SceneUniforms, deltaTime) == 696);
static_assert(offsetof(SceneUniforms, time) == 700);
static_assert(offsetof(SceneUniforms, renderWidth) == 704);
static_assert(offsetof(SceneUniforms, renderHeight) == 708);
static_assert(sizeof(SceneUniforms) == 712);

} // namespace Zetorvin
