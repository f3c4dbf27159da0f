#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ManualTimerDriver.h"
#include "vardun/com/threads/BoostTimerIIEventPolicy.h"
#include "vardun/com/threads/GenericTimer.h"
#include "vardun/tavik/components/animation/Animation.h"
#include "vardun/tavik/components/animation/DynamicTween.h"

namespace {

using corvane::test::ManualTimerDriver;
using corvane::test::SteppedClock;
using vardun::tavik::components::defaultTweens::DynamicTween;

using TestTimer = vardun::com::GenericTimer<vardun::com::BoostTimerIIEventPolicy, ManualTimerDriver>;

template <class T>
struct RecordingUpdater {
    void update(T v) { updates.push_back(v); }
    void finish(T v) { finishes.push_back(v); }
    std::vector<T> updates;
    std::vector<T> finishes;
};

using TestAnimation = vardun::tavik::components::Animation<double, DynamicTween, RecordingUpdater, TestTimer>;

TEST(DynamicTween, Curves)
{
    struct Case {
        int kind;
        double b, c;
        int d, t;
        double value;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 1, 1000, 250, 0.25},
                                           {1, 0, 100, 350, 175, 25},
                                           {2, 0, 16, 1000, 500, 1},
                                           {3, 10, 10, 1000, 500, 10.3125},
                                           {0, 1, -1, 1000, 990, 0.01},
                                           {7, 5, 5, 10, 5, 0},
                                           {-1, 5, 5, 10, 5, 0}})
        EXPECT_NEAR(DynamicTween<double>::curve(c.kind, c.b, c.d, c.c, c.t), c.value, 1e-12) << c.kind;
}

TEST(DynamicTween, NamesAndTypes)
{
    DynamicTween<float> tween;
    EXPECT_EQ(tween.getTweenName(), "lin");
    tween.setTweenType("quart");
    EXPECT_EQ(tween.getTweenKind(), 2);
    tween.setTweenType("");
    tween.setTweenType("cubic");
    EXPECT_EQ(tween.getTweenName(), "quart");
    tween.setTweenType("quad");
    EXPECT_EQ(tween.getTweenName(), "quad");
    tween.setTweenKind(7);
    EXPECT_EQ(tween.getTweenName(), "Undefined");
    EXPECT_STREQ(DynamicTween<float>::kindName(3), "quint");
}

TEST(GenericTimer, SettingsStartAndListeners)
{
    auto timer = TestTimer::create(30);
    EXPECT_EQ(timer->interval(), 30);
    EXPECT_EQ(timer->initialDelay(), -1);
    EXPECT_EQ(timer->getRepetitions(), 0);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_TRUE(timer->hasNoListener());
    EXPECT_EQ(timer->getPtr(), timer);

    std::vector<std::string> heard;
    timer->addEventListener([&](void* sender, const vardun::com::BoostTimerIIEvent&) {
        EXPECT_EQ(sender, static_cast<void*>(timer.get()));
        heard.push_back("first");
    });
    timer->addEventListener([&](void*, const vardun::com::BoostTimerIIEvent&) { heard.push_back("second"); });
    EXPECT_FALSE(timer->hasNoListener());

    timer->start();
    EXPECT_TRUE(timer->isRunning());
    EXPECT_EQ(timer->initialDelay(), 30);
    EXPECT_EQ(timer->starts, 1);
    timer->setInterval(10);
    EXPECT_EQ(timer->initialDelay(), 30);  // taken once, not tied to the interval
    timer->fireTick();
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    timer->tickCounter() = 4;
    timer->stop();
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(timer->stops, 1);
    timer->start();
    EXPECT_EQ(timer->getTickCount(), 0);
}

TEST(GenericTimer, TrackedListenerGoesSilentWithItsObject)
{
    auto timer = TestTimer::create(5);
    auto tracked = std::make_shared<int>(0);
    int calls = 0;
    timer->addTrackedEventListener([&](void*, const vardun::com::BoostTimerIIEvent&) { ++calls; },
                                   std::weak_ptr<int>(tracked));
    timer->fireTick();
    tracked.reset();
    timer->fireTick();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(timer->hasNoListener());
}

struct AnimationFixture : ::testing::Test {
    SteppedClock clock;
};

TEST_F(AnimationFixture, QuadraticRunEndsExactlyOnItsEndValue)
{
    auto animation = TestAnimation::create(0, 100, 350, 30);
    animation->setTweenType("quad");
    EXPECT_FALSE(animation->isRunning());
    animation->start();
    EXPECT_TRUE(animation->isRunning());
    EXPECT_EQ(animation->getRepetitions(), -1);
    EXPECT_EQ(animation->initialDelay(), 30);
    clock.advanceMs(175);
    animation->fireTick();
    EXPECT_DOUBLE_EQ(animation->getCurrentValue(), 25);
    clock.advanceMs(175);
    animation->fireTick();
    EXPECT_DOUBLE_EQ(animation->getCurrentValue(), 100);
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(animation->stops, 1);
    EXPECT_EQ(animation->updates, (std::vector<double>{25, 100}));
    EXPECT_EQ(animation->finishes, (std::vector<double>{100}));
}

TEST_F(AnimationFixture, ZeroDurationEndsOnTheFirstTick)
{
    auto animation = TestAnimation::create(3, 8, 0, 30);
    animation->start();
    animation->fireTick();
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(animation->updates, (std::vector<double>{8}));
    EXPECT_EQ(animation->finishes, (std::vector<double>{8}));
}

TEST_F(AnimationFixture, EqualStartAndEndStillRunForTheDuration)
{
    auto animation = TestAnimation::create(4, 4, 100, 30);
    animation->start();
    for (int i = 0; i < 3; ++i) {
        clock.advanceMs(30);
        animation->fireTick();
    }
    EXPECT_TRUE(animation->isRunning());
    EXPECT_EQ(animation->updates, (std::vector<double>{4, 4, 4}));
}

TEST_F(AnimationFixture, StartWhileRunningRestartsTheClockWithoutASecondTimerStart)
{
    auto animation = TestAnimation::create(100, 300, 1000, 30);
    animation->start();
    clock.advanceMs(500);
    animation->setStartValue(250);
    animation->setEndValue(0);
    animation->start();
    EXPECT_EQ(animation->starts, 1);
    EXPECT_DOUBLE_EQ(animation->getChange(), -250);
    clock.advanceMs(500);
    animation->fireTick();
    EXPECT_DOUBLE_EQ(animation->getCurrentValue(), 125);
    clock.advanceMs(500);
    animation->fireTick();
    EXPECT_DOUBLE_EQ(animation->getCurrentValue(), 0);
    EXPECT_FALSE(animation->isRunning());
}

TEST_F(AnimationFixture, StopAppliesTheEndValueAlsoWhenIdle)
{
    auto animation = TestAnimation::create(0, 7, 1000, 30);
    animation->stop();
    EXPECT_EQ(animation->finishes, (std::vector<double>{7}));
    animation->start();
    animation->stop();
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(animation->finishes, (std::vector<double>{7, 7}));
    animation->start();  // the tick listener is attached once only
    clock.advanceMs(10);
    animation->fireTick();
    EXPECT_EQ(animation->updates.size(), 1u);
}

TEST_F(AnimationFixture, LongRunEndsAfterItsDuration)
{
    auto animation = TestAnimation::create(0, 1, 5000, 30);
    animation->start();
    clock.advanceMs(4999);
    animation->fireTick();
    EXPECT_TRUE(animation->isRunning());
    clock.advanceMs(1);
    animation->fireTick();
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(animation->getCurrentValue(), 1);
}

}  // namespace
