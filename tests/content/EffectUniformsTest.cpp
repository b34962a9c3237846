/*
 * Checks the bytes of the bloom and hologram uniform blocks built from the tuning parameters.
 * Values are read back by byte offset instead of by member name, so a field that moves within a
 * block fails even if its name is unchanged. The hologram tests share two tables that pair each
 * parameter with its offset: one test fills all of them at once, the other clears the flags one at
 * a time.
 */
#include "EffectUniforms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

using namespace Zetorvin;

namespace
{
// The float at a byte offset of a block, read as the shader reads it.
template <typename Block> float At(const Block& block, size_t offset)
{
    // Copied with memcpy, since reading the block through a float pointer could break the aliasing
    // rules. The offset plus four bytes must lie inside the block.
    float value;
    std::memcpy(&value, reinterpret_cast<const char*>(&block) + offset, sizeof(value));
    return value;
}
} // namespace

// The pulse factor s is 0.5 + 0.5 sin(rate x t). With the defaults the intensity swings between
// 1.0 (s = 0) and 1.5 (s = 1), and time 0 lies halfway at 1.25.
TEST(BloomUniforms, PulsesBetweenIntensityAndItsBoost)
{
    TuningParameters tuning;
    const BloomUniforms frozen = MakeBloomUniforms(tuning, 0.0f);
    EXPECT_EQ(At(frozen, 0), 1.5f);
    EXPECT_EQ(At(frozen, 4), 1.0f);
    EXPECT_FLOAT_EQ(At(frozen, 8), 1.25f); // s = 0.5 while time stands still
    EXPECT_EQ(At(frozen, 12), 0.0f);

    // sin(2 t) = 1 at t = pi / 4: the full boost; at 3 pi / 4 the plain intensity.
    EXPECT_FLOAT_EQ(MakeBloomUniforms(tuning, 0.7853982f).intensity, 1.5f);
    EXPECT_NEAR(MakeBloomUniforms(tuning, 2.3561945f).intensity, 1.0f, 1e-6f);

    // A rate of zero does not switch the boost off: sin(0) keeps s at 0.5, so the result stays at
    // 1.25 for any time.
    tuning.pulseRate = 0.0f;
    for (float t : {0.3f, 17.0f, 86399.0f})
        EXPECT_FLOAT_EQ(MakeBloomUniforms(tuning, t).intensity, 1.25f) << t;

    // The rate is turned on again here, so a boost of zero alone has to keep the intensity
    // constant.
    tuning.pulseRate = 2.0f;
    tuning.pulseBoost = 0.0f;
    tuning.intensity = 2.5f;
    for (float t : {0.0f, 0.4f, 1.9f})
        EXPECT_FLOAT_EQ(MakeBloomUniforms(tuning, t).intensity, 2.5f) << t;
}

namespace
{
// Every float parameter with a value of its own, and the offset the shader reads it at; two
// swapped fields or a field read from the wrong parameter show as a wrong value.
struct FloatField
{
    float TuningParameters::*parameter;
    float value;
    size_t offset;
};
// The values start at 1.01, so none can be mistaken for a set flag, which is written as 1.0. These
// 20 floats, the 7 flags and the pattern rate make 28 fields of 4 bytes and fill offsets 0 to 108
// without a gap.
const FloatField kFloatFields[] = {
    {&TuningParameters::patternRepeat, 1.01f, 0},      {&TuningParameters::viewCullThreshold, 1.02f, 16},
    {&TuningParameters::tileScaleMax, 1.03f, 20},      {&TuningParameters::camDistInfluence, 1.04f, 24},
    {&TuningParameters::camDistExpo, 1.05f, 28},       {&TuningParameters::tileScaleMin, 1.06f, 36},
    {&TuningParameters::emissiveIntensity, 1.07f, 48}, {&TuningParameters::undulateXZExtents, 1.08f, 52},
    {&TuningParameters::undulateYExtents, 1.09f, 60},  {&TuningParameters::tornadoProgress, 1.10f, 64},
    {&TuningParameters::explosionProgress, 1.11f, 68}, {&TuningParameters::fringeExpo, 1.12f, 76},
    {&TuningParameters::undulateRate, 1.13f, 80},      {&TuningParameters::undulateOffsetScale, 1.14f, 84},
    {&TuningParameters::burstProgress, 1.15f, 88},     {&TuningParameters::gridifyProgress, 1.16f, 92},
    {&TuningParameters::strobeGradient, 1.17f, 96},    {&TuningParameters::strobeSlice, 1.18f, 100},
    {&TuningParameters::animExtents, 1.19f, 104},      {&TuningParameters::patternDensity, 1.20f, 108},
};
// "Pattern Rate" reaches the shader scaled by 0.1.
constexpr float kPatternRate = 7.0f;
// Kept out of the table because the value in the block differs from the parameter: 7 arrives as
// 0.7.
constexpr size_t kPatternRateOffset = 4;

// A flag is a bool in the parameters but a float in the block, 1.0 or 0.0. It has no value of its
// own to tell it from other flags, so a swap of two shows only when one is cleared alone.
struct FlagField
{
    bool TuningParameters::*parameter;
    size_t offset;
};
const FlagField kFlagFields[] = {
    {&TuningParameters::enableStrobing, 8},        {&TuningParameters::enableViewCulling, 12},
    {&TuningParameters::enableCamDistScaling, 32}, {&TuningParameters::enableBillboarding, 40},
    {&TuningParameters::billboardPerQuad, 44},     {&TuningParameters::enableAnimPattern, 56},
    {&TuningParameters::enableLighting, 72},
};

// Sets each parameter in the tables through its member pointer; `tuning.*field.parameter` reads as
// tuning.*(field.parameter).
TuningParameters DistinctTuning()
{
    TuningParameters tuning;
    for (const FloatField& field : kFloatFields)
        tuning.*field.parameter = field.value;
    tuning.patternRate = kPatternRate;
    for (const FlagField& flag : kFlagFields)
        tuning.*flag.parameter = true;
    return tuning;
}
} // namespace

