// The hand-over of the read-back feedback to the worker, with three read-back buffers (one per
// swap-chain image) that the read-back pass writes every frame, also while a job runs. Each
// simulated frame takes the frame code's own steps: the read-back pass's hand-over step, then
// the compute pass's page-rendering step (the pages' texels are the GPU tests' concern). Also
// built and run under ThreadSanitizer (scripts/tests.d/tsan-worker.sh): a write into a buffer
// that a job still reads, or a read of the page lists while a job runs, would be reported there.
#include "FeedbackImage.hpp"

#include "FeedbackHandOver.hpp"
#include "VirtualTextureFrameSteps.hpp"
#include "VirtualTextureZeponent.hpp"
#include "ZeWorker.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

namespace
{
using namespace Zetorvin;
using namespace std::chrono_literals;

constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 67;

// Every pixel of the image asks for level-0 page (x, 0): a copy torn between two frames asks
// for two pages.
void FillFrame(ZetorvinTest::FeedbackImage& image, uint32_t x)
{
    for (int32_t n = 0; n < image.width * image.height; ++n)
        image.Request(n, x, 0, 0);
}

size_t ResidentLevelZeroPages(const VirtualTextureZeponent& vt)
{
    size_t count = 0;
    for (const auto& [key, slot] : vt.resident)
        count += key < kFirstPageKey[1] ? 1 : 0;
    return count;
}

// The frames of one run on the host: the worker (replaced as a re-creation replaces it) and what
// the frame code keeps between frames, its steps taken by the frame code's own functions.
struct HostFrames
{
    VirtualTextureZeponent vt;
    VirtualTextureFrames run;
    // Last, so that it stops before what its jobs use goes.
    std::unique_ptr<ZeWorker> worker = std::make_unique<ZeWorker>();

    HostFrames() { run.component = &vt; }

    // The read-back pass's step over `image`'s buffer (already written), then the compute
    // pass's step; `consume` sees a finished job's page table before the worker is set idle.
    // Returns the two steps taken.
    template <typename Consume>
    std::pair<HandOverStep, PageRenderStep> Frame(const ZetorvinTest::FeedbackImage& image, uint32_t index,
                                                  Consume&& consume)
    {
        const FeedbackFrame feedback{image.bytes.data(), static_cast<uint32_t>(image.width),
                                     static_cast<uint32_t>(image.height), index};
        const HandOverStep handOverStep = HandOverFeedback(run, *worker, feedback,
                                                           [&](const VirtualPageTable& table)
                                                           {
                                                               EXPECT_EQ(&table, &vt.PageTable());
                                                               EXPECT_EQ(worker->GetState(), WorkerDone);
                                                               consume();
                                                           });
        if (handOverStep == HandOverStep::Consume)
        {
            EXPECT_EQ(worker->GetState(), WorkerIdle) << "consumed, the worker is idle again";
        }
        else if (handOverStep == HandOverStep::Post)
        {
            EXPECT_NE(worker->GetState(), WorkerIdle) << "posted";
        }
        rendered.clear();
        const PageRenderStep pageStep = RenderWaitingPages(run, *worker,
                                                           [&](const std::vector<PageRef>& pages)
                                                           {
                                                               EXPECT_EQ(worker->GetState(), WorkerIdle);
                                                               rendered = pages;
                                                           });
        if (pageStep != PageRenderStep::None)
        {
            EXPECT_TRUE(vt.pending.empty()) << "the rendered pages wait to be marked valid";
        }
        return {handOverStep, pageStep};
    }

    // A swap-chain re-creation: a finished job consumed, the worker replaced (a started job ends
    // first) and a new, empty atlas.
    template <typename Consume> void Recreate(Consume&& consume)
    {
        ConsumeFinishedJob(run, *worker, [&](const VirtualPageTable&) { consume(); });
        worker = std::make_unique<ZeWorker>();
        StartOnNewAtlas(run);
    }
    void Recreate()
    {
        Recreate([] {});
    }

    std::vector<PageRef> rendered; // what the last frame's compute pass rendered
};
} // namespace

