#include "processing/base/HandOver.h"

#include <semaphore.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace processing {

// The process-wide side: the registered requests and the thread that serves them. A POSIX
// semaphore wakes the thread because posting one is a lock-free atomic step, safe on the audio
// thread; a condition variable would need its mutex.
struct HandOver::Service {
    static constexpr std::size_t kWordBits = 64;

    std::mutex mutex;  // guards slots, freeNumbers, live, words' count, running, runner, thread, generation;
                       // never held by an action
    std::condition_variable finished;  // an action ended (destructors wait for their own)
    std::recursive_mutex drainMutex;   // one drain at a time; an action may drain again
    // By number (HandOver::m_index), null where the number is free; a freed number is taken again
    // by the next handover, so the words stay as few as the handovers alive at once.
    std::vector<HandOver*> slots;
    std::vector<std::size_t> freeNumbers;
    std::size_t live = 0;
    // The pending bits, 64 handovers a word. A deque: words are only appended, and those in use
    // never move (requests reach them without the mutex).
    std::deque<std::atomic<std::uint64_t>> words;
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
        std::size_t index = slots.size();
        if (!freeNumbers.empty()) {
            // The lowest free number, so that passes keep to the first words.
            const auto lowest = std::min_element(freeNumbers.begin(), freeNumbers.end());
            index = *lowest;
            freeNumbers.erase(lowest);
            slots[index] = slot;
        } else {
            slots.push_back(slot);
        }
        while (words.size() * kWordBits <= index)
            words.emplace_back(0);
        slot->m_index = index;
        slot->m_word = &words[index / kWordBits];
        slot->m_bit = std::uint64_t{1} << (index % kWordBits);
        ++live;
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
            // A request not yet served dies with its handover; the number is free again only here,
            // under the mutex, so a drain never serves a newcomer for its predecessor's request.
            slot->m_word->fetch_and(~slot->m_bit, std::memory_order_acq_rel);
            slots[slot->m_index] = nullptr;
            freeNumbers.push_back(slot->m_index);
            --live;
            finished.wait(lock, [&] { return running != slot || runner == std::this_thread::get_id(); });
            if (live != 0 || !thread.joinable())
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
            // Words may be appended while an action runs: the count is read again every time.
            for (std::size_t w = 0; w < words.size(); ++w) {
                std::atomic<std::uint64_t>& word = words[w];
                // A plain load first: a word without requests is left unwritten.
                std::uint64_t bits = word.load(std::memory_order_relaxed);
                while (bits != 0) {
                    const int b = std::countr_zero(bits);
                    bits &= bits - 1;
                    const std::uint64_t bit = std::uint64_t{1} << b;
                    // One bit at a time, under the mutex: the handover it belongs to is the one
                    // registered now (remove clears its bit under the mutex too).
                    if ((word.fetch_and(~bit, std::memory_order_acq_rel) & bit) == 0)
                        continue;
                    HandOver* slot = slots[w * kWordBits + static_cast<std::size_t>(b)];
                    if (slot == nullptr)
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
        return running == nullptr && std::all_of(words.begin(), words.end(), [](const auto& word) {
                   return word.load(std::memory_order_acquire) == 0;
               });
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
    if ((m_word->fetch_or(m_bit, std::memory_order_acq_rel) & m_bit) == 0)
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
