/*
 * Turns pairs of GPU timestamps into the milliseconds a timing row shows. SelectQueries picks the
 * two queries, TicksToMilliseconds converts their difference, and RecordSample stores it as the
 * last value or in a ring of samples whose mean is shown. The two global counters pace the
 * sampling for all rows.
 */
#include "TimingStat.hpp"

#include <stdexcept>
#include <utility>

namespace Zetorvin
{

int32_t timingSampleCounter = 0;
int32_t timingHistoryIndex = 0;

TimingStat::TimingStat(std::string statName, bool keep, bool wait, uint32_t start, uint32_t end)
    : name(std::move(statName)), keepHistory(keep), includeWait(wait), startPass(start), endPass(end)
{
    if (keepHistory)
        history.assign(kTimingHistorySize, 0.0f);
}

void TimingStat::UpdateAverage()
{
    float sum = 0.0f;
    for (float sample : history)
        sum += sample;
    // Divides by the full size even while the ring fills: a first sample of 6 ms shows as 6 / 60 =
    // 0.1.
    averageMs = sum / static_cast<float>(kTimingHistorySize);
}

void AdvanceTimingCounters()
{
    // Moves the index once per period, as a sampling frame is left, so a full ring spans 60 x 20 =
    // 1200 calls.
    if (timingSampleCounter == 0)
        timingHistoryIndex = (timingHistoryIndex + 1) % kTimingHistorySize;
    timingSampleCounter = (timingSampleCounter + 1) % kTimingSamplePeriod;
}

QuerySpan SelectQueries(const TimingStat& stat, const ZeQuery& startQuery, const ZeQuery& endQuery)
{
    if (stat.endPass == 0)
    {
        if (stat.includeWait)
            throw std::runtime_error(
                "ZETORVIN ERROR:: Flagged to calc Wait Time too, but didnt provide End Command");
        return {startQuery.start, kWholePair};
    }
    return {startQuery.start, stat.includeWait ? endQuery.start : endQuery.end};
}

float TicksToMilliseconds(uint64_t t0, uint64_t t1, float period)
{
    const uint64_t ticks = t1 - t0;
    // Nanoseconds to milliseconds: 500000 ticks of 2 ns give 1.0.
    return static_cast<float>(static_cast<double>(ticks) * static_cast<double>(period) / 1000000.0);
}

float RecordSample(TimingStat& stat, float ms, int32_t historyIndex)
{
    if (!stat.keepHistory)
    {
        stat.lastMs = ms;
        return stat.lastMs;
    }
    // A row made without its history (or an index out of range) must not write past it.
    if (stat.history.size() != static_cast<size_t>(kTimingHistorySize))
        stat.history.resize(kTimingHistorySize, 0.0f);
    stat.history[static_cast<size_t>(historyIndex) % stat.history.size()] = ms;
    stat.UpdateAverage();
    return stat.averageMs;
}

} // namespace Zetorvin
