#pragma once
// Runs a graph's deferred jobs (processing::Graph::IdleHandler): reactions that must not run on the
// thread that triggers them (a reorder after an adapter's new process delay, the delay notice).
// Each posted job runs once, on the timer worker, at the next tick of a 100 ms timer that runs only
// while jobs are pending. A job that throws is reported and dropped.

#include <memory>
#include <mutex>
#include <unordered_set>

#include "processing/base/KelAsyncDSPTimer.h"
#include "processing/graph/Graph.h"

namespace processing {

class Graph::IdleHandler : public std::enable_shared_from_this<Graph::IdleHandler> {
public:
    static constexpr int kIntervalMs = 100;

    /// Made in a shared pointer (std::make_shared): a running job keeps its handler alive.
    IdleHandler();
    /// Drops the jobs that have not run, then the timer.
    ~IdleHandler();
    IdleHandler(const IdleHandler&) = delete;
    IdleHandler& operator=(const IdleHandler&) = delete;

    /// Queues `job` for the next tick; the first pending job starts the timer. Any thread.
    /// Throws vardun::com::DeadLockException when the handler stays locked for 30 s.
    void post(Job job);
    /// The timer slot of one job. Timer worker.
    void runJob(const Job& job, const std::weak_ptr<bool>& flag);

    std::size_t getNumPending();
    const std::shared_ptr<kel::processing::KelAsyncDSPTimer>& getTimer() const noexcept { return m_timer; }

private:
    std::shared_ptr<kel::processing::KelAsyncDSPTimer> m_timer;
    std::recursive_timed_mutex m_lock;
    std::unordered_set<std::shared_ptr<bool>> m_pending;
};

}  // namespace processing
