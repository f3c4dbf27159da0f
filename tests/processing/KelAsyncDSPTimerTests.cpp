/*
 * Runs the timer against the real clock, with listeners that record their ticks from a worker
 * thread while the test waits for a given number of them. The tests cover the first delay, the
 * repetition count, a restart and the end of a timer whose listener has gone. Delays are checked
 * from below, because a busy machine may deliver a tick late but must not deliver it early.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "processing/base/KelAsyncDSPTimer.h"
#include "support/Ticks.h"
#include "support/WorkerPace.h"

namespace {

using kel::processing::KelAsyncDSPTimer;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

using corvane::test::Ticks;
using corvane::test::workerPassed;

void listen(KelAsyncDSPTimer& timer, Ticks& ticks)
{
    timer.addEventListener([record = ticks.listener()](void*, const vardun::com::BoostTimerIIEvent&) { record(); });
}

TEST(KelAsyncDSPTimer, TicksAfterItsIntervalThenAtTheInterval)
{
    Ticks log;
    auto timer = KelAsyncDSPTimer::create(30);
    // With -1 the timer repeats until stop is called; the default of zero repetitions gives a
    // single tick, as a later test shows.
    timer->setRepetitions(-1);
    listen(*timer, log);
    const auto started = Clock::now();
    timer->start();
    // Without a delay of its own the first tick waits for the interval.
    EXPECT_EQ(timer->initialDelay(), 30);
    ASSERT_TRUE(log.waitFor(3));
    timer->stop();
    const auto t = log.times();
    EXPECT_GE(t[0] - started, 30ms);
    EXPECT_GE(t[1] - t[0], 30ms);
    EXPECT_GE(t[2] - t[1], 30ms);
}

TEST(KelAsyncDSPTimer, InitialDelaySetBeforeStartComesFirst)
{
    Ticks log;
    auto timer = KelAsyncDSPTimer::create(30);
    timer->setInitialDelay(5);
    timer->setRepetitions(2);
    listen(*timer, log);
    const auto started = Clock::now();
    timer->start();
    ASSERT_TRUE(log.waitFor(2));
    const auto t = log.times();
    EXPECT_GE(t[0] - started, 5ms);
    EXPECT_GE(t[1] - t[0], 30ms);
    EXPECT_EQ(timer->initialDelay(), 5);
}

TEST(KelAsyncDSPTimer, ZeroRepetitionsTickOnce)
{
    Ticks log;
    auto timer = KelAsyncDSPTimer::create(5);
    listen(*timer, log);
    timer->start();
    ASSERT_TRUE(log.waitFor(1)) << "no tick";
    // Waits past the time at which a second tick would have been due.
    ASSERT_EQ(workerPassed(5ms), "");
    EXPECT_EQ(log.times().size(), 1u);
    EXPECT_EQ(timer->getTickCount(), 1);
    EXPECT_TRUE(timer->isRunning());  // only stop clears the flag
}

TEST(KelAsyncDSPTimer, RestartCountsFromZero)
{
    Ticks log;
    auto timer = KelAsyncDSPTimer::create(2);
    timer->setRepetitions(-1);
    listen(*timer, log);
    timer->start();
    ASSERT_TRUE(log.waitFor(3));
    timer->stop();
    EXPECT_FALSE(timer->isRunning());
    // The long interval keeps a new tick from arriving between start and the reading of the count,
    // which must be 0 again.
    timer->setInterval(1000);
    timer->start();
    EXPECT_EQ(timer->getTickCount(), 0);
    timer->stop();
}

TEST(KelAsyncDSPTimer, RepeatingTimerStopsAfterItsTrackedListenerDied)
{
    auto timer = KelAsyncDSPTimer::create(2);
    timer->setRepetitions(-1);
    auto owner = std::make_shared<Ticks>();
    // The weak pointer ties the listener to its owner without keeping it alive, so resetting the
    // owner below is enough to retire the listener.
    timer->addTrackedEventListener([record = owner->listener()](void*, const vardun::com::BoostTimerIIEvent&) { record(); },
                                   std::weak_ptr<Ticks>(owner));
    timer->start();
    ASSERT_TRUE(owner->waitFor(2));
    owner.reset();
    const auto deadline = Clock::now() + 3s;
    // The worker drops the dead listener in its own time, so the test polls with a limit.
    while (!timer->hasNoListener() && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(timer->hasNoListener()) << "the listener is still there after 3 s";
    ASSERT_EQ(workerPassed(2ms), "");  // the tick that found no listener ended the chain
    const int ticks = timer->getTickCount();
    ASSERT_EQ(workerPassed(2ms), "");
    EXPECT_EQ(timer->getTickCount(), ticks);
}

}  // namespace
