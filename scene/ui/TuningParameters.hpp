#pragma once

namespace Zetorvin
{

// The bloom, hologram and animation values that the tuning panel edits and the effect
// uniforms carry to the shaders, with their compiled-in defaults, in panel-table order.
struct TuningParameters
{
    float downsampleSpread = 1.5f;
    float upsampleSpread = 1.1f;
    float intensity = 1.0f;
    float pulseBoost = 0.5f;
    float pulseRate = 2.0f;
    bool enableStrobing = true;
    bool enableViewCulling = true;
    bool enableCamDistScaling = true;
    bool enableBillboarding = true;
    bool billboardPerQuad = true;
    bool enableAnimPattern = true;
    bool enableLighting = true;
    float patternRepeat = 0.75f;
    float patternRate = 3.0f;
    float patternDensity = 0.85f;
    float viewCullThreshold = 0.25f;
    float tileScaleMin = 0.0f;
    float tileScaleMax = 0.85f;
    float camDistInfluence = 15.0f;
    float camDistExpo = 2.5f;
    float emissiveIntensity = 0.6f;
    float undulateXZExtents = 2.0f;
    float undulateYExtents = 2.0f;
    float fringeExpo = 2.5f;
    float undulateRate = 3.5f;
    float undulateOffsetScale = 30.0f;
    float strobeGradient = 1.0f;
    float strobeSlice = 4.0f;
    float animExtents = 0.5f;
    float tornadoProgress = 0.0f;
    float explosionProgress = 0.0f;
    float burstProgress = 0.0f;
    float gridifyProgress = 0.0f;
};

} // namespace Zetorvin