TEST(HologramUniforms, CarriesEveryTuningValueAtItsOffset)
{
    const HologramUniforms block = MakeHologramUniforms(DistinctTuning());
    for (const FloatField& field : kFloatFields)
        EXPECT_EQ(At(block, field.offset), field.value) << "offset " << field.offset;
    EXPECT_EQ(At(block, kPatternRateOffset), kPatternRate * 0.1f);
    for (const FlagField& flag : kFlagFields)
        EXPECT_EQ(At(block, flag.offset), 1.0f) << "offset " << flag.offset;
    // The fields end at byte 112; whatever follows up to the size of the block must be zero.
    for (size_t offset = 112; offset < sizeof(HologramUniforms); offset += 4)
        EXPECT_EQ(At(block, offset), 0.0f) << "offset " << offset;

    // The defaults: "Pattern Rate" 3 is written as the single-precision product 3 x 0.1.
    EXPECT_EQ(At(MakeHologramUniforms(TuningParameters{}), kPatternRateOffset), 3.0f * 0.1f);
}

// Starts from all flags set and clears one per round. For offset 32, say, only the float at 32 may
// turn to 0, and every other float must equal the one in `before`.
TEST(HologramUniforms, EachClearedCheckboxWritesZeroAtItsOwnOffsetOnly)
{
    const TuningParameters all = DistinctTuning();
    const HologramUniforms before = MakeHologramUniforms(all);
    for (const FlagField& cleared : kFlagFields)
    {
        // Names the cleared flag in each failure message, since the inner loop reports only the
        // offset that differs.
        SCOPED_TRACE("flag at offset " + std::to_string(cleared.offset));
        TuningParameters tuning = all;
        tuning.*cleared.parameter = false;
        const HologramUniforms after = MakeHologramUniforms(tuning);
        for (size_t offset = 0; offset < sizeof(HologramUniforms); offset += 4)
            EXPECT_EQ(At(after, offset), offset == cleared.offset ? 0.0f : At(before, offset))
                << "offset " << offset;
    }
}

// The two spreads differ, so taking the wrong one would put 2.75 at offset 0. With no boost the
// time of 0.3 has no effect and the intensity arrives as 4.0.
TEST(BloomUniforms, CarriesTheSpreadAndNotTheUpsampleSpread)
{
    TuningParameters tuning;
    tuning.downsampleSpread = 3.25f;
    tuning.upsampleSpread = 2.75f; // read by the post-process pushes only
    tuning.intensity = 4.0f;
    tuning.pulseBoost = 0.0f;
    const BloomUniforms block = MakeBloomUniforms(tuning, 0.3f);
    EXPECT_EQ(At(block, 0), 3.25f);
    EXPECT_EQ(At(block, 4), 1.0f);
    EXPECT_FLOAT_EQ(At(block, 8), 4.0f);
    EXPECT_EQ(At(block, 12), 0.0f);
}
