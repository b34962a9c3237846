// The worker's hand-over state machine, on a real thread. Also built and run under
// ThreadSanitizer (scripts/tests.d/tsan-worker.sh), so every case doubles as a race check.
#include "ZeWorker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using namespace Zetorvin;
using namespace std::chrono_literals;

// Waits (without a deadline: a hang is the failure) until the worker shows the state.
void AwaitState(const ZeWorker& worker, int32_t wanted)
{
    while (worker.GetState() != wanted)
        std::this_thread::sleep_for(100us);
}

// A job that reports when it has begun and then holds until released.
struct GatedJob
{
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> releaseSignal{release.get_future().share()};
    std::atomic<bool> finished{false};

    std::function<void()> Make()
    {
        return [this]
        {
            entered.set_value();
            releaseSignal.wait();
            finished = true;
        };
    }
};

// Forces a state the main thread can otherwise only reach through destruction (stop), under the
// lock as every state change must be.
void ForceState(ZeWorker& worker, int32_t value)
{
    {
        std::lock_guard<std::mutex> lock(worker.mutex);
        worker.state.exchange(value);
    }
    worker.condition.notify_one();
}

// Brings a fresh worker into the given state. `gate` keeps a started job running.
void DriveTo(ZeWorker& worker, int32_t target, GatedJob& gate)
{
    if (target == WorkerIdle)
        return;
    if (target == WorkerStop)
    {
        ForceState(worker, WorkerStop);
        return;
    }
    if (target == WorkerDone)
    {
        worker.AssignJob([] {});
        worker.Start();
        AwaitState(worker, WorkerDone);
        return;
    }
    worker.AssignJob(gate.Make());
    if (target == WorkerStarted)
    {
        worker.Start();
        gate.entered.get_future().wait();
    }
}

struct StateCase
{
    int32_t from;
    int32_t afterAssign; // state after AssignJob of a second job
    int32_t afterStart;  // state right after Start (a started job may then finish)
};

const StateCase kCases[] = {
    {WorkerIdle, WorkerPosted, WorkerIdle},        {WorkerPosted, WorkerPosted, WorkerStarted},
    {WorkerStarted, WorkerStarted, WorkerStarted}, {WorkerDone, WorkerDone, WorkerDone},
    {WorkerStop, WorkerStop, WorkerStop},
};

TEST(ZeWorker, StartsIdleWithAnEmptySlot)
{
    ZeWorker worker;
    EXPECT_EQ(worker.GetState(), WorkerIdle);
    std::lock_guard<std::mutex> lock(worker.mutex);
    EXPECT_FALSE(worker.job);
}

TEST(ZeWorker, AssignJobTakesEffectOnlyWhenIdle)
{
    for (const StateCase& c : kCases)
    {
        SCOPED_TRACE("from state " + std::to_string(c.from));
        GatedJob gate;
        std::atomic<int> secondRuns{0};
        {
            ZeWorker worker;
            DriveTo(worker, c.from, gate);
            worker.AssignJob([&] { ++secondRuns; });
            EXPECT_EQ(worker.GetState(), c.afterAssign);
            if (c.from == WorkerIdle)
            {
                // The stored job is the new one and it runs only once started.
                std::this_thread::sleep_for(5ms);
                EXPECT_EQ(secondRuns, 0);
                worker.Start();
                AwaitState(worker, WorkerDone);
                EXPECT_EQ(secondRuns, 1);
            }
            if (c.from == WorkerStarted)
            {
                gate.release.set_value();
                AwaitState(worker, WorkerDone);
                EXPECT_TRUE(gate.finished);
            }
            if (c.from == WorkerPosted)
                gate.release.set_value(); // never started: destruction drops it
        }
        if (c.from != WorkerIdle)
        {
            EXPECT_EQ(secondRuns, 0) << "a job assigned outside the idle state was dropped";
        }
    }
}

