// The demo's test switches: how they are read, when the run ends, which frames log memory, and
// the memory log's own parsing and counts.
#include "DemoSwitches.hpp"
#include "LiveObjects.hpp"
#include "MemoryLog.hpp"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

namespace
{
using namespace Zetorvin;

// Stands a map in for the process environment, so a test sets switches without touching real
// variables. The look-up hands out pointers into that map. Several callers pass a temporary map
// and inspect the returned switches after it is gone, so no result may still point into it.
DemoSwitches Read(const std::map<std::string, std::string>& environment)
{
    return ReadDemoSwitches(
        [&](const char* name)
        {
            const auto found = environment.find(name);
            // An absent name gives null and a name set to nothing gives an empty string, the same
            // distinction getenv makes.
            return found == environment.end() ? nullptr : found->second.c_str();
        });
}

TEST(DemoSwitches, NoneSetIsTheOrdinaryDemo)
{
    // The first environment lacks the names and the second sets them to nothing; both must read as
    // unset. Only the first element spells out its type, and the braces of the second convert to
    // it.
    for (const auto& environment :
         {std::map<std::string, std::string>{}, {{"ZETORVIN_REFERENCE", ""}, {"ZETORVIN_FRAME_LIMIT", ""}}})
    {
        const DemoSwitches switches = Read(environment);
        EXPECT_FALSE(switches.Reference());
        EXPECT_EQ(switches.CaptureFrame(), 0u);
        // One million is the largest count the switches accept, so even the highest possible limit
        // would show here.
        EXPECT_FALSE(switches.Finished(1000000));
        EXPECT_FALSE(switches.LogsMemoryAt(100));
    }
}

TEST(DemoSwitches, ReferenceCapturesItsLastFrame)
{
    DemoSwitches switches = Read({{"ZETORVIN_REFERENCE", "out/demo.png"}});
    EXPECT_EQ(switches.referencePath, "out/demo.png");
    // The default is 12 frames, as the refusal message further down spells out: frame 11 goes on,
    // frame 12 is captured and ends the run.
    EXPECT_EQ(switches.CaptureFrame(), kDefaultReferenceFrames);
    EXPECT_FALSE(switches.Finished(kDefaultReferenceFrames - 1));
    EXPECT_TRUE(switches.Finished(kDefaultReferenceFrames));

    switches = Read({{"ZETORVIN_REFERENCE", "a.png"}, {"ZETORVIN_REFERENCE_FRAMES", "3"}});
    EXPECT_EQ(switches.CaptureFrame(), 3u);
    EXPECT_TRUE(switches.Finished(3));
    // Without a reference picture its frame count means nothing.
    EXPECT_FALSE(Read({{"ZETORVIN_REFERENCE_FRAMES", "3"}}).Finished(3));
}

TEST(DemoSwitches, FrameLimitAndMemoryLogFrames)
{
    const DemoSwitches switches = Read({{"ZETORVIN_FRAME_LIMIT", "1000"}, {"ZETORVIN_MEMORY_LOG", "m.txt"}});
    EXPECT_FALSE(switches.Finished(999));
    EXPECT_TRUE(switches.Finished(1000));
    struct Case
    {
        uint64_t frame;
        bool logs;
    };
    // Frame 0 is a multiple of 100 and still must not log; 99 and 101 pin the interval from both
    // sides.
    for (const Case& c : {Case{0, false}, Case{1, false}, Case{99, false}, Case{100, true}, Case{101, false},
                          Case{500, true}, Case{1000, true}})
        EXPECT_EQ(switches.LogsMemoryAt(c.frame), c.logs) << c.frame;
    // The last frame logs even off the interval.
    EXPECT_TRUE(Read({{"ZETORVIN_FRAME_LIMIT", "250"}, {"ZETORVIN_MEMORY_LOG", "m"}}).LogsMemoryAt(250));
    // Frame 100 is on the interval, so only the missing log path keeps it silent.
    EXPECT_FALSE(Read({{"ZETORVIN_FRAME_LIMIT", "250"}}).LogsMemoryAt(100));
}

TEST(DemoSwitches, BadFrameCountsAreRefusedByName)
{
    // Covers both ends of the range, a sign, trailing text, an exponent, a leading space that
    // strtoul would skip, and twenty digits that overflow 64 bits. The reference frame count is
    // checked even with no reference path set.
    for (const std::string bad : {"0", "-1", "12x", "1e3", " 5", "1000001", "99999999999999999999"})
        for (const std::string name : {"ZETORVIN_FRAME_LIMIT", "ZETORVIN_REFERENCE_FRAMES"})
        {
            try
            {
                Read({{name, bad}});
                ADD_FAILURE() << name << "=" << bad << " accepted";
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_EQ(std::string(error.what()), "ZETORVIN ERROR::" + name +
                                                         " must be a whole number from 1 to 1000000, not \"" +
                                                         bad + "\"");
            }
        }
    // The upper bound itself is accepted; 1000001 above is the first value past it.
    EXPECT_EQ(Read({{"ZETORVIN_FRAME_LIMIT", "1000000"}}).frameLimit, 1000000u);
}

// A frame limit that would end a reference run before its picture is refused with one line
// naming both counts; a limit at or above the picture's frame changes nothing (the picture ends
// the run), and without a picture any limit is the run's end.
TEST(DemoSwitches, AFrameLimitBelowTheReferenceFramesIsRefusedNamingBoth)
{
    struct Case
    {
        const char* frames; // ZETORVIN_REFERENCE_FRAMES, or "" for its default
        const char* limit;
        const char* message; // "" when accepted
    };
    // Each refused limit lies below the picture's frame, 20 under 30 and 11 under the default 12.
    // Equal counts pass, since the picture is taken on the frame where the limit falls.
    const Case cases[] = {
        {"30", "20",
         "ZETORVIN ERROR::ZETORVIN_FRAME_LIMIT (20) ends the run before the reference picture, which is "
         "taken "
         "after ZETORVIN_REFERENCE_FRAMES (30) frames"},
        {"", "11",
         "ZETORVIN ERROR::ZETORVIN_FRAME_LIMIT (11) ends the run before the reference picture, which is "
         "taken "
         "after ZETORVIN_REFERENCE_FRAMES (12) frames"},
        {"30", "30", ""},
        {"30", "31", ""},
        {"", "12", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("frames ") + c.frames + ", limit " + c.limit);
        const std::map<std::string, std::string> environment{{"ZETORVIN_REFERENCE", "ref.png"},
                                                             {"ZETORVIN_REFERENCE_FRAMES", c.frames},
                                                             {"ZETORVIN_FRAME_LIMIT", c.limit}};
        if (std::string(c.message).empty())
        {
            const DemoSwitches switches = Read(environment);
            // With 30 frames and a limit of 31 the run is over at 30, not 31, and frame 29 still
            // goes on.
            EXPECT_TRUE(switches.Finished(switches.referenceFrames));
            EXPECT_FALSE(switches.Finished(switches.referenceFrames - 1));
            continue;
        }
        try
        {
            Read(environment);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
    EXPECT_TRUE(Read({{"ZETORVIN_REFERENCE_FRAMES", "30"}, {"ZETORVIN_FRAME_LIMIT", "20"}}).Finished(20));
}

TEST(MemoryLog, FindsTheResidentSizeLine)
{
    // VmPeak comes first with the same unit, so the size has to be found by its name and not by
    // position.
    EXPECT_EQ(ParseVmRssKb("Name:\tzetorvin\nVmPeak:\t  900 kB\nVmRSS:\t  123456 kB\nVmData: 5 kB\n"),
              123456u);
    EXPECT_EQ(ParseVmRssKb("VmRSS: 7 kB"), 7u);
    EXPECT_EQ(ParseVmRssKb("VmHWM:\t 5 kB\n"), std::nullopt);
    // A line without digits gives no value rather than 0, which would pass for a real size.
    EXPECT_EQ(ParseVmRssKb("VmRSS:\t kB\n"), std::nullopt);
    EXPECT_EQ(ParseVmRssKb(""), std::nullopt);
    // This process has one on Linux.
    const auto own = ReadVmRssKb();
    ASSERT_TRUE(own.has_value());
    EXPECT_GT(*own, 0u);
}

TEST(MemoryLog, LineCarriesTheLiveCountsOfThatMoment)
{
    struct Owner
    {
        LiveCounter<LiveKind::Texture> counter;
    };
    struct ThrowingOwner
    {
        // The member is complete before the constructor body throws, so the language destroys it
        // although the owner's own destructor never runs. That brings the count back.
        LiveCounter<LiveKind::Buffer> counter;
        ThrowingOwner() { throw std::runtime_error("fails"); }
    };
    // The counts are shared beyond this test, so the checks compare with the starting values
    // instead of zero.
    const int64_t textures = LiveObjectCount(LiveKind::Texture);
    const int64_t buffers = LiveObjectCount(LiveKind::Buffer);
    {
        Owner a;
        Owner b = a; // a copy is one more object
        EXPECT_EQ(LiveObjectCount(LiveKind::Texture), textures + 2);
        EXPECT_EQ(MemoryLogLine(7, 42u), "frame 7 rss_kb 42 buffers " + std::to_string(buffers) +
                                             " textures " + std::to_string(textures + 2) + " materials " +
                                             std::to_string(LiveObjectCount(LiveKind::Material)));
        EXPECT_THROW(ThrowingOwner(), std::runtime_error);
        EXPECT_EQ(LiveObjectCount(LiveKind::Buffer), buffers);
    }
    EXPECT_EQ(LiveObjectCount(LiveKind::Texture), textures);
    // An unknown size is written as -1, so the line keeps its columns. Only the start is compared,
    // because the counts follow.
    EXPECT_EQ(MemoryLogLine(1, std::nullopt).rfind("frame 1 rss_kb -1 ", 0), 0u);
}
} // namespace
