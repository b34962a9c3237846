// The feedback analysis on a real worker thread, posted through the hand-over that the frame
// loop posts with (FeedbackHandOver::Post: the job copies the pixels, then analyses its copy).
// Also built and run under ThreadSanitizer (scripts/tests.d/tsan-worker.sh): the component has
// no lock of its own, so the worker's state changes must order every access to it.
#include "FeedbackImage.hpp"

#include "FeedbackHandOver.hpp"
#include "VirtualTextureFrameSteps.hpp"
#include "VirtualTextureZeponent.hpp"
#include "ZeWorker.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using namespace Zetorvin;
using namespace std::chrono_literals;

void AwaitDone(const ZeWorker& worker)
{
    while (worker.GetState() != WorkerDone)
        std::this_thread::sleep_for(100us);
}
} // namespace

TEST(VirtualTextureWorker, JobsPlaceAndValidatePagesOnTheWorkerThread)
{
    VirtualTextureZeponent vt;
    FeedbackHandOver handOver;
    ZeWorker worker;
    ZetorvinTest::FeedbackImage image(8, 4);
    image.Request(0, 4, 4, 0);
    image.Request(9, 1, 0, 1);
    image.Request(31, 0, 0, 3);
    std::vector<uint8_t> upload(sizeof(VirtualPageTable));

    for (int job = 0; job < 3; ++job)
    {
        // Posted only while idle with nothing pending, then started once the image is ready.
        ASSERT_EQ(worker.GetState(), WorkerIdle);
        ASSERT_TRUE(vt.pending.empty());
        ASSERT_TRUE(handOver.Post(worker, image.bytes.data(), static_cast<uint32_t>(image.width),
                                  static_cast<uint32_t>(image.height), 0, &vt));
        worker.Start();
        AwaitDone(worker);

        // Done: the page table may be read and uploaded; the page-rendering step empties pending.
        std::memcpy(upload.data(), &vt.PageTable(), upload.size());
        worker.SetIdle();
        MoveRenderedPages(vt);
    }

    VirtualPageTable uploaded;
    std::memcpy(&uploaded, upload.data(), upload.size());
    for (uint32_t key : {4u * 32 + 4, 1024u + 1, 1344u, kTopPageKey})
    {
        ASSERT_TRUE(vt.resident.contains(key)) << key;
        EXPECT_EQ(uploaded.pages[key].valid, 1u) << key;
    }
    EXPECT_EQ(vt.resident.size(), 4u);
    EXPECT_EQ(vt.freeSlots.size(), 60u);
    EXPECT_EQ(uploaded.params.levels[1], 5.0f);
    EXPECT_EQ(handOver.JobsCompleted(), 3u);
}
