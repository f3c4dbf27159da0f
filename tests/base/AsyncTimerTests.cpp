/*
 * Runs a small timer class on the real timer worker and checks when ticks come, how many come and
 * that stopping ends them. The implementation reads the settings through the timer interface and
 * fires ticks on the worker, while the test waits on its own thread. Tests that expect silence let
 * the worker pass before they compare counts, because a tick may still be running when stop
 * returns. The worker is shared between tests, and the last one claims it, which works because no
 * test before it does.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/Ticks.h"
#include "support/WorkerPace.h"
#include "vardun/com/threads/BoostTimerImpl2.h"
#include "vardun/com/threads/ITimer.h"
#include "vardun/com/threads/WorkerThread.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The least timer over the asynchronous implementation: settings, a running flag and one listener.
class TestTimer : public vardun::com::ITimer,
                  public vardun::com::BoostTimermplPolicy2,
                  public std::enable_shared_from_this<TestTimer> {
public:
    static std::shared_ptr<TestTimer> create(int interval)
    {
        auto timer = std::make_shared<TestTimer>();
        // A plain store is enough here, since no other thread knows the timer yet.
        timer->m_interval = interval;
        return timer;
    }

    // The interface hands out a reference to a plain int, so the counter cannot be a std::atomic;
    // getTickCount reads it through atomic_ref because the worker may be changing it.
    int& tickCounter() override { return m_ticks; }
    void setRunning(bool running) override { m_running = running; }
    int getTickCount() override { return std::atomic_ref<int>(m_ticks).load(); }
    void fireTick() override
    {
        std::function<void()> listener;
        {
            std::lock_guard lock(m_listenerMutex);
            // The copy lets the listener run without the lock, so it may call listen itself
            // without deadlocking. Replacing m_listener meanwhile does not destroy the function
            // being run.
            listener = m_listener;
        }
        if (listener)
            listener();
    }
    void setInterval(int ms) override { std::atomic_ref<int>(m_interval).store(ms); }
    void setInitialDelay(int ms) override { std::atomic_ref<int>(m_initialDelay).store(ms); }
    int& interval() override { return m_interval; }
    int& initialDelay() override { return m_initialDelay; }
    int getRepetitions() override { return m_repetitions; }  // atomic
    void start() override
    {
        // A delay of -1 means none was set, and the interval takes its place. The value is stored:
        // after create(20) and a first start the delay is 20, and a later setInterval(50) leaves
        // it at 20.
        if (std::atomic_ref<int>(m_initialDelay).load() == -1)
            setInitialDelay(std::atomic_ref<int>(m_interval).load());
        m_running = true;
        // shared_from_this requires that a shared_ptr already owns the timer, which create
        // ensures.
        BoostTimerImpl2::start(shared_from_this());
    }
    void stop() override
    {
        m_running = false;
        BoostTimerImpl2::stop(shared_from_this());
    }
    void setRepetitions(int repetitions) override { m_repetitions = repetitions; }
    bool isRunning() override { return m_running; }
    bool hasNoListener() override
    {
        std::lock_guard lock(m_listenerMutex);
        // True before the first listen and again after listen(nullptr).
        return !m_listener;
    }

    void listen(std::function<void()> listener)
    {
        std::lock_guard lock(m_listenerMutex);
        m_listener = std::move(listener);
    }

private:
    std::mutex m_listenerMutex;
    std::function<void()> m_listener;
    std::atomic<int> m_repetitions{0};
    int m_interval = 1;
    int m_initialDelay = -1;
    std::atomic<bool> m_running{false};
    alignas(std::atomic_ref<int>::required_alignment) int m_ticks = 0;  // counted on the worker
};

using corvane::test::Ticks;
using corvane::test::workerPassed;

TEST(AsyncTimer, TicksAfterTheDelayThenAtTheIntervalForTheRepetitions)
{
    Ticks ticks;
    auto timer = TestTimer::create(20);
    timer->setInitialDelay(10);
    timer->setRepetitions(3);
    timer->listen(ticks.listener());
    // Taken before start, so the time start itself needs can only lengthen the measured delay and
    // never break the lower bound.
    const auto started = Clock::now();
    timer->start();
    ASSERT_TRUE(ticks.waitFor(3)) << ticks.count() << " ticks";
    ASSERT_EQ(workerPassed(20ms), "");  // a fourth tick would have come by now
    const auto times = ticks.times();
    ASSERT_EQ(times.size(), 3u);
    // With a delay of 10 and an interval of 20 the ticks are due at about 10, 30 and 50 ms. Only
    // lower bounds are checked, since a busy machine may deliver them late.
    EXPECT_GE(times[0] - started, 10ms);
    EXPECT_GE(times[1] - times[0], 20ms);
    EXPECT_GE(times[2] - times[1], 20ms);
    // The tick after the initial delay counts as one of the three repetitions.
    EXPECT_EQ(timer->getTickCount(), 3);
}

TEST(AsyncTimer, ZeroAndOneRepetitionsTickOnce)
{
    // No repetitions does not mean no tick: 0 and 1 behave alike, and -1 is the endless setting
    // used in the tests below.
    for (int repetitions : {0, 1}) {
        Ticks ticks;
        auto timer = TestTimer::create(2);
        timer->setRepetitions(repetitions);
        timer->listen(ticks.listener());
        timer->start();
        ASSERT_TRUE(ticks.waitFor(1)) << "no tick, repetitions " << repetitions;
        ASSERT_EQ(workerPassed(2ms), "");
        EXPECT_EQ(ticks.count(), 1u) << repetitions;
    }
}

TEST(AsyncTimer, EndlessTimerStopsAfterLosingItsListener)
{
    auto timer = TestTimer::create(2);
    timer->setRepetitions(-1);
    std::atomic<int> calls{0};
    std::weak_ptr<TestTimer> weak = timer;
    // The timer owns its listener, so capturing a shared_ptr here would form a cycle that keeps
    // the timer alive.
    timer->listen([&calls, weak]() {
        if (++calls == 5)
            weak.lock()->listen(nullptr);
    });
    timer->start();
    // The deadline turns a timer that never ticks into a failed assertion instead of an endless
    // loop.
    const auto deadline = Clock::now() + 3s;
    while (calls < 5 && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_GE(calls.load(), 5) << "the listener ran " << calls.load() << " times in 3 s";
    ASSERT_EQ(workerPassed(2ms), "");
    // The fifth call removed the listener, so a sixth would mean that the endless timer ran on
    // with the old one.
    EXPECT_EQ(calls.load(), 5);
}

TEST(AsyncTimer, ThrowingListenerIsReportedAndTheWorkerGoesOn)
{
    Ticks ticks;
    auto failing = TestTimer::create(2);
    failing->setRepetitions(3);
    std::atomic<int> throws{0};
    failing->listen([&throws]() {
        ++throws;
        throw std::runtime_error("listener failed");
    });
    auto healthy = TestTimer::create(5);
    healthy->setRepetitions(4);
    healthy->listen(ticks.listener());
    failing->start();
    healthy->start();
    ASSERT_TRUE(ticks.waitFor(4));
    // The failing timer is due at about 2, 4 and 6 ms and the healthy one at 5, 10, 15 and 20 ms,
    // so all three throws belong before the fourth healthy tick.
    EXPECT_EQ(throws.load(), 3);  // the failing timer kept its own schedule too
}

TEST(AsyncTimer, StopEndsTicksAndRestartCountsFromZero)
{
    Ticks ticks;
    auto timer = TestTimer::create(2);
    timer->setRepetitions(-1);
    timer->listen(ticks.listener());
    timer->stop();  // never started: nothing happens
    timer->start();
    ASSERT_TRUE(ticks.waitFor(3)) << ticks.count() << " ticks";
    timer->stop();
    ASSERT_EQ(workerPassed(2ms), "");  // a tick already running when stop came has ended
    // Sampled only after the worker has passed, so that a last tick in progress is included and
    // the next comparison sees new ticks only.
    const auto afterStop = ticks.count();
    ASSERT_EQ(workerPassed(2ms), "");
    EXPECT_EQ(ticks.count(), afterStop);

    timer->setRepetitions(2);
    timer->start();
    ASSERT_TRUE(ticks.waitFor(afterStop + 2)) << ticks.count() - afterStop << " ticks after the restart";
    ASSERT_EQ(workerPassed(2ms), "");
    EXPECT_EQ(ticks.count(), afterStop + 2);
    // Ticks adds up both runs, while the timer's own count begins again with the restart, so it
    // reads 2 and not afterStop + 2.
    EXPECT_EQ(timer->getTickCount(), 2);
}

TEST(AsyncTimer, StopBeforeAQueuedStartRunsStillStops)
{
    Ticks ticks;
    auto timer = TestTimer::create(1);
    timer->setRepetitions(-1);
    timer->listen(ticks.listener());
    // Each stop follows its start at once, usually before the 1 ms delay is over. One start
    // surviving its stop in any of the 50 rounds would leave an endless timer ticking and make the
    // count nonzero.
    for (int i = 0; i < 50; ++i) {
        timer->start();
        timer->stop();
    }
    ASSERT_EQ(workerPassed(1ms), "");
    EXPECT_EQ(ticks.count(), 0u);
}

TEST(AsyncTimer, StopAllTimersCancelsEveryPendingWait)
{
    vardun::com::stopAllTimers();  // no timers: nothing happens
    Ticks ticks;
    std::vector<std::shared_ptr<TestTimer>> timers;
    for (int i = 0; i < 3; ++i) {
        auto timer = TestTimer::create(3);
        timer->setRepetitions(-1);
        timer->listen(ticks.listener());
        timer->start();
        timers.push_back(timer);
    }
    // The three timers share one counter, so six is their sum and does not promise two ticks from
    // each.
    ASSERT_TRUE(ticks.waitFor(6)) << ticks.count() << " ticks";
    vardun::com::stopAllTimers();
    ASSERT_EQ(workerPassed(3ms), "");  // a tick already running when the stop came has ended
    const auto afterStop = ticks.count();
    ASSERT_EQ(workerPassed(3ms), "");
    EXPECT_EQ(ticks.count(), afterStop);
    timers[0]->start();  // a stopped-all timer starts again
    EXPECT_TRUE(ticks.waitFor(afterStop + 2));
    // The worker holds a running timer beyond the list: stopped and passed, none of its ticks
    // reaches `ticks` after the test.
    timers[0]->stop();
    ASSERT_EQ(workerPassed(3ms), "");
}

TEST(AsyncTimer, StartAndStopFromManyThreads)
{
    Ticks ticks;
    std::vector<std::shared_ptr<TestTimer>> timers;
    for (int i = 0; i < 4; ++i) {
        auto timer = TestTimer::create(1);
        timer->setRepetitions(-1);
        timer->listen(ticks.listener());
        timers.push_back(timer);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&timers, t]() {
            for (int i = 0; i < 200; ++i) {
                // Thread t begins at timer t and moves on by one each step. Even steps start and
                // odd steps stop, so timers 0 and 2 are started by threads 0 and 2 and stopped by
                // threads 1 and 3, and the reverse holds for timers 1 and 3.
                auto& timer = timers[(t + i) % timers.size()];
                // The qualified name is needed because TestTimer's own start and stop hide the
                // versions that take a timer. It also bypasses the overrides, with their m_running
                // update and the replacement of a -1 delay.
                if (i % 2 == 0)
                    timer->BoostTimerImpl2::start(timer);
                else
                    timer->BoostTimerImpl2::stop(timer);
                if (i % 50 == 0)
                    vardun::com::stopAllTimers();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // Stopping comes after the joins; an earlier stop could be undone by a start from a thread
    // still running.
    for (auto& timer : timers)
        timer->stop();
    ASSERT_EQ(workerPassed(1ms), "");  // a tick already running when the stops came has ended
    const auto afterStop = ticks.count();
    ASSERT_EQ(workerPassed(1ms), "");
    EXPECT_EQ(ticks.count(), afterStop);
}

TEST(AsyncTimer, TimerDroppedWhileWaitingIsKeptUntilItsHandlerRan)
{
    Ticks ticks;
    {
        auto timer = TestTimer::create(5);
        timer->setRepetitions(2);
        timer->listen(ticks.listener());
        // The only shared_ptr held by the test ends with this block, so the implementation has to
        // hold the timer through both waits for the second tick to arrive.
        timer->start();
    }
    EXPECT_TRUE(ticks.waitFor(2));
}

TEST(TimerWorker, FirstCallerOwnsTheWorkerAndItsEndJoinsTheThread)
{
    auto worker = vardun::com::getTimerWorker();
    ASSERT_TRUE(worker);
    // Ownership is handed out once: a second request gets an empty pointer while the first owner
    // lives, though current still finds the worker.
    EXPECT_FALSE(vardun::com::getTimerWorker());
    EXPECT_EQ(vardun::com::WorkerThread::current(), worker);

    Ticks ticks;
    auto timer = TestTimer::create(1);
    timer->setRepetitions(-1);
    timer->listen(ticks.listener());
    timer->start();
    ASSERT_TRUE(ticks.waitFor(2));
    vardun::com::stopAllTimers();
    // Dropping the owning pointer ends the worker, and current must then report none.
    worker.reset();
    EXPECT_FALSE(vardun::com::WorkerThread::current());

    // A timer started with no worker alive makes a new one, which the next caller takes over.
    timer->setRepetitions(1);
    timer->start();
    EXPECT_TRUE(ticks.waitFor(ticks.count() + 1));
    auto next = vardun::com::getTimerWorker();
    EXPECT_TRUE(next);
}

}  // namespace
