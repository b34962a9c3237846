/*
 * Turns the tuning values into the blocks that the bloom and hologram shaders read. The bloom
 * block also depends on time, while the hologram block is a field-by-field copy with booleans as
 * floats. No state is kept, so equal inputs give equal blocks.
 */
#include "EffectUniforms.hpp"

#include <cmath>

namespace Zetorvin
{

namespace
{
float Flag(bool value)
{
    return value ? 1.0f : 0.0f;
}
} // namespace

BloomUniforms MakeBloomUniforms(const TuningParameters& tuning, float time)
{
    // Maps the sine from -1..1 to 0..1. At time 0, or with a pulse rate of 0, s is 0.5, so the
    // bloom sits midway in its swing.
    const float s = (std::sin(time * tuning.pulseRate) + 1.0f) * 0.5f;
    BloomUniforms block;
    block.downsampleSpread = tuning.downsampleSpread;
    block.filterScale = 1.0f;
    // Blends from 1 to 1 + pulseBoost, then scales. With intensity 2 and boost 0.5, s = 0 gives 2,
    // s = 0.5 gives 2.5 and s = 1 gives 3.
    block.intensity = ((tuning.pulseBoost + 1.0f) * s + (1.0f - s)) * tuning.intensity;
    block.unused = 0.0f;
    return block;
}

HologramUniforms MakeHologramUniforms(const TuningParameters& tuning)
{
    // The reserved floats are not assigned below and stay 0 from their initialisers.
    HologramUniforms block;
    block.patternRepeat = tuning.patternRepeat;
    block.patternRate = tuning.patternRate * 0.1f;
    block.enableStrobing = Flag(tuning.enableStrobing);
    block.enableViewCulling = Flag(tuning.enableViewCulling);
    block.viewCullThreshold = tuning.viewCullThreshold;
    block.tileScaleMax = tuning.tileScaleMax;
    block.camDistInfluence = tuning.camDistInfluence;
    block.camDistExpo = tuning.camDistExpo;
    block.enableCamDistScaling = Flag(tuning.enableCamDistScaling);
    block.tileScaleMin = tuning.tileScaleMin;
    block.enableBillboarding = Flag(tuning.enableBillboarding);
    block.billboardPerQuad = Flag(tuning.billboardPerQuad);
    block.emissiveIntensity = tuning.emissiveIntensity;
    block.undulateXZExtents = tuning.undulateXZExtents;
    block.enableAnimPattern = Flag(tuning.enableAnimPattern);
    block.undulateYExtents = tuning.undulateYExtents;
    block.tornadoProgress = tuning.tornadoProgress;
    block.explosionProgress = tuning.explosionProgress;
    block.enableLighting = Flag(tuning.enableLighting);
    block.fringeExpo = tuning.fringeExpo;
    block.undulateRate = tuning.undulateRate;
    block.undulateOffsetScale = tuning.undulateOffsetScale;
    block.burstProgress = tuning.burstProgress;
    block.gridifyProgress = tuning.gridifyProgress;
    block.strobeGradient = tuning.strobeGradient;
    block.strobeSlice = tuning.strobeSlice;
    block.animExtents = tuning.animExtents;
    block.patternDensity = tuning.patternDensity;
    return block;
}

} // namespace Zetorvin
