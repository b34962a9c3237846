/*
 * Ties panel labels, ranges and formats to tuning fields through member pointers, so that one
 * piece of widget code can serve a whole table with any TuningParameters object. The animation
 * functions turn a combo index into a table entry, clear the progress of the others and compute
 * the looping progress for auto-play. The timing functions build the rows once for the process and
 * decide from two counters whether a frame shows nothing, stored values or fresh samples.
 */
#include "TuningPanel.hpp"

#include "PassIds.hpp"

#include <algorithm>
#include <cmath>

namespace Zetorvin
{

using P = TuningParameters;

const std::array<SliderControl, 5> kBloomSliders = {{
    {"Downsample Spread", &P::downsampleSpread, 0.0f, 4.0f, "%.1f"},
    {"Upsample Spread", &P::upsampleSpread, 0.0f, 4.0f, "%.1f"},
    {"Intensity", &P::intensity, 0.0f, 12.0f, "%.2f"},
    {"Pulse Boost", &P::pulseBoost, 0.0f, 3.0f, "%.1f"},
    {"Pulse Rate", &P::pulseRate, 0.0f, 8.0f, "%.1f"},
}};

const std::array<CheckboxControl, 7> kFeatureFlagCheckboxes = {{
    {"Enable Strobing", &P::enableStrobing},
    {"Enable Cam Dist Scaling", &P::enableCamDistScaling},
    {"Billboard Per Quad", &P::billboardPerQuad},
    {"Enable Anim Pattern", &P::enableAnimPattern},
    {"Enable Lighting", &P::enableLighting},
    {"Enable Billboarding", &P::enableBillboarding},
    {"Enable View Culling", &P::enableViewCulling},
}};

const std::array<SliderControl, 11> kHologramSliders = {{
    {"Pattern Repeat", &P::patternRepeat, 0.01f, 2.0f, "%.2f"},
    {"Pattern Rate", &P::patternRate, 0.0f, 5.0f, "%.1f"},
    {"Pattern Density", &P::patternDensity, 0.0f, 1.0f, "%.2f"},
    {"View Cull Threshold", &P::viewCullThreshold, -1.0f, 1.0f, "%.1f"},
    {"Strobe Gradient", &P::strobeGradient, 0.2f, 2.0f, "%.1f"},
    {"Strobe Slice", &P::strobeSlice, 1.1f, 6.0f, "%.1f"},
    {"Tile Scale Min", &P::tileScaleMin, 0.0f, 0.5f, "%.2f"},
    {"Tile Scale Max", &P::tileScaleMax, 0.05f, 4.0f, "%.2f"},
    {"Cam Dist Influence", &P::camDistInfluence, 1.0f, 100.0f, "%.0f"},
    {"Cam Dist Expo", &P::camDistExpo, 0.1f, 4.0f, "%.2f"},
    {"Emissive Intensity", &P::emissiveIntensity, 0.0f, 1.0f, "%.2f"},
}};

const std::array<SliderControl, 5> kUndulationSliders = {{
    {"Undulate XZ Extents", &P::undulateXZExtents, 0.0f, 8.0f, "%.2f"},
    {"Undulate Y Extents", &P::undulateYExtents, 0.0f, 8.0f, "%.2f"},
    {"Fringe Expo", &P::fringeExpo, 0.01f, 16.0f, "%.2f"},
    {"Undulate Rate", &P::undulateRate, 0.1f, 5.0f, "%.2f"},
    {"Undulate Offset Scale", &P::undulateOffsetScale, 1.0f, 80.0f, "%.1f"},
}};

const SliderControl kAnimExtentsSlider = {"Anim Extents", &P::animExtents, 0.0f, 1.0f, "%.2f"};

const std::array<AnimationChoice, 4> kAnimations = {{
    {"Tornado", 1.0f, &P::tornadoProgress},
    {"Explosion", 1.5f, &P::explosionProgress},
    {"Burst", 1.2f, &P::burstProgress},
    {"Gridify", 1.5f, &P::gridifyProgress},
}};

// Defined after kAnimations because objects in one file are initialised in order of definition. A
// new animation needs a name here too, and both array sizes raised.
const std::array<const char*, 4> kAnimationNames = {kAnimations[0].name, kAnimations[1].name,
                                                    kAnimations[2].name, kAnimations[3].name};

const AnimationChoice& ChosenAnimation(int32_t animationIndex)
{
    // Both ends are checked: -1 and 4 give item 0, while 3 gives "Gridify".
    const bool inRange = animationIndex >= 0 && static_cast<size_t>(animationIndex) < kAnimations.size();
    return kAnimations[inRange ? static_cast<size_t>(animationIndex) : 0];
}

float& SelectAnimation(TuningParameters& tuning, int32_t animationIndex)
{
    const AnimationChoice& chosen = ChosenAnimation(animationIndex);
    // Compares progress fields rather than indices, so an index that fell back to the first item
    // still keeps that item's progress. The chosen value is left as it is, so repeated calls do
    // not restart it.
    for (const AnimationChoice& choice : kAnimations)
        if (choice.progress != chosen.progress)
            tuning.*choice.progress = 0.0f;
    return tuning.*chosen.progress;
}

float AutoPlayProgress(float animRate, float time, float period)
{
    const float x = animRate * time;
    // Subtracts the whole periods already passed; the period must not be 0. With rate 0.5 and
    // period 1.5, time 4 gives x = 2, less one period = 0.5; time 2.6 gives 1.3, which is clamped
    // to 1.
    return std::clamp(x - std::floor(x / period) * period, 0.0f, 1.0f);
}

std::vector<TimingStat> MakeTimingRows()
{
    std::vector<TimingStat> rows;
    // The order is fixed by kFpsRow (0) and kTotalRow (5), and TimingTableRows skips exactly the
    // first row.
    rows.emplace_back("FPS", false, false, 0, 0);
    rows.emplace_back("Shadow Pass", false, false, ShadowPass, 0);
    rows.emplace_back("Main Pass", false, false, MainPass, 0);
    rows.emplace_back("Sorted Pass", false, false, SortedPass, 0);
    rows.emplace_back("Post Process Pass", false, false, BloomDownHalfPass, PostProcessPass);
    rows.emplace_back("TOTAL", true, false, ComputePass, UIPass);
    return rows;
}

std::vector<TimingStat>& TimingRows()
{
    static std::vector<TimingStat> rows = MakeTimingRows();
    return rows;
}

TimingFrame ClassifyTimingFrame(uint64_t frameCounter, int32_t sampleCounter)
{
    // Tested first, so frames 0 and 1 stay hidden even when the sample counter is 0.
    if (frameCounter < 2)
        return TimingFrame::Hidden;
    return sampleCounter == 0 ? TimingFrame::Sampled : TimingFrame::Stored;
}

} // namespace Zetorvin
