// Timing arithmetic of the pass timestamps.
#include "TimingStat.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{
using namespace Zetorvin;

TEST(TimingStat, AverageCountsAllSixtyEntriesIncludingUnwrittenOnes)
{
    TimingStat stat("Post", true, false, 5, 3);
    EXPECT_FLOAT_EQ(RecordSample(stat, 6.0f, 0), 0.1f) << "first sample / 60";
    for (int i = 1; i < 59; ++i)
        RecordSample(stat, 6.0f, i);
    EXPECT_LT(stat.averageMs, 6.0f);
    EXPECT_FLOAT_EQ(RecordSample(stat, 6.0f, 59), 6.0f) << "true mean after 60 samples";
    // Wrapping overwrites the oldest entry.
    EXPECT_FLOAT_EQ(RecordSample(stat, 66.0f, 0), 7.0f);
    EXPECT_EQ(stat.lastMs, 0.0f) << "an averaged row leaves lastMs alone";
    EXPECT_EQ(ShownValue(stat), stat.averageMs);
}

TEST(TimingStat, UnaveragedRowShowsTheLastSample)
{
    TimingStat stat("Shadow", false, false, 4);
    EXPECT_EQ(RecordSample(stat, 1.25f, 17), 1.25f);
    EXPECT_EQ(RecordSample(stat, 0.5f, 18), 0.5f);
    EXPECT_EQ(ShownValue(stat), 0.5f);
    EXPECT_TRUE(stat.history.empty());
}

TEST(TimingStat, QuerySelectionForPassSpanAndWait)
{
    const ZeQuery pass5(8), pass3(6);
    // One pass alone: its own pair, read in one call.
    const QuerySpan alone = SelectQueries(TimingStat("Bloom", false, false, 5), pass5, ZeQuery());
    EXPECT_EQ(alone.first, 8u);
    EXPECT_EQ(alone.second, kWholePair);
    // A span from pass 5's begin to pass 3's end, across the passes submitted between.
    const QuerySpan span = SelectQueries(TimingStat("Post", true, false, 5, 3), pass5, pass3);
    EXPECT_EQ(span.first, 8u);
    EXPECT_EQ(span.second, 7u);
    // With the wait: up to the end pass's begin.
    const QuerySpan wait = SelectQueries(TimingStat("Wait", false, true, 5, 3), pass5, pass3);
    EXPECT_EQ(wait.second, 6u);
    try
    {
        SelectQueries(TimingStat("Bad", false, true, 5, 0), pass5, ZeQuery());
        FAIL() << "include-wait without an end pass must fail";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(),
                     "ZETORVIN ERROR:: Flagged to calc Wait Time too, but didnt provide End Command");
    }
}

TEST(TimingStat, TicksBecomeMillisecondsThroughTheTimestampPeriod)
{
    EXPECT_FLOAT_EQ(TicksToMilliseconds(1000, 3'001'000, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(TicksToMilliseconds(0, 1'000'000, 52.08f), 52.08f);
    EXPECT_EQ(TicksToMilliseconds(5, 5, 1.0f), 0.0f);
    // Large absolute counters keep their precision: the difference is taken in integers.
    EXPECT_FLOAT_EQ(TicksToMilliseconds(0xFFFF'FFFF'0000'0000ull, 0xFFFF'FFFF'0000'0000ull + 2'000'000, 1.0f),
                    2.0f);
}

TEST(TimingStat, CountersSampleOneFrameInTwentyAndAdvanceTheHistoryAfterIt)
{
    timingSampleCounter = 0;
    timingHistoryIndex = 0;
    int samples = 0;
    for (int frame = 0; frame < 20 * 61; ++frame)
    {
        if (timingSampleCounter == 0)
        {
            EXPECT_EQ(timingHistoryIndex, samples % 60);
            ++samples;
        }
        AdvanceTimingCounters();
    }
    EXPECT_EQ(samples, 61);
    EXPECT_EQ(timingHistoryIndex, 1);
    timingSampleCounter = 0;
    timingHistoryIndex = 0;
}

} // namespace
