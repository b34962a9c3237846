/*
 * Turns four environment values into a DemoSwitches, then answers from the count of ended frames
 * when the loop ends and when memory is logged. Malformed counts raise during reading, so the two
 * queries do no checking of their own.
 */
#include "DemoSwitches.hpp"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace Zetorvin
{

namespace
{
// A null from the lookup becomes an empty string, so callers test only for empty.
std::string Value(const std::function<const char*(const char*)>& lookup, const char* name)
{
    const char* value = lookup(name);
    return value ? std::string(value) : std::string();
}

uint64_t FrameCount(const std::string& name, const std::string& text)
{
    uint64_t value = 0;
    // kMaxSwitchFrames has seven digits, so an accepted text cannot overflow. Leading zeros count:
    // 0000012 gives 12, 00000012 is refused.
    bool valid = !text.empty() && text.size() <= 7;
    for (char c : text)
    {
        valid = valid && c >= '0' && c <= '9';
        // A non-digit may wrap this unsigned sum, but valid stays false once cleared.
        value = value * 10 + uint64_t(c - '0');
    }
    if (!valid || value < 1 || value > kMaxSwitchFrames)
        throw std::runtime_error("ZETORVIN ERROR::" + name + " must be a whole number from 1 to " +
                                 std::to_string(kMaxSwitchFrames) + ", not \"" + text + "\"");
    return value;
}
} // namespace

bool DemoSwitches::Finished(uint64_t endedFrames) const
{
    // Whichever count is reached first ends the run.
    return (Reference() && endedFrames >= referenceFrames) || (frameLimit != 0 && endedFrames >= frameLimit);
}

bool DemoSwitches::LogsMemoryAt(uint64_t endedFrames) const
{
    // Frame 0 is excluded because 0 % 100 is 0 too. With a limit of 250, lines fall at 100, 200
    // and 250.
    return !memoryLogPath.empty() && endedFrames > 0 &&
           (endedFrames % kMemoryLogInterval == 0 || Finished(endedFrames));
}

DemoSwitches ReadDemoSwitches(const std::function<const char*(const char*)>& lookup)
{
    DemoSwitches switches;
    switches.referencePath = Value(lookup, "ZETORVIN_REFERENCE");
    const std::string frames = Value(lookup, "ZETORVIN_REFERENCE_FRAMES");
    // Parsed even without a reference path, so a malformed count raises in any run.
    if (!frames.empty())
        switches.referenceFrames = FrameCount("ZETORVIN_REFERENCE_FRAMES", frames);
    const std::string limit = Value(lookup, "ZETORVIN_FRAME_LIMIT");
    if (!limit.empty())
        switches.frameLimit = FrameCount("ZETORVIN_FRAME_LIMIT", limit);
    switches.memoryLogPath = Value(lookup, "ZETORVIN_MEMORY_LOG");
    // A limit that ends a reference run before its picture is taken would end it without one.
    if (switches.Reference() && switches.frameLimit != 0 && switches.frameLimit < switches.referenceFrames)
        throw std::runtime_error("ZETORVIN ERROR::ZETORVIN_FRAME_LIMIT (" +
                                 std::to_string(switches.frameLimit) +
                                 ") ends the run before the reference picture, which is taken after "
                                 "ZETORVIN_REFERENCE_FRAMES (" +
                                 std::to_string(switches.referenceFrames) + ") frames");
    return switches;
}

DemoSwitches ReadDemoSwitches()
{
    return ReadDemoSwitches([](const char* name) { return std::getenv(name); });
}

} // namespace Zetorvin
