#include "vardun/tavik/components/windows/x11/X11TimerImpl.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>

#include <boost/container/small_vector.hpp>

#include "vardun/com/threads/Stopwatch.h"

namespace vardun::tavik::components {

namespace {

constexpr std::int64_t kNanosPerMilli = 1'000'000;
constexpr std::size_t kUsualDue = 8;

int readShared(int& field) noexcept
{
    return std::atomic_ref<int>(field).load();
}

void logFailure(const char* what, const char* detail)
{
    std::fprintf(stderr, "toolkit timer: %s failed: %s\n", what, detail);
}

}  // namespace

X11TimerImpl::X11TimerImpl() = default;

X11TimerImpl::~X11TimerImpl()
{
    releaseAll();
}

void X11TimerImpl::releaseAll()
{
    // Releasing a timer can release its owner, whose destructor stops other timers and so queues new
    // requests: drain until nothing comes back, never destroying a container that is being filled.
    for (;;) {
        std::map<const vardun::com::ITimer*, Entry> registry;
        std::vector<Request> requests;
        registry.swap(m_registry);
        {
            std::lock_guard lock(m_requestLock);
            requests.swap(m_requests);
        }
        if (registry.empty() && requests.empty())
            break;
    }
    m_pumpRunning = false;
}

void X11TimerImpl::queueStart(const TimerPtr& timer)
{
    std::lock_guard lock(m_requestLock);
    m_requests.push_back({true, timer});
    m_requestsQueued.store(true, std::memory_order_release);
}

void X11TimerImpl::queueStop(const TimerPtr& timer)
{
    std::lock_guard lock(m_requestLock);
    m_requests.push_back({false, timer});
    m_requestsQueued.store(true, std::memory_order_release);
}

void X11TimerImpl::startPump()
{
    if (m_pumpRunning)
        return;
    m_pumpRunning = true;
    m_windowThread = std::this_thread::get_id();
}

void X11TimerImpl::stopAll()
{
    // Swapped out first: a timer released here may stop others while the registry is being emptied.
    std::map<const vardun::com::ITimer*, Entry> registry;
    registry.swap(m_registry);
    m_pumpRunning = false;
}

void X11TimerImpl::pumpTimers()
{
    if (!m_pumpRunning)
        return;
    std::vector<Request> requests;
    if (m_requestsQueued.load(std::memory_order_acquire)) {
        std::lock_guard lock(m_requestLock);
        requests.swap(m_requests);
        m_requestsQueued.store(false, std::memory_order_relaxed);
    }
    for (const Request& request : requests) {
        try {
            if (request.start)
                processStart(request.timer);
            else
                processStop(request.timer);
        } catch (const std::exception& e) {
            logFailure(request.start ? "start" : "stop", e.what());
        } catch (...) {
            logFailure(request.start ? "start" : "stop", "unknown exception");
        }
    }

    // Due timers tick by deadline, and those with the same deadline in the order they were
    // started: calls posted one after another with one delay run in that order.
    // On the stack for the few timers a pass usually finds due: an idle pass allocates nothing.
    const std::int64_t now = vardun::com::Stopwatch::now();
    boost::container::small_vector<const Entry*, kUsualDue> dueEntries;
    for (const auto& [key, entry] : m_registry)
        if (entry.deadline <= now)
            dueEntries.push_back(&entry);
    if (dueEntries.empty())
        return;
    std::sort(dueEntries.begin(), dueEntries.end(), [](const Entry* a, const Entry* b) {
        return a->deadline != b->deadline ? a->deadline < b->deadline : a->started < b->started;
    });
    boost::container::small_vector<TimerPtr, kUsualDue> due;
    for (const Entry* entry : dueEntries)
        due.push_back(entry->timer);
    for (const TimerPtr& timer : due) {
        // A listener of an earlier timer may have stopped or restarted this one.
        auto found = m_registry.find(timer.get());
        if (found == m_registry.end() || found->second.deadline > now)
            continue;
        tick(timer, now);
    }
}

std::optional<std::int64_t> X11TimerImpl::nextDeadline() const
{
    std::optional<std::int64_t> nearest;
    for (const auto& [key, entry] : m_registry)
        if (!nearest || entry.deadline < *nearest)
            nearest = entry.deadline;
    return nearest;
}

bool X11TimerImpl::isRegistered(const TimerPtr& timer) const
{
    return m_registry.count(timer.get()) != 0;
}

void X11TimerImpl::processStart(const TimerPtr& timer)
{
    if (!timer)
        return;
    const std::int64_t delay = readShared(timer->initialDelay());
    const std::int64_t deadline = vardun::com::Stopwatch::now() + (delay < 0 ? 0 : delay) * kNanosPerMilli;
    m_registry[timer.get()] = Entry{timer, deadline, m_starts++};
    timer->setRunning(true);
}

void X11TimerImpl::processStop(const TimerPtr& timer)
{
    if (!timer)
        return;
    if (m_registry.erase(timer.get()) != 0)
        timer->setRunning(false);
}

void X11TimerImpl::tick(const TimerPtr& timer, std::int64_t now)
{
    const int repetitions = timer->getRepetitions();
    if (repetitions < 0 && !timer->wantsTick()) {
        // Nothing for it to do: the next tick is at the usual time, and no listener is called.
        const std::int64_t delay = readShared(timer->interval());
        m_registry[timer.get()].deadline = now + (delay < 0 ? 0 : delay) * kNanosPerMilli;
        return;
    }
    std::atomic_ref<int> counter(timer->tickCounter());
    const int count = counter.fetch_add(1) + 1;
    if (repetitions >= 0 && count > repetitions) {
        // The timer ends here; its running flag stays as it is until someone stops it.
        m_registry.erase(timer.get());
    } else {
        const std::int64_t delay = readShared(timer->interval());
        m_registry[timer.get()].deadline = now + (delay < 0 ? 0 : delay) * kNanosPerMilli;
    }
    try {
        timer->fireTick();
    } catch (const std::exception& e) {
        logFailure("tick listener", e.what());
    } catch (...) {
        logFailure("tick listener", "unknown exception");
    }
}

}  // namespace vardun::tavik::components
