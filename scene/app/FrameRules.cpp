/*
 * Derives a frame's clock values, projection and push blocks from the arguments alone, so the
 * caller has to keep the start and last clock readings itself.
 */
#include "FrameRules.hpp"

#include "PassIds.hpp"

#include <algorithm>
#include <cmath>

namespace Zetorvin
{

FrameTime AdvanceTime(int64_t start, int64_t last, int64_t now, bool frozen)
{
    FrameTime result;
    const float elapsed = static_cast<float>(now - start) / 1e9f;
    result.rawStep = static_cast<float>(now - last) / 1e9f;
    // rawStep has to be set before this return, or the camera would stop while time is frozen.
    if (frozen)
        return result;
    // 86410 elapsed seconds give a time of 10.
    result.time = elapsed - std::floor(elapsed / kTimeWrapSeconds) * kTimeWrapSeconds;
    result.deltaTime = std::min(kMaxDeltaTime, result.rawStep);
    return result;
}

glm::mat4 MakeProjection(VkExtent2D extent)
{
    const float aspect = static_cast<float>(extent.width) / static_cast<float>(extent.height);
    const float t = std::tan(0.65449846f); // half of 75 degrees
    glm::mat4 projection(0.0f);
    projection[0][0] = 1.0f / (-aspect * t);
    projection[1][1] = -1.0f / t;
    // far / (near - far), and below it near * far / (near - far). With w = -z, a point at z = -0.1
    // gets depth 0 and one at z = -1000 about 1.
    projection[2][2] = -1.0001f;
    projection[2][3] = -1.0f;
    projection[3][2] = -0.10001f;
    return projection;
}

float SpreadFactor(const TuningParameters& tuning, uint32_t passId)
{
    struct Spread
    {
        uint32_t passId;
        float factor;
        bool down;
    };
    // The factor follows the bloom image a pass samples: 2 for BloomHalf, 4 for BloomQuarter, 8
    // for BloomEighth and 16 for BloomSixteenth.
    constexpr Spread spreads[] = {{BloomDownHalfPass, 1.0f, true},   {BloomDownQuarterPass, 2.0f, true},
                                  {BloomDownEighthPass, 4.0f, true}, {BloomDownSixteenthPass, 8.0f, true},
                                  {BloomUpEighthPass, 16.0f, false}, {BloomUpQuarterPass, 8.0f, false},
                                  {BloomUpHalfPass, 4.0f, false},    {PostProcessPass, 2.0f, false}};
    for (const Spread& spread : spreads)
        if (spread.passId == passId)
            return spread.factor * (spread.down ? tuning.downsampleSpread : tuning.upsampleSpread);
    return 1.0f;
}

PostPushConstants MakePostPushConstants(const TuningParameters& tuning, uint32_t passId, VkExtent2D render)
{
    const float k = SpreadFactor(tuning, passId);
    PostPushConstants push;
    // At width 1920, k = 4 gives 4 / 1920 * 0.5, about 0.00104.
    push.texelStepX = k * (1.0f / static_cast<float>(render.width)) * 0.5f;
    push.texelStepY = k * (1.0f / static_cast<float>(render.height)) * 0.5f;
    return push;
}

} // namespace Zetorvin
