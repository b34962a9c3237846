#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace Zetorvin
{

// Hand-over states of a worker. Every change happens under the worker's mutex; the main thread
// may read the state without it.
enum WorkerState : int32_t
{
    WorkerIdle = 0,    // no job; the worker sleeps
    WorkerPosted = 1,  // a job is stored but may not run yet
    WorkerStarted = 2, // the worker runs the stored job
    WorkerDone = 3,    // the job has run and left the slot; its results may be read
    WorkerStop = 4,    // the worker leaves its loop; nothing replaces this state
};

// One background thread with a slot for one job. The main thread posts a job while idle, starts
// it once its input is ready, and sets the worker idle again after it has read the results.
// The mutex is the only lock: it is never held while the job runs. Destruction stops the thread
// (a stop always wins over any other state) and joins it; a running job is allowed to finish.
class ZeWorker
{
public:
    ZeWorker();
    ~ZeWorker();
    ZeWorker(const ZeWorker&) = delete;
    ZeWorker& operator=(const ZeWorker&) = delete;

    // Stores the job and moves idle -> posted; in any other state the job is dropped.
    void AssignJob(std::function<void()> job);

    // The feedback analysis of a virtual-texture component over a read-back image, which the job
    // reads in place. (The demo's loop posts through the scene's feedback hand-over instead,
    // whose job copies the pixels first.)
    template <typename Component>
    void AssignJob(void* pixels, uint32_t width, uint32_t height, Component* component)
    {
        AssignJob(
            [pixels, width, height, component]
            {
                Component::AnalyseFeedback(pixels, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                           component);
            });
    }

    // posted -> started; wakes the worker in every case.
    void Start();

    // done -> idle, after the main thread has consumed the job's results; other states stay.
    void SetIdle();

    // Makes sure no job runs or is about to run: a started job is waited for (until done or
    // stop), a posted one is withdrawn unrun (the worker becomes idle). Used before the data a
    // job was given (a read-back buffer) is released.
    void Settle();

    int32_t GetState() const { return state.load(); }

    std::thread thread;
    std::function<void()> job;
    std::condition_variable condition;
    std::condition_variable finished; // signalled when a job has left the started state
    std::mutex mutex;
    std::atomic<int32_t> state{WorkerIdle};
    bool jobRunning = false; // guarded by mutex; true while the job runs outside the lock

private:
    void ThreadLoop();
};

} // namespace Zetorvin
