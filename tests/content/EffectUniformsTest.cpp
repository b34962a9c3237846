#include "EffectUniforms.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Zetorvin;

namespace
{
// The float at a byte offset of a block, read as the shader reads it.
template <typename Block> float At(const Block& block, size_t offset)
{
    float value;
    std::memcpy(&value, reinterpret_cast<const char*>(&block) + offset, sizeof(value));
    return value;
}
} // namespace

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

    tuning.pulseRate = 0.0f;
    for (float t : {0.3f, 17.0f, 86399.0f})
        EXPECT_FLOAT_EQ(MakeBloomUniforms(tuning, t).intensity, 1.25f) << t;

    tuning.pulseRate = 2.0f;
    tuning.pulseBoost = 0.0f;
    tuning.intensity = 2.5f;
    for (float t : {0.0f, 0.4f, 1.9f})
        EXPECT_FLOAT_EQ(MakeBloomUniforms(tuning, t).intensity, 2.5f) << t;
}

TEST(HologramUniforms, CarriesEveryTuningValueAtItsOffset)
{
    TuningParameters tuning;
    tuning.tornadoProgress = 0.25f;
    const HologramUniforms block = MakeHologramUniforms(tuning);
    const std::pair<size_t, float> expected[] = {
        {0, 0.75f},  {4, 3.0f * 0.1f}, {8, 1.0f},   {12, 1.0f},  {16, 0.25f}, {20, 0.85f}, {24, 15.0f},
        {28, 2.5f},  {32, 1.0f},       {36, 0.0f},  {40, 1.0f},  {44, 1.0f},  {48, 0.6f},  {52, 2.0f},
        {56, 1.0f},  {60, 2.0f},       {64, 0.25f}, {68, 0.0f},  {72, 1.0f},  {76, 2.5f},  {80, 3.5f},
        {84, 30.0f}, {88, 0.0f},       {92, 0.0f},  {96, 1.0f},  {100, 4.0f}, {104, 0.5f}, {108, 0.85f},
        {112, 0.0f}, {116, 0.0f},      {120, 0.0f}, {124, 0.0f},
    };
    for (const auto& [offset, value] : expected)
        EXPECT_EQ(At(block, offset), value) << "offset " << offset;
}

TEST(HologramUniforms, ClearedCheckboxesWriteZeroAndLeaveTheRest)
{
    TuningParameters tuning;
    const HologramUniforms before = MakeHologramUniforms(tuning);
    tuning.enableStrobing = tuning.enableViewCulling = tuning.enableCamDistScaling = false;
    tuning.enableBillboarding = tuning.billboardPerQuad = tuning.enableAnimPattern = false;
    tuning.enableLighting = false;
    const HologramUniforms after = MakeHologramUniforms(tuning);
    const size_t flags[] = {8, 12, 32, 40, 44, 56, 72};
    for (size_t offset = 0; offset < sizeof(HologramUniforms); offset += 4)
    {
        const bool isFlag = std::find(std::begin(flags), std::end(flags), offset) != std::end(flags);
        EXPECT_EQ(At(after, offset), isFlag ? 0.0f : At(before, offset)) << "offset " << offset;
    }
}