TEST(ZeWorker, StartTakesEffectOnlyWhenPosted)
{
    for (const StateCase& c : kCases)
    {
        SCOPED_TRACE("from state " + std::to_string(c.from));
        GatedJob gate;
        {
            ZeWorker worker;
            DriveTo(worker, c.from, gate);
            worker.Start();
            EXPECT_EQ(worker.GetState(), c.afterStart);
            if (c.from == WorkerPosted)
            {
                gate.entered.get_future().wait(); // the posted job now runs
                gate.release.set_value();
                AwaitState(worker, WorkerDone);
                EXPECT_TRUE(gate.finished);
            }
            else if (c.from == WorkerStarted)
            {
                gate.release.set_value();
                AwaitState(worker, WorkerDone);
            }
            else
            {
                std::this_thread::sleep_for(5ms);
                EXPECT_EQ(worker.GetState(), c.afterStart) << "a second Start changes nothing";
            }
        }
    }
}

TEST(ZeWorker, SetIdleOnlyLeavesTheDoneState)
{
    for (const StateCase& c : kCases)
    {
        SCOPED_TRACE("from state " + std::to_string(c.from));
        GatedJob gate;
        ZeWorker worker;
        DriveTo(worker, c.from, gate);
        worker.SetIdle();
        EXPECT_EQ(worker.GetState(), c.from == WorkerDone ? WorkerIdle : c.from);
        if (c.from == WorkerPosted || c.from == WorkerStarted)
            gate.release.set_value();
    }
}

// Lives on the worker's own thread; its destructor runs as that thread ends, while the worker
// object (blocked in its join) still exists, and reports the state the thread left in.
struct ThreadExitProbe
{
    const ZeWorker* worker = nullptr;
    std::promise<int32_t>* exited = nullptr;
    ThreadExitProbe() = default;
    ThreadExitProbe(const ThreadExitProbe&) = delete;
    ThreadExitProbe& operator=(const ThreadExitProbe&) = delete;
    ~ThreadExitProbe()
    {
        if (exited)
            exited->set_value(worker->GetState());
    }
};
thread_local ThreadExitProbe threadExitProbe;

TEST(ZeWorker, StoppingAnIdleWorkerWakesAndJoinsIt)
{
    std::promise<int32_t> exited;
    std::future<int32_t> exitState = exited.get_future();
    auto worker = std::make_unique<ZeWorker>();
    const ZeWorker* raw = worker.get();
    std::thread::id workerThread;
    // One job plants the probe on the worker's thread; the worker then goes back to idle.
    worker->AssignJob(
        [&]
        {
            workerThread = std::this_thread::get_id();
            threadExitProbe.worker = raw;
            threadExitProbe.exited = &exited;
        });
    worker->Start();
    AwaitState(*worker, WorkerDone);
    worker->SetIdle();
    ASSERT_EQ(worker->GetState(), WorkerIdle);
    ASSERT_TRUE(worker->thread.joinable());
    EXPECT_NE(workerThread, std::this_thread::get_id());
    std::this_thread::sleep_for(2ms); // let it fall asleep on the condition

    worker.reset(); // a hang here is the failure
    // The thread has ended (its thread-local objects are gone) before destruction returned, and
    // it ended in the stop state, not in any other.
    ASSERT_EQ(exitState.wait_for(0s), std::future_status::ready) << "destruction returned before the join";
    EXPECT_EQ(exitState.get(), WorkerStop);
}

TEST(ZeWorker, StoppingWhilePostedDestroysTheJobWithoutRunningIt)
{
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    bool ran = false;
    {
        ZeWorker worker;
        worker.AssignJob([token, &ran] { ran = true; });
        token.reset();
        EXPECT_FALSE(watch.expired()) << "the slot holds the job";
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(worker.GetState(), WorkerPosted);
    }
    EXPECT_FALSE(ran);
    EXPECT_TRUE(watch.expired());
}

TEST(ZeWorker, StoppingWhileTheJobRunsLetsItFinishAndKeepsTheStop)
{
    // A stop request during the job: the job completes, the worker does not report done.
    {
        GatedJob gate;
        ZeWorker worker;
        DriveTo(worker, WorkerStarted, gate);
        ForceState(worker, WorkerStop);
        gate.release.set_value();
        while (!gate.finished)
            std::this_thread::sleep_for(100us);
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(worker.GetState(), WorkerStop);
    }
    // Destruction itself while the job runs: it waits for the job, and the join returns.
    GatedJob gate;
    auto worker = std::make_unique<ZeWorker>();
    DriveTo(*worker, WorkerStarted, gate);
    ZeWorker* raw = worker.get();
    std::thread destroyer([&] { worker.reset(); });
    AwaitState(*raw, WorkerStop); // the destructor is blocked in its join, members alive
    EXPECT_FALSE(gate.finished);
    gate.release.set_value();
    destroyer.join();
    EXPECT_TRUE(gate.finished);
    EXPECT_EQ(worker, nullptr);
}

