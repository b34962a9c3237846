#include "SceneLights.hpp"

#include "ZeRenderer.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

namespace Zetorvin
{

namespace
{
constexpr float kNear = 0.1f;
constexpr float kFar = 1000.0f;

glm::vec3 Orbit(const glm::vec3& translation, float angle, const glm::vec3& axis)
{
    const glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), angle, axis);
    return glm::vec3(rotation * glm::vec4(translation, 1.0f));
}
} // namespace

glm::mat4 ShadowLightView(const glm::vec3& eye)
{
    // A light at the origin has no way to the origin: it looks straight down.
    const bool atOrigin = glm::dot(eye, eye) < 1e-12f;
    const glm::vec3 target = atOrigin ? eye - glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f);
    const glm::vec3 forward = glm::normalize(target - eye);
    // Straight above or below its target the usual up lies along the view, which leaves the
    // sideways axis undefined; another up that is never parallel then takes its place.
    glm::vec3 up(0.0f, 1.0f, 0.0f);
    if (glm::length(glm::cross(forward, up)) < 1e-4f)
        up = glm::vec3(0.0f, 0.0f, -1.0f);
    return glm::lookAtRH(eye, target, up);
}

glm::mat4 DirectionalShadowProjection()
{
    glm::mat4 projection(0.0f);
    projection[0][0] = 0.04f;
    projection[1][1] = 0.04f;
    projection[2][2] = -1.0f / (kFar - kNear);
    projection[3][2] = -kNear / (kFar - kNear);
    projection[3][3] = 1.0f;
    return projection;
}

glm::mat4 PerspectiveShadowProjection()
{
    const float t = std::tan(0.7853982f);
    glm::mat4 projection(0.0f);
    projection[0][0] = -1.0f / t;
    projection[1][1] = -1.0f / t;
    projection[2][2] = kFar / (kNear - kFar);
    projection[2][3] = -1.0f;
    projection[3][2] = -(kFar * kNear) / (kFar - kNear);
    projection[3][3] = 0.0f;
    return projection;
}

void UpdatePointLights(const DrawContext& context, SceneUniforms& scene)
{
    uint32_t count = 0;
    for (auto& [id, entity] : context.list)
    {
        if (!entity.pointLight)
            continue;
        glm::vec3& t = entity.transform.translation;
        t = Orbit(t, context.frameInfo.deltaTime, glm::vec3(0.0f, -1.0f, 0.0f));
        if (count == SceneUniforms::MaxPointLights)
            continue;
        scene.pointLights[count] = {glm::vec4(t, 1.0f),
                                    glm::vec4(glm::vec3(entity.color), entity.pointLight->intensity)};
        ++count;
    }
    scene.pointLightCount = count;
}

void UpdateShadowLights(const DrawContext& context, SceneUniforms& scene, ShadowUniforms& shadow)
{
    uint32_t count = 0;
    for (auto& [id, entity] : context.list)
    {
        if (!entity.shadowLight)
            continue;
        std::array<glm::mat4, 3>& matrices = *entity.shadowLight->matrices;
        matrices[0] =
            entity.shadowLight->directional ? DirectionalShadowProjection() : PerspectiveShadowProjection();

        Transform& transform = entity.transform;
        transform.translation =
            Orbit(transform.translation, context.frameInfo.deltaTime * 0.25f, glm::vec3(0.0f, 1.0f, 0.0f));
        const glm::vec3 t = transform.translation;
        const glm::vec3 direction = glm::normalize(glm::vec3(ZeEntity::TransformMatrix(transform)[2]));

        matrices[1] = ShadowLightView(t);
        matrices[2] = glm::inverse(matrices[1]);
        transform.useMatrix = true;
        transform.matrix = matrices[2];

        // Every shadow light overwrites the matrices, so the last one in list order gives them,
        // also when the block has no entry left for it.
        scene.lightViewProjection = matrices[0] * matrices[1];
        shadow.lightProjection = matrices[0];
        shadow.lightView = matrices[1];
        if (count == SceneUniforms::MaxShadowLights)
            continue; // moved like the others, but not written and not counted
        scene.shadowLights[count] = {glm::vec4(t, 0.0f), glm::vec4(direction, 0.0f),
                                     glm::vec4(glm::vec3(entity.color), entity.shadowLight->intensity)};
        ++count;
    }
    scene.shadowLightCount = count;
}

} // namespace Zetorvin
