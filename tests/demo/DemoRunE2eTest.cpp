// The built demo under its test switches, in its run folder with the validation layer on: the
// reference picture against the committed one, and a long run whose memory and live GPU
// objects stay steady.
#include "DemoDriver.hpp"
#include "ValidationLog.hpp"

#include "CaptureRules.hpp"
#include "ImageCompare.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using ZetorvinTest::LoadPng;
using ZetorvinTest::ReadFileText;
using ZetorvinTest::RgbaImage;

// Where the runs leave their pictures and logs: kept after the test, for a look on failure.
const fs::path kOutput = fs::path(ZT_RUN_DIR) / "test-output";

struct DemoResult
{
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the demo in `runDir` with `environment` (NAME=value words) and waits for it to end by
// itself; its output goes to the output folder under `name`.
DemoResult RunDemo(const std::string& environment, const std::string& name,
                   const std::string& runDir = ZT_RUN_DIR)
{
    fs::create_directories(kOutput);
    const fs::path out = kOutput / (name + ".stdout");
    const fs::path err = kOutput / (name + ".stderr");
    const std::string command = "cd '" + runDir + "' && env " + environment + " ./zetorvin </dev/null >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    DemoResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = ReadFileText(out);
    result.err = ReadFileText(err);
    return result;
}

class DemoRunE2e : public ZetorvinTest::ValidatedTest
{
};
} // namespace

TEST_F(DemoRunE2e, ReferencePictureMatchesTheCommittedOne)
{
    const fs::path result = kOutput / "demo.png";
    const fs::path diff = kOutput / "demo.diff.png";
    const fs::path reference = fs::path(ZT_SOURCE_DIR) / "tests" / "reference" / "demo.png";
    fs::create_directories(kOutput);
    fs::remove(result);
    fs::remove(diff);

    const DemoResult run = RunDemo("ZETORVIN_REFERENCE='" + result.string() + "'", "reference");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const RgbaImage actual = LoadPng(result.string());
    const RgbaImage expected = LoadPng(reference.string());
    // The window's default size at the display's content scale of 1.
    EXPECT_EQ(actual.width, 1600u);
    EXPECT_EQ(actual.height, 900u);
    ASSERT_GT(expected.width, 0u) << "no reference picture at " << reference;

    const ZetorvinTest::ImageDifference difference =
        ZetorvinTest::CompareImages(actual, expected, ZetorvinTest::kReferenceTolerance);
    if (difference.Fraction() > ZetorvinTest::kReferenceMaxDifferingFraction &&
        !difference.diff.pixels.empty())
        Zetorvin::WritePng(diff.string(), difference.diff);
    EXPECT_LE(difference.Fraction(), ZetorvinTest::kReferenceMaxDifferingFraction)
        << difference.differing << " of " << difference.total << " pixels differ from " << reference
        << "\n  result:     " << result << "\n  difference: "
        << (difference.diff.pixels.empty() ? "(sizes differ, none written)" : diff.string())
        << "\n  after an intended change of a shader, the model, a texture or the frame, run "
           "scripts/update-reference.sh";
}

// A picture that cannot be written ends the run with status 1 and the one failure line naming
// the file, never as success (the writer itself on a full disk: CaptureRulesTest).
TEST_F(DemoRunE2e, AReferencePictureThatCannotBeWrittenEndsWithStatus1NamingTheFile)
{
    struct Case
    {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"/dev/full", "No space left on device"},
        {(kOutput / "no-such-folder" / "demo.png").string(), "No such file or directory"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        const DemoResult run = RunDemo("ZETORVIN_REFERENCE='" + c.path + "' ZETORVIN_REFERENCE_FRAMES=2",
                                       "unwritable-reference");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "ZETORVIN ERROR::Failed to write " + c.path + ": " + c.reason + "\n");
    }
    EXPECT_FALSE(fs::exists(kOutput / "no-such-folder"));
}