TEST(ZeWorker, ReplacingAWorkerInStateDoneDiscardsItsResult)
{
    std::vector<std::shared_ptr<ZeWorker>> workers;
    workers.push_back(std::make_shared<ZeWorker>());
    int result = 0;
    workers[0]->AssignJob([&result] { result = 42; });
    workers[0]->Start();
    AwaitState(*workers[0], WorkerDone);
    workers.clear(); // stops and joins the old worker; its unread result is lost
    workers.push_back(std::make_shared<ZeWorker>());
    EXPECT_EQ(workers[0]->GetState(), WorkerIdle);
    std::lock_guard<std::mutex> lock(workers[0]->mutex);
    EXPECT_FALSE(workers[0]->job);
}

// The cycle the frame loop drives (its FeedbackHandOver::Post posts through this AssignJob): post,
// start, let the worker write shared data, read it once done, set idle. Under ThreadSanitizer
// this checks that the hand-over orders those accesses.
TEST(ZeWorker, RepeatedHandOversPublishTheJobsResults)
{
    ZeWorker worker;
    std::vector<int> pages(64, 0);
    for (int round = 1; round <= 300; ++round)
    {
        ASSERT_EQ(worker.GetState(), WorkerIdle);
        worker.AssignJob(
            [&pages, round]
            {
                for (int& page : pages)
                    page = round;
            });
        worker.Start();
        AwaitState(worker, WorkerDone);
        for (int page : pages)
            ASSERT_EQ(page, round);
        worker.SetIdle();
    }
}

// Before a swap chain (and the read-back buffers a job was given) is released, the worker is
// settled: nothing may run or be about to run over the old buffers.
TEST(ZeWorker, SettleWaitsForARunningJobAndWithdrawsAPostedOne)
{
    {
        GatedJob gate;
        ZeWorker worker;
        DriveTo(worker, WorkerStarted, gate);
        std::thread releaser(
            [&]
            {
                std::this_thread::sleep_for(20ms);
                gate.release.set_value();
            });
        worker.Settle();
        EXPECT_TRUE(gate.finished) << "Settle returned while the job still ran";
        EXPECT_EQ(worker.GetState(), WorkerDone);
        releaser.join();
    }
    {
        bool ran = false;
        ZeWorker worker;
        worker.AssignJob([&ran] { ran = true; });
        worker.Settle();
        EXPECT_EQ(worker.GetState(), WorkerIdle);
        worker.Start(); // nothing posted any more
        std::this_thread::sleep_for(5ms);
        EXPECT_FALSE(ran);
        EXPECT_EQ(worker.GetState(), WorkerIdle);
    }
    for (int32_t from : {WorkerIdle, WorkerDone, WorkerStop})
    {
        GatedJob gate;
        ZeWorker worker;
        DriveTo(worker, from, gate);
        worker.Settle(); // returns at once
        EXPECT_EQ(worker.GetState(), from);
    }
}

// The typed AssignJob binds a component's analysis to the image it is given, which the job then
// reads in place. (The frame loop does not post this way: its FeedbackHandOver::Post hands a job
// that copies the read-back pixels first; tests/mainloop and tests/virtualtexture test that path.)
struct FakeComponent
{
    const void* seenPixels = nullptr;
    int32_t seenWidth = 0;
    int32_t seenHeight = 0;

    static void AnalyseFeedback(void* pixels, int32_t width, int32_t height, FakeComponent* self)
    {
        self->seenPixels = pixels;
        self->seenWidth = width;
        self->seenHeight = height;
    }
};

TEST(ZeWorker, TypedAssignJobCallsTheComponentsAnalysisWithTheImage)
{
    ZeWorker worker;
    FakeComponent component;
    std::vector<uint8_t> pixels(120 * 67 * 4);
    worker.AssignJob(pixels.data(), 120u, 67u, &component);
    worker.Start();
    AwaitState(worker, WorkerDone);
    EXPECT_EQ(component.seenPixels, pixels.data());
    EXPECT_EQ(component.seenWidth, 120);
    EXPECT_EQ(component.seenHeight, 67);
}

} // namespace
