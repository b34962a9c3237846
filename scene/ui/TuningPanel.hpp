#pragma once

// The tuning panel's content as plain data, apart from the UI library: which control edits which
// tuning parameter with what label, range and format; the animation choices with their periods
// and auto-play; and the rows and sampling of the timing section. ZetorvinAppControls.cpp turns
// these into widgets.

#include "TimingStat.hpp"
#include "TuningParameters.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace Zetorvin
{

// One float slider: its label, the parameter it edits, its range and its display format.
struct SliderControl
{
    const char* label;
    float TuningParameters::*value;
    float min;
    float max;
    const char* format;
};

// One checkbox on a bool parameter.
struct CheckboxControl
{
    const char* label;
    bool TuningParameters::*value;
};

// The controls of each part of the panel, in the order the panel shows them.
extern const std::array<SliderControl, 5> kBloomSliders;
extern const std::array<CheckboxControl, 7> kFeatureFlagCheckboxes;
extern const std::array<SliderControl, 11> kHologramSliders;
extern const std::array<SliderControl, 5> kUndulationSliders;
extern const SliderControl kAnimExtentsSlider;

// The "Animation" combo: each item with its period and the progress parameter it drives.
struct AnimationChoice
{
    const char* name;
    float period;
    float TuningParameters::*progress;
};
extern const std::array<AnimationChoice, 4> kAnimations;
// The combo's items, in kAnimations's order.
extern const std::array<const char*, 4> kAnimationNames;

// Range and format of the "Slider" on the current progress and of the "Anim Rate" slider.
inline constexpr float kProgressMin = 0.0f;
inline constexpr float kProgressMax = 1.0f;
inline constexpr float kAnimRateMin = 0.0f;
inline constexpr float kAnimRateMax = 2.5f;
inline constexpr const char* kProgressFormat = "%.4f";
inline constexpr float kDefaultAnimRate = 0.5f;

// The choice an index names; an index outside the combo falls back to the first item, so a
// corrupted selection never reads past the table.
const AnimationChoice& ChosenAnimation(int32_t animationIndex);

// Makes the chosen animation's progress the current one: the other three progress values are
// set to 0. Returns the current progress value.
float& SelectAnimation(TuningParameters& tuning, int32_t animationIndex);

// Auto-play: x = rate × time, wrapped into [0, period) and clamped to 0 … 1, in single
// precision. With a period above 1 the value rests at 1 for the end of each period.
float AutoPlayProgress(float animRate, float time, float period);

// The six timing rows in their fixed order: "FPS" (shown as a line of text, not a GPU time),
// then the table's "Shadow Pass", "Main Pass", "Sorted Pass", "Post Process Pass" and "TOTAL".
std::vector<TimingStat> MakeTimingRows();
// The process-wide rows of the timing section, made on first use.
std::vector<TimingStat>& TimingRows();
inline constexpr size_t kFpsRow = 0;
inline constexpr size_t kTotalRow = 5;
// The rows of the table (every row after "FPS").
inline std::span<TimingStat> TimingTableRows(std::vector<TimingStat>& rows)
{
    return std::span<TimingStat>(rows).subspan(kFpsRow + 1);
}

// A "TOTAL" above one 60 Hz frame turns the table and the graph red.
inline constexpr float kFrameBudgetMs = 16.666666f;
inline bool OverFrameBudget(float totalMs)
{
    return totalMs > kFrameBudgetMs;
}
// The frame graph's vertical scale.
inline constexpr float kFrameGraphMaxMs = 20.833332f;

// What the timing section does in one UI frame. Hidden until two frames have ended (both query
// pools written once): nothing is shown and the counters stay. Otherwise the rows are shown,
// with new timestamps read on a sampling frame and the stored values on every other.
enum class TimingFrame
{
    Hidden,
    Stored,
    Sampled,
};
TimingFrame ClassifyTimingFrame(uint64_t frameCounter, int32_t sampleCounter);

} // namespace Zetorvin