// A reference run never ends with status 0 without its picture: a frame limit that would end it
// first is refused at start-up with one line naming both switches, and a run that Escape ends
// before its picture fails naming the picture.
TEST_F(DemoRunE2e, AReferenceRunNeverEndsWithStatus0WithoutItsPicture)
{
    const fs::path picture = kOutput / "never-written.png";
    fs::create_directories(kOutput);
    fs::remove(picture);
    const DemoResult limited = RunDemo("ZETORVIN_REFERENCE='" + picture.string() +
                                           "' ZETORVIN_REFERENCE_FRAMES=30 ZETORVIN_FRAME_LIMIT=20",
                                       "reference-limit");
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.err,
              "ZETORVIN ERROR::ZETORVIN_FRAME_LIMIT (20) ends the run before the reference picture, "
              "which is taken after ZETORVIN_REFERENCE_FRAMES (30) frames\n");
    EXPECT_FALSE(fs::exists(picture));

    const ZetorvinTest::DemoRun escaped =
        ZetorvinTest::Drive("ZETORVIN_REFERENCE='" + picture.string() + "' ZETORVIN_REFERENCE_FRAMES=1000000",
                            "reference-escape");
    EXPECT_EQ(escaped.status, 1);
    const std::string expected = "ZETORVIN ERROR::The reference picture " + picture.string() +
                                 " was not written: the run ended after ";
    EXPECT_EQ(escaped.err.rfind(expected, 0), 0u) << escaped.err;
    EXPECT_NE(escaped.err.find(" of the 1000000 frames of ZETORVIN_REFERENCE_FRAMES\n"), std::string::npos)
        << escaped.err;
    EXPECT_EQ(std::count(escaped.err.begin(), escaped.err.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(picture));
}

namespace
{
// One memory-log line: frame, resident size and the live counts of buffers, textures and
// materials.
struct MemorySample
{
    uint64_t frame = 0;
    int64_t rssKb = -1;
    std::map<std::string, int64_t> live;
};

std::vector<MemorySample> ReadMemoryLog(const fs::path& path)
{
    std::vector<MemorySample> samples;
    std::istringstream lines(ReadFileText(path));
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream words(line);
        std::string key;
        MemorySample sample;
        words >> key >> sample.frame >> key >> sample.rssKb;
        for (int64_t count = 0; words >> key >> count;)
            sample.live[key] = count;
        samples.push_back(sample);
    }
    return samples;
}

// The long run's length: 1,000 frames take lavapipe about three minutes with the validation
// layer on (the test's time-out allows ten).
constexpr uint64_t kLongRunFrames = 1000;
} // namespace

TEST_F(DemoRunE2e, LongRunKeepsMemoryAndLiveObjectsSteady)
{
    const fs::path log = kOutput / "memory.log";
    fs::create_directories(kOutput);
    fs::remove(log);
    // In a copy of the run folder: the UI's settings file it writes stays out of the shared one.
    const ZetorvinTest::RunFolderCopy folder("longrun");
    const DemoResult run = RunDemo("ZETORVIN_FRAME_LIMIT=" + std::to_string(kLongRunFrames) +
                                       " ZETORVIN_MEMORY_LOG='" + log.string() + "'",
                                   "longrun", folder.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // A line every hundred frames, the last at the limit.
    const std::vector<MemorySample> samples = ReadMemoryLog(log);
    ASSERT_EQ(samples.size(), kLongRunFrames / 100);
    const MemorySample& first = samples.front();
    const MemorySample& last = samples.back();
    EXPECT_EQ(first.frame, 100u);
    EXPECT_EQ(last.frame, kLongRunFrames);
    ASSERT_GT(first.rssKb, 0);
    EXPECT_LE(std::abs(double(last.rssKb - first.rssKb)), 0.05 * double(first.rssKb))
        << "resident size " << first.rssKb << " kB at frame 100, " << last.rssKb << " kB at frame "
        << last.frame;
    // No frame makes an engine object that it does not release again.
    ASSERT_EQ(first.live.size(), 3u);
    for (const MemorySample& sample : samples)
        EXPECT_EQ(sample.live, first.live) << "at frame " << sample.frame;
    // Whatever is left at the end is reported by the validation layer's object tracking when
    // the device and the instance are destroyed, and fails the test in its tear-down.
}
