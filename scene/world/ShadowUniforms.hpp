#pragma once

#include <glm/glm.hpp>

#include <cstddef>

namespace Zetorvin
{

// The per-frame block of the shadow pass: the last updated shadow light's matrices (std140;
// declared for the shaders in shaders/SceneBlocks.glsl).
struct ShadowUniforms
{
    glm::mat4 lightProjection{1.0f};
    glm::mat4 lightView{1.0f};
};

static_assert(offsetof(ShadowUniforms, lightProjection) == 0);
static_assert(offsetof(ShadowUniforms, lightView) == 64);
static_assert(sizeof(ShadowUniforms) == 128);

} // namespace Zetorvin
