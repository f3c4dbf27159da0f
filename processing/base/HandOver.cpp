#include "processing/base/HandOver.h"

#include <semaphore.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace processing {

// The process-wide side: the registered requests and the thread that serves them. A POSIX
// semaphore wakes the thread because posting one is a lock-free atomic step, safe on the audio
// thread; a condition variable would need its mutex.
struct HandOver::Service {
    std::mutex mutex;  // guards slots, running, runner, thread, generation; never held by an action
    std::condition_variable finished;  // an action ended (destructors wait for their own)
    std::recursive_mutex drainMutex;   // one drain at a time; an action may drain again
    std::vector<HandOver*> slots;
    HandOver* running = nullptr;
    std::thread::id runner;
    std::thread thread;
    std::uint64_t generation = 0;  // a thread serves while this equals the value it started with
    sem_t wake;

    // Never destroyed: handovers owned by static objects may end after every other static.
    static Service& instance()
    {
        static auto* service = new Service;
        return *service;
    }

    Service() { sem_init(&wake, 0, 0); }

    void add(HandOver* slot)
    {
        std::lock_guard lock(mutex);
        slots.push_back(slot);
        if (!thread.joinable()) {
            const std::uint64_t mine = ++generation;
            thread = std::thread([this, mine] { loop(mine); });
        }
    }

    void remove(HandOver* slot)
    {
        std::thread ending;
        {
            std::unique_lock lock(mutex);
            slots.erase(std::find(slots.begin(), slots.end(), slot));
            finished.wait(lock, [&] { return running != slot || runner == std::this_thread::get_id(); });
            if (!slots.empty() || !thread.joinable())
                return;
            ++generation;
            ending = std::move(thread);
        }
        sem_post(&wake);
        if (ending.get_id() == std::this_thread::get_id())
            ending.detach();  // the last handover ended in an action: the loop returns after it
        else
            ending.join();
    }

    void loop(std::uint64_t mine)
    {
        for (;;) {
            while (sem_wait(&wake) != 0 && errno == EINTR) {
            }
            {
                std::lock_guard lock(mutex);
                if (generation != mine) {
                    sem_post(&wake);  // the wake may have been meant for a thread started since
                    return;
                }
            }
            drain();
        }
    }

    void drain()
    {
        std::lock_guard drainLock(drainMutex);
        std::unique_lock lock(mutex);
        HandOver* const outer = running;
        const std::thread::id outerRunner = runner;
        bool served = true;
        // Slots may come and go while an action runs: pass again until a pass finds nothing.
        while (served) {
            served = false;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                HandOver* slot = slots[i];
                // A plain load first: the flag shares its cache line with its owner's audio state,
                // which an exchange on every slot of the process would take from the audio thread
                // at every pass, more often the larger the circuits.
                if (!slot->m_pending.load(std::memory_order_relaxed) ||
                    !slot->m_pending.exchange(false, std::memory_order_acq_rel))
                    continue;
                served = true;
                running = slot;
                runner = std::this_thread::get_id();
                lock.unlock();
                run(*slot);
                lock.lock();
                running = outer;
                runner = outerRunner;
                finished.notify_all();
            }
        }
    }

    static void run(HandOver& slot) noexcept
    {
        try {
            slot.m_action();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Corvane: a handed-over job failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "Corvane: a handed-over job failed: unknown exception\n");
        }
    }

    bool idle()
    {
        std::lock_guard lock(mutex);
        return running == nullptr &&
               std::none_of(slots.begin(), slots.end(), [](const HandOver* s) { return s->isPending(); });
    }
};

HandOver::HandOver(Action action) : m_action(std::move(action))
{
    Service::instance().add(this);
}

HandOver::~HandOver()
{
    Service::instance().remove(this);
}

void HandOver::request() noexcept
{
    if (!m_pending.exchange(true, std::memory_order_acq_rel))
        sem_post(&Service::instance().wake);
}

void HandOver::runPending()
{
    Service::instance().drain();
}

bool HandOver::waitIdle(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (Service::instance().idle())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace processing
