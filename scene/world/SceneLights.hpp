#pragma once

#include "DrawContext.hpp"
#include "SceneUniforms.hpp"
#include "ShadowUniforms.hpp"

#include <glm/glm.hpp>

namespace Zetorvin
{

// Moves every point light of the list by deltaTime radians about the Y axis (clockwise seen
// from above) and writes the first ten into the block with their count. Lights beyond the
// block's capacity still move; they are only not written.
void UpdatePointLights(const DrawContext& context, SceneUniforms& scene);

// For every shadow light of the list: writes its projection, moves it by deltaTime / 4 radians
// about the Y axis (the other way round), points it at the origin (its transform then holds the
// inverse view) and writes the first two into the entries of the block. The last light in list
// order, also one beyond the two entries, gives lightViewProjection and the shadow block.
void UpdateShadowLights(const DrawContext& context, SceneUniforms& scene, ShadowUniforms& shadow);

// A shadow light's view from `eye` towards the origin with +Y up; straight above or below the
// origin, where +Y lies along the view, with -Z up instead, and from the origin itself looking
// down -Y.
glm::mat4 ShadowLightView(const glm::vec3& eye);

// The projections of shadow lights: orthographic over x, y in -25 .. 25, or a 90 degree
// perspective with both x and y negated; depth 0.1 .. 1000 mapped to 0 .. 1.
glm::mat4 DirectionalShadowProjection();
glm::mat4 PerspectiveShadowProjection();

} // namespace Zetorvin
