// The main loop's time, projection and post-process push rules.
#include "FrameRules.hpp"

#include "PassIds.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace Zetorvin;

// Clock readings go in as whole nanoseconds and come out as float seconds, so this is one second
// of input.
constexpr int64_t kSecond = 1'000'000'000;
} // namespace

TEST(FrameRules, TimeRunsFreezesResumesClampsAndWraps)
{
    struct Case
    {
        const char* what;
        int64_t last;
        int64_t now;
        bool frozen;
        float time;
        // The scene's step in seconds: zero while frozen, otherwise the real step cut to at most
        // 0.5.
        float deltaTime;
        // The uncut step from last to now, which neither the freeze nor the daily wrap changes:
        // 86400 s to 86430 s gives 30, while deltaTime stops at 0.5.
        float rawStep;
    };
    const Case cases[] = {
        {"a steady frame", kSecond, kSecond + kSecond / 4, false, 1.25f, 0.25f, 0.25f},
        {"frozen by P: both zero, the camera keeps the real step", 2 * kSecond, 2 * kSecond + kSecond / 10,
         true, 0.0f, 0.0f, 0.1f},
        // Space resumes at the real elapsed time since start, not where time stopped.
        {"resumed after a long freeze", 99 * kSecond, 100 * kSecond, false, 100.0f, 0.5f, 1.0f},
        {"a pause of two seconds cuts the scene's step only", 10 * kSecond, 12 * kSecond, false, 12.0f, 0.5f,
         2.0f},
        {"exactly half a second", 10 * kSecond, 10 * kSecond + kSecond / 2, false, 10.5f, 0.5f, 0.5f},
        {"one day wraps to 0", 86400 * kSecond - kSecond / 10, 86400 * kSecond, false, 0.0f, 0.1f, 0.1f},
        {"and keeps counting from there", 86400 * kSecond, 86430 * kSecond, false, 30.0f, 0.5f, 30.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The start is 0 here, so now is also the elapsed time before the wrap at 86400 s.
        const FrameTime t = AdvanceTime(0, c.last, c.now, c.frozen);
        // Single precision, as the clock readings are converted.
        EXPECT_NEAR(t.time, c.time, 0.01f);
        // This tolerance holds only if the readings are subtracted before they become floats. Near
        // 86400 a float moves in steps of 1/128 s, so subtracting converted readings in the
        // one-day case would give about 0.1016 instead of 0.1.
        EXPECT_NEAR(t.deltaTime, c.deltaTime, 1e-4f);
        EXPECT_NEAR(t.rawStep, c.rawStep, 1e-4f);
    }
    // With the start later than 0 the time counts from the start.
    EXPECT_NEAR(AdvanceTime(5 * kSecond, 6 * kSecond, 7 * kSecond, false).time, 2.0f, 1e-5f);
}

TEST(FrameRules, ProjectionFollowsTheWindowNotTheRenderSize)
{
    // Half the vertical field of view, 37.5 degrees in radians. With t about 0.767, p[1][1] is
    // about -1.303, and an 800 x 600 window gives p[0][0] of about -0.977.
    const float t = std::tan(0.65449846f);
    struct Case
    {
        VkExtent2D window;
        float aspect;
    };
    for (const Case& c : {Case{{800, 600}, 4.0f / 3.0f}, Case{{1600, 900}, 16.0f / 9.0f},
                          Case{{1920, 1080}, 16.0f / 9.0f}, Case{{500, 1000}, 0.5f}})
    {
        SCOPED_TRACE(c.window.width);
        const glm::mat4 p = MakeProjection(c.window);
        // Both x and y mirrored; the aspect is the recovered width / height ratio.
        EXPECT_FLOAT_EQ(p[0][0], 1.0f / (-c.aspect * t));
        EXPECT_FLOAT_EQ(p[1][1] / p[0][0], c.aspect);
        EXPECT_FLOAT_EQ(p[1][1], -1.0f / t);
        // With near n = 0.1 and far f = 1000, this is f / (n - f) = 1000 / -999.9, and p[3][2]
        // below is n * f / (n - f) = -100 / 999.9.
        EXPECT_FLOAT_EQ(p[2][2], -1.0001f);
        // Indices are column, then row: this entry puts -z into w, so the divide by w shrinks
        // distant points.
        EXPECT_FLOAT_EQ(p[2][3], -1.0f);
        EXPECT_FLOAT_EQ(p[3][2], -0.10001f);
        int zeros = 0;
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 4; ++row)
                zeros += p[column][row] == 0.0f ? 1 : 0;
        // Five of the sixteen entries are set, so an added offset or shear would lower this count.
        EXPECT_EQ(zeros, 11);
    }
    // Depth 0 at the near plane (0.1) and 1 at the far plane (1000), looking down -z.
    const glm::mat4 p = MakeProjection({800, 600});
    const glm::vec4 nearPoint = p * glm::vec4(0.0f, 0.0f, -0.1f, 1.0f);
    const glm::vec4 farPoint = p * glm::vec4(0.0f, 0.0f, -1000.0f, 1.0f);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-5f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-5f);
}

TEST(FrameRules, SpreadFactorsAndTheTwoPushedBlocks)
{
    TuningParameters tuning; // spreads 1.5 down and 1.1 up
    struct Case
    {
        uint32_t pass;
        float factor;
    };
    // Each factor is a power of two times a spread: 1, 2, 4 and 8 times 1.5 on the way down, then
    // 16, 8, 4 and 2 times 1.1 on the way up. Passes outside the chain get 1 whatever the spreads
    // are.
    const Case cases[] = {{BloomDownHalfPass, 1.5f},
                          {BloomDownQuarterPass, 3.0f},
                          {BloomDownEighthPass, 6.0f},
                          {BloomDownSixteenthPass, 12.0f},
                          {BloomUpEighthPass, 17.6f},
                          {BloomUpQuarterPass, 8.8f},
                          {BloomUpHalfPass, 4.4f},
                          {PostProcessPass, 2.2f},
                          {MainPass, 1.0f},
                          {UIPass, 1.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(SpreadFactor(tuning, c.pass), c.factor, 1e-5f) << c.pass;

    const VkExtent2D render{1920, 1080};
    const PostPushConstants eighth = MakePostPushConstants(tuning, BloomDownSixteenthPass, render);
    // The step is half the spread factor over the render size: 12 * 0.5 / 1920 = 0.003125 across.
    EXPECT_FLOAT_EQ(eighth.texelStepX, 8.0f * 1.5f * 0.5f / 1920.0f);
    EXPECT_FLOAT_EQ(eighth.texelStepY, 8.0f * 1.5f * 0.5f / 1080.0f);
    EXPECT_EQ(eighth.unused0, 0.0f);
    EXPECT_EQ(eighth.unused1, 0.0f);
    const PostPushConstants final = MakePostPushConstants(tuning, PostProcessPass, render);
    EXPECT_FLOAT_EQ(final.texelStepX, 2.0f * 1.1f * 0.5f / 1920.0f);
    EXPECT_FLOAT_EQ(final.texelStepY, 2.0f * 1.1f * 0.5f / 1080.0f);

    // The spreads are read each frame: a panel change shows in the next push.
    tuning.upsampleSpread = 0.0f;
    EXPECT_EQ(MakePostPushConstants(tuning, BloomUpHalfPass, render).texelStepX, 0.0f);
    // Zeroing the up spread leaves the down passes alone: 1 * 1.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(MakePostPushConstants(tuning, BloomDownHalfPass, render).texelStepX, 0.75f / 1920.0f);
}
