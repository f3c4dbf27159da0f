// Toolkit timers and their service, stepped by hand: first and later intervals, repetitions, restart,
// stop from a handler, request order, invokeLater, and an animation over a toolkit timer.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "toolkit/WindowToolkitSupport.h"
#include "vardun/tavik/components/animation/Animation.h"
#include "vardun/tavik/components/animation/DynamicTween.h"
#include "vardun/tavik/components/windows/ToolkitTimer.h"

namespace toolkit_test {
namespace {

using vardun::tavik::components::TimerEvent;
using vardun::tavik::components::ToolkitTimerType;

struct TickLog {
    int ticks = 0;
    void attach(const std::shared_ptr<ToolkitTimerType>& timer)
    {
        timer->addEventListener([this](void*, const TimerEvent&) { ++ticks; });
    }
};

using ToolkitTimers = TimerFixture;

TEST_F(ToolkitTimers, firstTickAfterTheInitialDelayThenEveryDelayTable)
{
    struct Case {
        int delay;
        int initialDelay;
        int repetitions;
        std::vector<int> steps;      // ms moved before each pump
        std::vector<int> ticksAfter;  // ticks counted after each pump
    };
    const Case cases[] = {
        {100, -1, 0, {99, 1, 100, 100}, {0, 1, 1, 1}},             // one shot
        {30, -1, -1, {29, 1, 30, 30, 30}, {0, 1, 2, 3, 4}},         // repeating
        {10, 100, -1, {50, 50, 9, 1, 10}, {0, 1, 1, 2, 3}},         // initial delay differs
        {10, -1, 2, {10, 10, 10, 10, 10}, {1, 2, 3, 3, 3}},         // three ticks, then ended
    };
    for (const Case& c : cases) {
        auto timer = ToolkitTimerType::create(c.delay);
        timer->setInitialDelay(c.initialDelay);
        timer->setRepetitions(c.repetitions);
        TickLog log;
        log.attach(timer);
        timer->start();
        toolkit.pump();  // serves the start request at the current time
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            step(c.steps[i]);
            EXPECT_EQ(log.ticks, c.ticksAfter[i]) << "delay " << c.delay << " step " << i;
        }
        timer->stop();
        toolkit.pump();
    }
}

TEST_F(ToolkitTimers, endedTimerLeavesTheRegistryButStaysMarkedRunning)
{
    auto timer = ToolkitTimerType::create(100);
    timer->start();
    toolkit.pump();
    EXPECT_TRUE(toolkit.isRegistered(timer));
    step(100);
    EXPECT_FALSE(toolkit.isRegistered(timer));
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->getTickCount(), 1);
}

TEST_F(ToolkitTimers, initialDelayTakesTheDelayOnceAtStart)
{
    auto timer = ToolkitTimerType::create(40);
    timer->start();
    EXPECT_EQ(timer->initialDelay(), 40);
    timer->setInterval(70);
    EXPECT_EQ(timer->initialDelay(), 40);
    timer->stop();
    toolkit.pump();
}

TEST_F(ToolkitTimers, restartingReArmsWithTheInitialDelayAndResetsTheCount)
{
    auto timer = ToolkitTimerType::create(50);
    timer->setRepetitions(-1);
    TickLog log;
    log.attach(timer);
    timer->start();
    toolkit.pump();
    step(50);
    step(30);
    EXPECT_EQ(timer->getTickCount(), 1);
    timer->start();
    toolkit.pump();
    EXPECT_EQ(timer->getTickCount(), 0);
    EXPECT_EQ(toolkit.registeredCount(), 1u);
    step(30);  // the old deadline would have been due now
    EXPECT_EQ(log.ticks, 1);
    step(20);
    EXPECT_EQ(log.ticks, 2);
    timer->stop();
    toolkit.pump();
}

TEST_F(ToolkitTimers, startThenStopWithinOneIntervalEndsStopped)
{
    auto timer = ToolkitTimerType::create(10);
    timer->setRepetitions(-1);
    TickLog log;
    log.attach(timer);
    timer->start();
    timer->stop();
    step(5);
    step(20);
    EXPECT_EQ(log.ticks, 0);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_FALSE(toolkit.isRegistered(timer));

    // The other order ends running.
    timer->stop();
    timer->start();
    toolkit.pump();
    step(10);
    EXPECT_EQ(log.ticks, 1);
    EXPECT_TRUE(timer->isRunning());
    timer->stop();
    toolkit.pump();
}

TEST_F(ToolkitTimers, stopInsideTheHandlerKeepsTheTimerAliveUntilThePump)
{
    std::weak_ptr<ToolkitTimerType> weak;
    int ticks = 0;
    {
        auto timer = ToolkitTimerType::create(10);
        timer->setRepetitions(-1);
        timer->addEventListener([&ticks](void*, const TimerEvent& event) {
            ++ticks;
            std::static_pointer_cast<ToolkitTimerType>(event.timer)->stop();
        });
        timer->start();
        weak = timer;
    }
    toolkit.pump();
    step(10);
    EXPECT_EQ(ticks, 1);
    // The stop request waits for the next pump; until then the queue and the registry hold the timer.
    EXPECT_FALSE(weak.expired());
    step(10);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ToolkitTimers, stopOfATimerNeverStartedChangesNothing)
{
    auto timer = ToolkitTimerType::create(10);
    timer->stop();
    toolkit.pump();
    EXPECT_FALSE(toolkit.isRegistered(timer));
    EXPECT_FALSE(timer->isRunning());
}

