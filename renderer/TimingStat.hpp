#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZeQuery.hpp"

namespace Zetorvin
{

inline constexpr int32_t kTimingSamplePeriod = 20; // GPU times are read on one UI frame in twenty
inline constexpr int32_t kTimingHistorySize = 60;

// One row of the timing window: the duration of one pass, or the span from one pass's begin to
// another's end (or, with `includeWait`, to the other's begin), optionally averaged.
struct TimingStat
{
    std::string name;
    bool keepHistory = false;
    bool includeWait = false;
    uint32_t startPass = 0;
    uint32_t endPass = 0; // 0: `startPass` alone
    float lastMs = 0.0f;
    float averageMs = 0.0f;
    std::vector<float> history; // kTimingHistorySize entries when keepHistory, else empty

    TimingStat() = default;
    TimingStat(std::string name, bool keepHistory, bool includeWait, uint32_t startPass,
               uint32_t endPass = 0);

    // The mean of all history entries, the unwritten (zero) ones included.
    void UpdateAverage();
};

// Sampling counters shared by every row, advanced once per UI frame by the timing section.
// timingSampleCounter is 0 on sampling frames; timingHistoryIndex is the next history entry.
extern int32_t timingSampleCounter;
extern int32_t timingHistoryIndex;
void AdvanceTimingCounters();

// The two query indices a stat reads. `second` is kWholePair when the start pass's own pair is
// read in one call.
inline constexpr uint32_t kWholePair = 0xFFFFFFFFu;
struct QuerySpan
{
    uint32_t first;
    uint32_t second;
};
// Raises the include-wait message for a stat that asks for the wait without an end pass.
// `endQuery` is the end pass's pair (unused when the stat has no end pass).
QuerySpan SelectQueries(const TimingStat& stat, const ZeQuery& startQuery, const ZeQuery& endQuery);

// Milliseconds between two timestamps of `period` nanoseconds per tick (t1 − t0 as unsigned).
float TicksToMilliseconds(uint64_t t0, uint64_t t1, float period);

// Stores a new sample and returns the value the row shows.
float RecordSample(TimingStat& stat, float ms, int32_t historyIndex);

// The value a row shows without taking a sample.
inline float ShownValue(const TimingStat& stat)
{
    return stat.keepHistory ? stat.averageMs : stat.lastMs;
}

} // namespace Zetorvin
