#include "ZeWorker.hpp"

#include <utility>

namespace Zetorvin
{

ZeWorker::ZeWorker()
{
    // Started only once the mutex, condition and state exist; a thread that cannot be created
    // raises std::system_error and leaves nothing behind.
    thread = std::thread(&ZeWorker::ThreadLoop, this);
}

ZeWorker::~ZeWorker()
{
    // The destructor is noexcept: a lock or join that fails (for instance a worker destroyed
    // from its own thread) ends the process instead of leaving a thread behind.
    {
        std::lock_guard<std::mutex> lock(mutex);
        state.exchange(WorkerStop);
    }
    condition.notify_one();
    thread.join();
}

void ZeWorker::AssignJob(std::function<void()> newJob)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (state.load() != WorkerIdle)
            return;
        job = std::move(newJob);
        state.exchange(WorkerPosted);
    }
    condition.notify_one();
}

void ZeWorker::Start()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (state.load() == WorkerPosted)
            state.exchange(WorkerStarted);
    }
    condition.notify_one();
}

void ZeWorker::SetIdle()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (state.load() == WorkerDone)
        state.exchange(WorkerIdle);
}

void ZeWorker::Settle()
{
    std::unique_lock<std::mutex> lock(mutex);
    if (state.load() == WorkerPosted)
    {
        job = nullptr;
        state.exchange(WorkerIdle);
        return;
    }
    finished.wait(lock, [this] { return !jobRunning && state.load() != WorkerStarted; });
}

void ZeWorker::ThreadLoop()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;)
    {
        // Idle, posted and done all wait for the main thread; sleep through them rather than
        // spinning. Every change of the state is made under the lock and notified.
        condition.wait(lock,
                       [this]
                       {
                           const int32_t s = state.load();
                           return s == WorkerStarted || s == WorkerStop;
                       });
        if (state.load() == WorkerStop)
            return;
        if (job)
        {
            std::function<void()> running = std::move(job);
            job = nullptr;
            jobRunning = true;
            lock.unlock();
            running(); // outside the lock; an exception here ends the process
            running = nullptr;
            lock.lock();
            jobRunning = false;
        }
        if (state.load() != WorkerStop)
            state.exchange(WorkerDone);
        finished.notify_all();
    }
}

} // namespace Zetorvin
