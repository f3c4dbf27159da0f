#pragma once
// The process-wide thread that runs the asynchronous timers' waits and ticks. It exists while
// someone holds it: the plug-in object takes the counted reference from getTimerWorker with its
// first instance and drops it with its last (after stopAllTimers); the thread is joined then, so
// the module can be unloaded. Timers that start while no worker lives create one.

#include <memory>
#include <thread>

namespace vardun::com {

class WorkerThread {
public:
    WorkerThread();
    /// Stops the loop and joins the thread. Pending waits are dropped without running.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    /// The live worker, or a new one that the process keeps until getTimerWorker hands it out; null
    /// while the module is being unloaded. Any thread.
    static std::shared_ptr<WorkerThread> acquire();
    /// The live worker, or null. Any thread.
    static std::shared_ptr<WorkerThread> current();

    bool isWorkerThread() const { return std::this_thread::get_id() == m_threadId; }

    struct Loop;
    /// The loop behind the worker, for the timer implementation (see vardun/com/threads/detail/WorkerLoop.h).
    Loop& loop() { return *m_loop; }

private:
    std::shared_ptr<Loop> m_loop;
    std::thread m_thread;
    std::thread::id m_threadId;
};

/// The counted reference of the worker, creating it when none lives. Only the first call after a
/// worker was created gets it; while that worker lives further calls return null. Any thread.
std::shared_ptr<WorkerThread> getTimerWorker();

}  // namespace vardun::com
