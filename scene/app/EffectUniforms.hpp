#pragma once

#include "TuningParameters.hpp"

#include <cstddef>

namespace Zetorvin
{

// The bloom chain's per-frame block (declared for the shaders in shaders/PostProcessBlocks.glsl).
struct BloomUniforms
{
    float downsampleSpread = 0.0f;
    float filterScale = 1.0f;
    float intensity = 0.0f; // pulsed
    float unused = 0.0f;
};

// The volumetric hologram's per-frame block: every field is a tuning value, booleans as 1 or 0
// (declared for the shaders in shaders/SceneBlocks.glsl).
struct HologramUniforms
{
    float patternRepeat = 0.0f;
    float patternRate = 0.0f; // the panel's rate x 0.1
    float enableStrobing = 0.0f;
    float enableViewCulling = 0.0f;
    float viewCullThreshold = 0.0f;
    float tileScaleMax = 0.0f;
    float camDistInfluence = 0.0f;
    float camDistExpo = 0.0f;
    float enableCamDistScaling = 0.0f;
    float tileScaleMin = 0.0f;
    float enableBillboarding = 0.0f;
    float billboardPerQuad = 0.0f;
    float emissiveIntensity = 0.0f;
    float undulateXZExtents = 0.0f;
    float enableAnimPattern = 0.0f;
    float undulateYExtents = 0.0f;
    float tornadoProgress = 0.0f;
    float explosionProgress = 0.0f;
    float enableLighting = 0.0f;
    float fringeExpo = 0.0f;
    float undulateRate = 0.0f;
    float undulateOffsetScale = 0.0f;
    float burstProgress = 0.0f;
    float gridifyProgress = 0.0f;
    float strobeGradient = 0.0f;
    float strobeSlice = 0.0f;
    float animExtents = 0.0f;
    float patternDensity = 0.0f;
    float reserved[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

static_assert(sizeof(BloomUniforms) == 16);
static_assert(offsetof(BloomUniforms, intensity) == 8);
static_assert(offsetof(HologramUniforms, patternRepeat) == 0);
static_assert(offsetof(HologramUniforms, enableViewCulling) == 12);
static_assert(offsetof(HologramUniforms, enableCamDistScaling) == 32);
static_assert(offsetof(HologramUniforms, emissiveIntensity) == 48);
static_assert(offsetof(HologramUniforms, undulateYExtents) == 60);
static_assert(offsetof(HologramUniforms, tornadoProgress) == 64);
static_assert(offsetof(HologramUniforms, enableLighting) == 72);
static_assert(offsetof(HologramUniforms, burstProgress) == 88);
static_assert(offsetof(HologramUniforms, strobeGradient) == 96);
static_assert(offsetof(HologramUniforms, patternDensity) == 108);
static_assert(offsetof(HologramUniforms, reserved) == 112);
static_assert(sizeof(HologramUniforms) == 128);

// The bloom block at time t: the intensity swings between "Intensity" and
// "Intensity" x (1 + "Pulse Boost") with period 2 pi / "Pulse Rate".
BloomUniforms MakeBloomUniforms(const TuningParameters& tuning, float time);
HologramUniforms MakeHologramUniforms(const TuningParameters& tuning);

} // namespace Zetorvin
