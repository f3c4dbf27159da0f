#include "vardun/com/threads/BoostTimerImpl2.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "vardun/com/threads/ITimer.h"
#include "vardun/com/threads/WorkerThread.h"
#include "vardun/com/threads/detail/WorkerLoop.h"

namespace vardun::com {

using Wait = boost::asio::steady_timer;

// Shared with the handlers, so a handler never reaches into a destroyed implementation. Each start,
// stop or stop-all begins a new generation; a handler of an older generation does nothing. The wait
// object itself is touched only on the worker thread and lives only while a handler holds it, so it
// never outlives the worker's loop. The owner's counter and times are plain ints that other threads
// set and read; they are accessed here through atomic references, and the owner should do the same.
struct BoostTimerImpl2::State : std::enable_shared_from_this<State> {
    std::mutex mutex;  // guards generation and wait: any thread bumps the generation, the worker arms
    std::uint64_t generation = 0;
    std::weak_ptr<Wait> wait;

    std::uint64_t nextGeneration()
    {
        std::lock_guard lock(mutex);
        return ++generation;
    }
    bool isCurrent(std::uint64_t g)
    {
        std::lock_guard lock(mutex);
        return g == generation;
    }

    // Worker thread.
    void cancelWait()
    {
        std::shared_ptr<Wait> pending;
        {
            std::lock_guard lock(mutex);
            pending = wait.lock();
            wait.reset();
        }
        if (pending)
            pending->cancel();
    }

    // Worker thread.
    void restart(const std::shared_ptr<ITimer>& owner, boost::asio::io_context& context)
    {
        cancelWait();
        auto next = std::make_shared<Wait>(context);
        std::uint64_t g;
        {
            std::lock_guard lock(mutex);
            g = ++generation;
            wait = next;
        }
        std::atomic_ref<int>(owner->tickCounter()).store(0);
        arm(owner, next, g, std::atomic_ref<int>(owner->initialDelay()).load());
    }

    void arm(const std::shared_ptr<ITimer>& owner, const std::shared_ptr<Wait>& w, std::uint64_t g, int milliseconds)
    {
        w->expires_after(std::chrono::milliseconds(milliseconds));
        w->async_wait([self = shared_from_this(), owner, w, g](const boost::system::error_code& error) {
            self->onExpiry(owner, w, g, error);
        });
    }

    // Worker thread: the completion of a wait.
    void onExpiry(const std::shared_ptr<ITimer>& owner, const std::shared_ptr<Wait>& w, std::uint64_t g,
                  const boost::system::error_code& error)
    {
        if (error == boost::asio::error::operation_aborted || !isCurrent(g) || !owner->isRunning())
            return;
        try {
            owner->fireTick();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "timer listener failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "timer listener failed: unknown exception\n");
        }
        // Counted under the lock a stop takes to end the chain. A stop and a new start while the
        // listeners ran would otherwise find this tick counted in the new run, whose count the start
        // had just set to 0; a listener's own stop leaves the timer stopped and its last tick counted.
        int ticks = 0;
        {
            std::lock_guard lock(mutex);
            if (g != generation && owner->isRunning())
                return;
            ticks = std::atomic_ref<int>(owner->tickCounter()).fetch_add(1) + 1;
        }
        const int repetitions = owner->getRepetitions();
        if ((repetitions >= 0 && ticks >= repetitions) || (owner->hasNoListener() && ticks > 0))
            return;
        if (isCurrent(g))  // a listener's stop-all ends the chain here; its start or stop follows as a posted job
            arm(owner, w, g, std::atomic_ref<int>(owner->interval()).load());
    }
};

namespace {

struct Registry {
    std::mutex mutex;  // guards timers: every thread that creates or destroys an implementation
    std::unordered_set<BoostTimerImpl2::State*> timers;
};

// Never destroyed: timers owned by static objects may end after every other static of the module.
Registry& registry()
{
    static auto* instance = new Registry;
    return *instance;
}

// Ends the state's chain: the generation moves on at once, so an expiry already queued does nothing,
// and again on the worker, so a start posted before this stop is undone too. Without a worker no
// wait can be pending.
void endChain(const std::shared_ptr<BoostTimerImpl2::State>& state, const std::shared_ptr<WorkerThread>& worker)
{
    state->nextGeneration();
    if (worker) {
        boost::asio::post(worker->loop().context, [state]() {
            state->nextGeneration();
            state->cancelWait();
        });
    }
}

}  // namespace

BoostTimerImpl2::BoostTimerImpl2() : m_state(std::make_shared<State>())
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.timers.insert(m_state.get());
}

BoostTimerImpl2::~BoostTimerImpl2()
{
    auto worker = WorkerThread::current();  // released after the registry lock: its end runs timer destructors
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        r.timers.erase(m_state.get());
    }
    endChain(m_state, worker);
}

void BoostTimerImpl2::start(const std::shared_ptr<ITimer>& owner)
{
    if (!owner)
        return;
    auto worker = WorkerThread::acquire();
    if (!worker)
        return;  // the module is being unloaded
    auto* context = &worker->loop().context;
    boost::asio::post(*context, [state = m_state, owner, context]() { state->restart(owner, *context); });
}

void BoostTimerImpl2::stop(const std::shared_ptr<ITimer>&)
{
    endChain(m_state, WorkerThread::current());
}

void stopAllTimers()
{
    auto worker = WorkerThread::current();
    std::vector<std::shared_ptr<BoostTimerImpl2::State>> states;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        for (auto* state : r.timers)
            states.push_back(state->shared_from_this());
    }
    for (const auto& state : states)
        endChain(state, worker);
}

}  // namespace vardun::com
