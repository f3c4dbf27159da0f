#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "processing/KelAsyncDSPTimer.h"

namespace {

using kel::processing::KelAsyncDSPTimer;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Records tick times from the worker thread; the test waits for a count with a bound.
class TickLog {
public:
    void listenTo(KelAsyncDSPTimer& timer)
    {
        timer.addEventListener([this](void*, const vardun::com::BoostTimerIIEvent&) { record(); });
    }
    void record()
    {
        std::lock_guard lock(m_mutex);
        m_times.push_back(Clock::now());
        m_changed.notify_all();
    }
    bool waitFor(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 3s, [&] { return m_times.size() >= count; });
    }
    std::vector<Clock::time_point> times()
    {
        std::lock_guard lock(m_mutex);
        return m_times;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Clock::time_point> m_times;
};

TEST(KelAsyncDSPTimer, TicksAfterItsIntervalThenAtTheInterval)
{
    TickLog log;
    auto timer = KelAsyncDSPTimer::create(30);
    timer->setRepetitions(-1);
    log.listenTo(*timer);
    const auto started = Clock::now();
    timer->start();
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
    TickLog log;
    auto timer = KelAsyncDSPTimer::create(30);
    timer->setInitialDelay(5);
    timer->setRepetitions(2);
    log.listenTo(*timer);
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
    TickLog log;
    auto timer = KelAsyncDSPTimer::create(5);
    log.listenTo(*timer);
    timer->start();
    ASSERT_TRUE(log.waitFor(1));
    std::this_thread::sleep_for(40ms);
    EXPECT_EQ(log.times().size(), 1u);
    EXPECT_EQ(timer->getTickCount(), 1);
    EXPECT_TRUE(timer->isRunning());  // only stop clears the flag
}

TEST(KelAsyncDSPTimer, RestartCountsFromZero)
{
    TickLog log;
    auto timer = KelAsyncDSPTimer::create(2);
    timer->setRepetitions(-1);
    log.listenTo(*timer);
    timer->start();
    ASSERT_TRUE(log.waitFor(3));
    timer->stop();
    EXPECT_FALSE(timer->isRunning());
    timer->setInterval(1000);
    timer->start();
    EXPECT_EQ(timer->getTickCount(), 0);
    timer->stop();
}

TEST(KelAsyncDSPTimer, RepeatingTimerStopsAfterItsTrackedListenerDied)
{
    auto timer = KelAsyncDSPTimer::create(2);
    timer->setRepetitions(-1);
    auto owner = std::make_shared<TickLog>();
    timer->addTrackedEventListener([raw = owner.get()](void*, const vardun::com::BoostTimerIIEvent&) { raw->record(); },
                                   std::weak_ptr<TickLog>(owner));
    timer->start();
    ASSERT_TRUE(owner->waitFor(2));
    owner.reset();
    const auto deadline = Clock::now() + 3s;
    while (!timer->hasNoListener() && Clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(timer->hasNoListener());
    std::this_thread::sleep_for(20ms);  // the tick that found no listener ended the chain
    const int ticks = timer->getTickCount();
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(timer->getTickCount(), ticks);
}

}  // namespace
