#include "processing/graph/GraphIdleHandler.h"

#include <cstdio>
#include <exception>

#include "vardun/com/threads/TimedLock.h"

namespace processing {

namespace {

std::unique_lock<std::recursive_timed_mutex> lockHandler(std::recursive_timed_mutex& lock, int line)
{
    if (!vardun::com::detail::acquireWithin(lock, vardun::com::kLockWaitDefault))
        throw vardun::com::DeadLockException("deadlock exception", "processing/Graph", std::to_string(line));
    return std::unique_lock<std::recursive_timed_mutex>(lock, std::adopt_lock);
}

}  // namespace

Graph::IdleHandler::IdleHandler() : m_timer(kel::processing::KelAsyncDSPTimer::create(kIntervalMs)), m_pending(11)
{
    m_pending.max_load_factor(1.0f);
    m_timer->setRepetitions(-1);
}

Graph::IdleHandler::~IdleHandler()
{
    {
        std::lock_guard guard(m_lock);
        m_pending.clear();  // expires the slots of the jobs that have not run
    }
    m_timer->stop();
}

void Graph::IdleHandler::post(Job job)
{
    auto guard = lockHandler(m_lock, 121);
    auto flag = std::make_shared<bool>(false);
    if (!m_pending.insert(flag).second)
        return;
    const std::weak_ptr<bool> weakFlag = flag;
    const std::weak_ptr<IdleHandler> weakHandler = weak_from_this();
    // The slot goes silent once the flag is gone, whether the job ran or the handler ended; while
    // it runs it holds the handler, which may be released on another thread meanwhile.
    m_timer->addTrackedEventListener(
        [weakHandler, job = std::move(job), weakFlag](void*, const vardun::com::BoostTimerIIEvent&) {
            if (auto handler = weakHandler.lock())
                handler->runJob(job, weakFlag);
        },
        weakFlag);
    if (m_pending.size() == 1)
        m_timer->start();
}

void Graph::IdleHandler::runJob(const Job& job, const std::weak_ptr<bool>& weakFlag)
{
    {
        auto guard = lockHandler(m_lock, 105);
        if (weakFlag.expired())
            return;
    }
    // The job runs without the handler lock: a job waits for the graph lock, and the thread that
    // holds it may be posting a job at that very moment.
    try {
        job();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "graph idle job failed and is dropped: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "graph idle job failed and is dropped: unknown exception\n");
    }
    auto guard = lockHandler(m_lock, 105);
    if (auto flag = weakFlag.lock())
        m_pending.erase(flag);
    if (m_pending.empty())
        m_timer->stop();
}

std::size_t Graph::IdleHandler::getNumPending()
{
    std::lock_guard guard(m_lock);
    return m_pending.size();
}

}  // namespace processing