TEST_F(ToolkitTimers, oneHandlerServesSeveralTimersThroughTheEvent)
{
    auto a = ToolkitTimerType::create(10);
    auto b = ToolkitTimerType::create(20);
    std::vector<vardun::com::ITimer*> seen;
    auto handler = [&seen](void*, const TimerEvent& event) { seen.push_back(event.timer.get()); };
    a->addEventListener(handler);
    b->addEventListener(handler);
    EXPECT_FALSE(a->hasNoListener());
    EXPECT_TRUE(ToolkitTimerType::create(5)->hasNoListener());
    a->start();
    b->start();
    toolkit.pump();
    step(10);
    step(10);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], a.get());
    EXPECT_EQ(seen[1], b.get());

    ToolkitTimerType unmade;
    std::shared_ptr<vardun::com::ITimer> sent = a;
    unmade.addEventListener([&sent](void*, const TimerEvent& event) { sent = event.timer; });
    unmade.fireTick();
    EXPECT_EQ(sent, nullptr);
}

TEST_F(ToolkitTimers, throwingListenerIsLoggedAndTheNextPumpGoesOn)
{
    auto failing = ToolkitTimerType::create(10);
    failing->setRepetitions(-1);
    failing->addEventListener([](void*, const TimerEvent&) { throw std::runtime_error("listener failed"); });
    auto healthy = ToolkitTimerType::create(10);
    healthy->setRepetitions(-1);
    TickLog log;
    log.attach(healthy);
    failing->start();
    healthy->start();
    toolkit.pump();
    step(10);
    step(10);
    EXPECT_EQ(log.ticks, 2);
    EXPECT_EQ(failing->getTickCount(), 2);
    failing->stop();
    healthy->stop();
    toolkit.pump();
}

TEST_F(ToolkitTimers, stopAllForgetsRunningTimersAndKeepsQueuedRequests)
{
    auto a = ToolkitTimerType::create(10);
    auto b = ToolkitTimerType::create(10);
    auto c = ToolkitTimerType::create(10);
    a->setRepetitions(-1);
    b->setRepetitions(-1);
    a->start();
    b->start();
    toolkit.pump();
    c->start();
    toolkit.stopAll();
    EXPECT_EQ(toolkit.registeredCount(), 0u);
    EXPECT_TRUE(a->isRunning());
    clock.advanceMs(10);
    EXPECT_FALSE(toolkit.isPumpRunning());
    EXPECT_FALSE(toolkit.isRegistered(c));
    toolkit.pump();  // the next pump (the host's editor-idle call) serves the queue again
    EXPECT_TRUE(toolkit.isPumpRunning());
    EXPECT_TRUE(toolkit.isRegistered(c));
    EXPECT_FALSE(toolkit.isRegistered(a));
    c->stop();
    toolkit.pump();
}

TEST_F(ToolkitTimers, invokeLaterCallsOnceAfterTheDelayAndSkipsADeadTrackedObject)
{
    int plain = 0;
    int tracked = 0;
    int expired = 0;
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> gone = std::make_shared<int>(0);
    toolkit.invokeLater([&plain] { ++plain; }, 50);
    toolkit.invokeLater([&tracked] { ++tracked; }, 50, owner);
    toolkit.invokeLater([&expired] { ++expired; }, 50, gone);
    toolkit.pump();
    step(49);
    EXPECT_EQ(plain, 0);
    owner.reset();
    step(1);
    step(100);
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(tracked, 0);
    EXPECT_EQ(expired, 0);
    EXPECT_EQ(toolkit.registeredCount(), 0u);
}

TEST_F(ToolkitTimers, callsPostedWithTheSameDelayRunInTheOrderTheyWerePosted)
{
    // Timers freed in address order leave their memory to be handed out again in reverse, so the
    // posted calls' timers lie at falling addresses: an order by address would run them backwards.
    {
        std::vector<std::shared_ptr<ToolkitTimerType>> earlier;
        for (int i = 0; i < 20; ++i)
            earlier.push_back(ToolkitTimerType::create(10));
        for (auto& timer : earlier)
            timer.reset();
    }
    std::vector<int> ran;
    for (int i = 0; i < 20; ++i)
        toolkit.invokeLater([&ran, i] { ran.push_back(i); }, 10);
    toolkit.invokeLater([&ran] { ran.push_back(-1); }, 5);  // a shorter delay comes first
    toolkit.pump();
    step(10);
    std::vector<int> expected{-1};
    for (int i = 0; i < 20; ++i)
        expected.push_back(i);
    EXPECT_EQ(ran, expected);
}