TEST(FeedbackHandOver, EveryJobAnalysesOneWholeFrameWhileTheReadBackPassWritesEachFrame)
{
    HostFrames frames;
    // Jobs of varying length, so that frames overtake them and come back to the image they hold.
    uint32_t jobs = 0;
    frames.run.handOver.jobProbe = [&jobs]
    { std::this_thread::sleep_for(std::chrono::microseconds(50 * (++jobs % 7))); };
    std::array<ZetorvinTest::FeedbackImage, 3> buffers{ZetorvinTest::FeedbackImage(kWidth, kHeight),
                                                       ZetorvinTest::FeedbackImage(kWidth, kHeight),
                                                       ZetorvinTest::FeedbackImage(kWidth, kHeight)};
    uint32_t postedPage = 0;
    size_t checked = 0;
    for (uint32_t frame = 0; frame < 600; ++frame)
    {
        const uint32_t image = frame % 3;
        const uint32_t page = frame % 32;
        // The read-back pass's copy into this image's buffer, as the GPU would make it.
        frames.run.handOver.WaitUntilReleased(*frames.worker, image);
        FillFrame(buffers[image], page);
        const auto [handOverStep, pageStep] =
            frames.Frame(buffers[image], image,
                         [&]
                         {
                             // The job saw exactly the frame it
                             // was posted with.
                             EXPECT_EQ(ResidentLevelZeroPages(frames.vt), 1u) << "frame " << frame;
                             EXPECT_TRUE(frames.vt.resident.contains(postedPage)) << "frame " << frame;
                             ++checked;
                         });
        if (handOverStep == HandOverStep::Post)
            postedPage = page;
        // The submission starts a posted job once the copy has completed.
        frames.worker->Start();
        std::this_thread::sleep_for(20us);
    }
    frames.worker->Settle();
    EXPECT_GT(checked, 20u);
    EXPECT_GE(frames.run.handOver.JobsCompleted(), checked);
    EXPECT_GT(frames.run.handOver.LastJobNanoseconds(), 0u);
}

TEST(FeedbackHandOver, HoldsOnlyItsImageUntilTheJobHasCopiedIt)
{
    VirtualTextureZeponent vt;
    ZetorvinTest::FeedbackImage image(kWidth, kHeight);
    FillFrame(image, 3);
    FeedbackHandOver handOver;
    ZeWorker worker;

    for (int round = 0; round < 50; ++round)
    {
        ASSERT_TRUE(handOver.Post(worker, image.bytes.data(), kWidth, kHeight, 1, &vt));
        // Posted, not yet started: held, but only image 1; a second post is refused.
        EXPECT_EQ(handOver.HeldImage(), 1);
        EXPECT_FALSE(handOver.Post(worker, image.bytes.data(), kWidth, kHeight, 2, &vt));
        const uint64_t waits = handOver.Waits();
        handOver.WaitUntilReleased(worker, 0);
        handOver.WaitUntilReleased(worker, 2);
        EXPECT_EQ(handOver.Waits(), waits);
        worker.Start();
        // Returns once the job has its own copy.
        handOver.WaitUntilReleased(worker, 1);
        EXPECT_NE(handOver.HeldImage(), 1);
        while (worker.GetState() != WorkerDone)
            std::this_thread::yield();
        EXPECT_TRUE(vt.resident.contains(3u));
        worker.SetIdle();
        MoveRenderedPages(vt);
    }
    EXPECT_EQ(handOver.JobsCompleted(), 50u);

    // A job withdrawn unrun (its worker replaced) holds nothing once forgotten.
    ASSERT_TRUE(handOver.Post(worker, image.bytes.data(), kWidth, kHeight, 0, &vt));
    worker.Settle();
    EXPECT_EQ(worker.GetState(), WorkerIdle);
    handOver.Forget();
    EXPECT_EQ(handOver.HeldImage(), -1);
    EXPECT_EQ(handOver.JobsCompleted(), 50u);
}

