// The hand-over of the read-back feedback to the worker, with three read-back buffers (one per
// swap-chain image) that the read-back pass writes every frame, also while a job runs. Also
// built and run under ThreadSanitizer (scripts/tests.d/tsan-worker.sh): a write into a buffer
// that a job still reads would be reported there.
#include "FeedbackImage.hpp"

#include "FeedbackHandOver.hpp"
#include "VirtualTextureZeponent.hpp"
#include "ZeWorker.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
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
} // namespace

TEST(FeedbackHandOver, EveryJobAnalysesOneWholeFrameWhileTheReadBackPassWritesEachFrame)
{
    VirtualTextureZeponent vt;
    FeedbackHandOver handOver;
    // Jobs of varying length, so that frames overtake them and come back to the image they hold.
    uint32_t jobs = 0;
    handOver.jobProbe = [&jobs]
    { std::this_thread::sleep_for(std::chrono::microseconds(50 * (++jobs % 7))); };
    std::array<ZetorvinTest::FeedbackImage, 3> buffers{ZetorvinTest::FeedbackImage(kWidth, kHeight),
                                                       ZetorvinTest::FeedbackImage(kWidth, kHeight),
                                                       ZetorvinTest::FeedbackImage(kWidth, kHeight)};
    uint32_t postedPage = 0;
    size_t checked = 0;
    {
        ZeWorker worker;
        for (uint32_t frame = 0; frame < 600; ++frame)
        {
            const uint32_t image = frame % 3;
            const uint32_t page = frame % 32;
            // The read-back pass's copy into this image's buffer, as the GPU would make it.
            handOver.WaitUntilReleased(worker, image);
            FillFrame(buffers[image], page);

            const int32_t state = worker.GetState();
            if (state == WorkerDone)
            {
                // The job saw exactly the frame it was posted with.
                EXPECT_EQ(ResidentLevelZeroPages(vt), 1u) << "frame " << frame;
                EXPECT_TRUE(vt.resident.contains(postedPage)) << "frame " << frame;
                ++checked;
                vt.rendered.insert(vt.rendered.end(), vt.pending.begin(), vt.pending.end());
                vt.pending.clear();
                worker.SetIdle();
            }
            else if (state == WorkerIdle && vt.pending.empty())
            {
                ASSERT_TRUE(handOver.Post(worker, buffers[image].bytes.data(), kWidth, kHeight, image, &vt));
                postedPage = page;
            }
            // The submission starts a posted job once the copy has completed.
            worker.Start();
            std::this_thread::sleep_for(20us);
        }
        while (worker.GetState() == WorkerStarted)
            std::this_thread::yield();
    }
    EXPECT_GT(checked, 20u);
    EXPECT_GE(handOver.JobsCompleted(), checked);
    EXPECT_GT(handOver.LastJobNanoseconds(), 0u);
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
        vt.rendered.insert(vt.rendered.end(), vt.pending.begin(), vt.pending.end());
        vt.pending.clear();
        worker.SetIdle();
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