TEST_F(ToolkitTimers, invokeLaterFromAnotherThreadRunsOnThePumpingThread)
{
    std::thread::id ranOn;
    std::thread producer([this, &ranOn] { toolkit.invokeLater([&ranOn] { ranOn = std::this_thread::get_id(); }, 0); });
    producer.join();
    toolkit.pump();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

template <class T>
struct RecordingUpdater {
    void update(T value) { values.push_back(value); }
    void finish(T value) { finished.push_back(value); }
    std::vector<T> values;
    std::vector<T> finished;
};

TEST_F(ToolkitTimers, animationOverAToolkitTimerReachesItsEndValueOnTheClock)
{
    using Fade = vardun::tavik::components::Animation<double, vardun::tavik::components::defaultTweens::DynamicTween,
                                                      RecordingUpdater, ToolkitTimerType>;
    auto fade = Fade::create(0.0, 1.0, 100, 10);
    fade->setTweenType("lin");
    fade->start();
    toolkit.pump();
    step(10);
    step(40);
    ASSERT_EQ(fade->values.size(), 2u);
    EXPECT_NEAR(fade->values[0], 0.1, 1e-9);
    EXPECT_NEAR(fade->values[1], 0.5, 1e-9);
    step(60);
    EXPECT_DOUBLE_EQ(fade->values.back(), 1.0);
    EXPECT_EQ(fade->finished.size(), 1u);
    EXPECT_FALSE(fade->isRunning());
    toolkit.pump();
    EXPECT_FALSE(toolkit.isRegistered(fade));
}

// A window left open when the host ends the process (it quits without closing our editor) is taken
// apart by the exit handlers after the toolkit itself, and its animations stop their timers then.
TEST(ToolkitTimersAtExit, aTimerStoppedAfterTheToolkitWasDestroyedEndsTheProgramNormally)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            using vardun::tavik::components::WindowToolkit;
            WindowToolkit::setDefaultToolkit(nullptr);
            static std::shared_ptr<ToolkitTimerType> timer;
            timer = ToolkitTimerType::create(10);
            std::atexit([] { timer->stop(); });  // runs after the toolkit made below is destroyed
            WindowToolkit::getDefaultToolkit()->startTimer(timer);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace toolkit_test

namespace toolkit_test {
namespace {

TEST(ToolkitLoop, quitEndsTheLoopWhichThenForgetsItsRunningTimers)
{
    vardun::tavik::components::X11WindowToolkit toolkit;
    vardun::tavik::components::WindowToolkit::setDefaultToolkit(&toolkit);
    auto timer = ToolkitTimerType::create(5);
    timer->setRepetitions(-1);
    int ticks = 0;
    timer->addEventListener([&ticks](void*, const TimerEvent&) { ++ticks; });
    timer->start();
    toolkit.invokeLater([&toolkit] { toolkit.quit(); }, 20);
    const auto start = std::chrono::steady_clock::now();
    toolkit.mainLoop();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(60));  // 20 ms, then the quit's own 50 ms
    EXPECT_LT(took, std::chrono::seconds(2));
    EXPECT_GT(ticks, 3);
    EXPECT_EQ(toolkit.registeredCount(), 0u);
    EXPECT_TRUE(timer->isRunning());  // forgotten, not stopped: it ticks again only when started anew
    EXPECT_FALSE(toolkit.isPumpRunning());
    vardun::tavik::components::WindowToolkit::setDefaultToolkit(nullptr);
}


// An object that stops other timers when it goes, as a widget's delegate does.
struct StopsOnDestruction {
    std::vector<std::shared_ptr<ToolkitTimerType>> timers;
    int* destroyed = nullptr;
    ~StopsOnDestruction()
    {
        ++*destroyed;
        for (const auto& timer : timers)
            timer->stop();
    }
};

TEST(ToolkitLoop, endingTheToolkitReleasesTimersWhoseOwnersStopMoreTimers)
{
    using vardun::tavik::components::WindowToolkit;
    int destroyed = 0;
    {
        auto toolkit = std::make_unique<vardun::tavik::components::X11WindowToolkit>();
        WindowToolkit::setDefaultToolkit(toolkit.get());
        toolkit->startTimerPump();
        // Running timers own objects that stop further timers, enough of them to make the request
        // queue grow while the toolkit lets go of it; one start is still queued at the end.
        std::vector<std::shared_ptr<ToolkitTimerType>> others;
        for (int i = 0; i < 64; ++i) {
            others.push_back(ToolkitTimerType::create(10));
            others.back()->setRepetitions(-1);
            others.back()->start();
        }
        for (int i = 0; i < 8; ++i) {
            auto owner = std::make_shared<StopsOnDestruction>();
            owner->timers = others;
            owner->destroyed = &destroyed;
            auto timer = ToolkitTimerType::create(10);
            timer->setRepetitions(-1);
            timer->addEventListener([owner](void*, const TimerEvent&) {});
            timer->start();
            if (i < 7)
                toolkit->pump();
        }
        others.clear();
        toolkit.reset();
        WindowToolkit::setDefaultToolkit(nullptr);
    }
    EXPECT_EQ(destroyed, 8);
}

}  // namespace
}  // namespace toolkit_test