// After a re-creation the new atlas holds none of the resident pages. The first frame posts no
// job, so that its compute pass finds the worker idle and renders every resident page again;
// the frame after posts as usual.
TEST(FeedbackHandOver, TheFirstFrameAfterARecreationRendersEveryResidentPage)
{
    HostFrames frames;
    ZetorvinTest::FeedbackImage image(8, 2);
    image.Request(0, 5, 6, 0);
    image.Request(1, 1, 1, 1);
    image.Request(2, 0, 1, 2);
    // Jobs until the pages are placed and rendered: post, place, consume, render.
    for (int frame = 0; frame < 6; ++frame)
    {
        frames.Frame(image, 0, [] {});
        frames.worker->Start();
        frames.worker->Settle();
    }
    ASSERT_EQ(frames.worker->GetState(), WorkerIdle);
    ASSERT_TRUE(frames.vt.pending.empty());
    std::set<uint32_t> resident;
    for (const auto& [key, slot] : frames.vt.resident)
        resident.insert(key);
    EXPECT_EQ(resident, (std::set<uint32_t>{6 * 32 + 5, 1024 + 16 + 1, 1280 + 8, kTopPageKey}));

    frames.Recreate();
    const auto [handOverStep, pageStep] = frames.Frame(image, 0, [] {});
    EXPECT_EQ(handOverStep, HandOverStep::None);
    EXPECT_EQ(frames.worker->GetState(), WorkerIdle);
    ASSERT_EQ(pageStep, PageRenderStep::Resident);
    std::set<uint32_t> rendered;
    for (const PageRef& page : frames.rendered)
        rendered.insert(kFirstPageKey[page.mip] + page.index);
    EXPECT_EQ(rendered, resident);
    EXPECT_EQ(frames.rendered.size(), resident.size());
    EXPECT_FALSE(frames.run.atlasReplaced);

    EXPECT_EQ(frames.Frame(image, 0, [] {}).first, HandOverStep::Post);
    frames.worker->Settle();
}

// A job that has finished when the swap chain is re-created: its page table is consumed before
// its worker goes (the pages it placed are rendered next), and the first frame on the new atlas
// renders every resident page, those just placed among them.
TEST(FeedbackHandOver, ARecreationConsumesAFinishedJobBeforeItsWorkerGoes)
{
    HostFrames frames;
    ZetorvinTest::FeedbackImage image(4, 1);
    image.Request(0, 2, 3, 0);
    EXPECT_EQ(frames.Frame(image, 0, [] {}).first, HandOverStep::Post);
    frames.worker->Start();
    frames.worker->Settle();
    ASSERT_EQ(frames.worker->GetState(), WorkerDone);
    ASSERT_FALSE(frames.vt.pending.empty());

    int consumed = 0;
    frames.Recreate([&] { ++consumed; });
    EXPECT_EQ(consumed, 1);
    // Nothing left to consume for a second re-creation.
    frames.Recreate([&] { ++consumed; });
    EXPECT_EQ(consumed, 1);

    const auto [handOverStep, pageStep] =
        frames.Frame(image, 0, [] { ADD_FAILURE() << "nothing to consume"; });
    EXPECT_EQ(handOverStep, HandOverStep::None);
    EXPECT_EQ(pageStep, PageRenderStep::Resident);
    EXPECT_EQ(frames.rendered.size(), frames.vt.resident.size());
    EXPECT_EQ(frames.vt.rendered.size(), 2u) << "the placed pages wait to be marked valid";
    EXPECT_EQ(frames.Frame(image, 0, [] {}).first, HandOverStep::Post);
    frames.worker->Settle();
}

// While a job is posted or running the frame neither consumes, posts nor renders, whatever
// waits: the job owns the page lists then.
TEST(FeedbackHandOver, NoStepTouchesThePagesWhileAJobIsPostedOrRunning)
{
    VirtualTextureZeponent vt;
    vt.pending = {{3, 0}};
    for (int32_t state : {WorkerPosted, WorkerStarted, WorkerStop})
        for (bool replaced : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << "state " << state << ", atlas replaced " << replaced);
            EXPECT_EQ(ChooseHandOverStep(state, vt, replaced), HandOverStep::None);
            EXPECT_EQ(ChoosePageRenderStep(state, vt, replaced), PageRenderStep::None);
        }
    // A finished job is consumed even while pages wait; rendering waits for the worker's idle.
    EXPECT_EQ(ChooseHandOverStep(WorkerDone, vt, true), HandOverStep::Consume);
    EXPECT_EQ(ChoosePageRenderStep(WorkerDone, vt, true), PageRenderStep::None);
}
