// The redraw manager on a window over a fake native implementation (no display): merging and
// clipping of dirty regions, what is drawn, the 33 ms throttle with its parked requests, the
// registry, validate roots; and the timed updater it parks requests in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "toolkit/ToolkitSupport.h"
#include "toolkit/WindowToolkitSupport.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/PrePaint.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/TimedUpdater.h"
#include "vardun/tavik/components/windows/Window.h"

namespace toolkit_test {
namespace {

/// A native implementation that only counts repaint requests; open from the start.
class FakeWindowImpl : public AWindowImpl {
public:
    MouseSender* getMouseEventCreator() override { return nullptr; }
    void open() override {}
    void close() override { fireClose(); }
    void setBounds(const Rectangle& bounds) override { m_bounds = bounds; }
    void* getNativeHandle() override { return nullptr; }
    Rectangle getBounds() override { return m_bounds; }
    Rectangle getParentBounds() override { return Rectangle(0, 0, 0, 0); }
    void setEnabled(bool) override {}
    bool isEnabled() override { return true; }
    void invalidate(const Rectangle& area) override
    {
        ++invalidations;
        lastArea = area;
    }
    void setRootPane(const std::shared_ptr<RootPane>&) override {}
    void setFlag(int, bool) override {}
    void setFlags(int) override {}
    bool testFlag(int flag) override { return flag == 0; }
    bool isOpen() override { return true; }
    void setTitle(const std::string&) override {}
    std::string getTitle() override { return {}; }
    std::thread::id getThreadId() override { return {}; }

    std::atomic<int> invalidations{0};
    Rectangle lastArea;

private:
    Rectangle m_bounds{0, 0, 200, 200};
};

/// Counts its draws and records the clip it was drawn with, in its own coordinates; with `changed`
/// set, tells the manager that of its clip it changed only those areas.
class Probe : public AContainer {
public:
    static std::shared_ptr<Probe> create(Rectangle bounds)
    {
        auto probe = createComponent<Probe>();
        probe->setBounds(bounds);
        return probe;
    }
    void drawComponent(const ContextPtr& context) override
    {
        ++draws;
        clips.push_back(context->clipExtents());
        if (changed)
            RedrawManager::narrowDrawnArea(*context, *changed);
    }
    int draws = 0;
    std::vector<Rectangle> clips;
    std::optional<std::vector<Rectangle>> changed;
};

class RedrawManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RedrawManager::installResolver();
        WindowToolkit::getDefaultToolkit()->startTimerPump();
        impl = std::make_shared<FakeWindowImpl>();
        window = Window::create(impl, Window::Ptr());
        auto root = window->getRootPane();
        root->setBounds(Rectangle(0, 0, 200, 200));
        image = makeImage(200, 200);
        root->setSurface(image.surface);
        // A container without layout, so the probes keep the bounds the tests give them.
        area = TestContainer::create();
        area->setBounds(Rectangle(0, 0, 200, 200));
        window->getContentPane()->setBounds(Rectangle(0, 0, 200, 200));
        window->getContentPane()->add(ComponentRef(std::static_pointer_cast<AComponent>(area)));
        manager = RedrawManager::currentManager(window);
        // Far from the manager's first timestamp, so the first request repaints at once.
        clock.advanceMs(1000);
        RedrawManager::clockMilliseconds();
    }
    void TearDown() override { pumpFor(200); }

    /// Draws what building the tree made dirty and forgets the counts, so a test sees only its own requests.
    void settle(std::initializer_list<std::shared_ptr<Probe>> probes)
    {
        manager->drawDirtyRegions();
        for (const auto& p : probes) {
            p->draws = 0;
            p->clips.clear();
        }
        impl->invalidations = 0;
        clock.advanceMs(100);
    }

    std::shared_ptr<Probe> probe(Rectangle bounds, const std::shared_ptr<AContainer>& parent)
    {
        auto p = Probe::create(bounds);
        parent->add(ComponentRef(std::static_pointer_cast<AComponent>(p)));
        return p;
    }
    void pumpFor(int milliseconds)
    {
        for (int t = 0; t < milliseconds; t += 5) {
            clock.advanceMs(5);
            WindowToolkit::getDefaultToolkit()->pump();
        }
    }

    SteppedClock clock;
    std::shared_ptr<FakeWindowImpl> impl;
    Window::Ptr window;
    Image image;
    std::shared_ptr<TestContainer> area;
    RedrawManager::Ptr manager;
};

TEST_F(RedrawManagerTest, requestsForOneComponentMergeIntoTheirBoundingBox)
{
    auto p = probe(Rectangle(0, 0, 50, 50), area);
    settle({p});
    p->redraw(Rectangle(10, 10, 5, 5));
    p->redraw(Rectangle(30, 0, 5, 5));
    EXPECT_EQ(manager->getDirtyRegion(p), Rectangle(10, 0, 25, 15));
    EXPECT_EQ(impl->invalidations.load(), 1);  // only the first request reached the window
    EXPECT_EQ(impl->lastArea, Rectangle(10, 10, 5, 5));
    manager->markCompletelyClean(p);
    EXPECT_EQ(manager->getDirtyRegion(p), Rectangle(0, 0, 0, 0));
}

TEST_F(RedrawManagerTest, emptyOrUnusableRequestsAreDropped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Rectangle refused[] = {Rectangle(0, 0, 0, 5), Rectangle(0, 0, 5, -1), Rectangle(0, 0, 5, nan)};
    auto p = probe(Rectangle(0, 0, 50, 50), area);
    auto flat = probe(Rectangle(0, 0, 0, 50), area);
    settle({p, flat});
    for (const Rectangle& r : refused) {
        p->redraw(r);
        EXPECT_EQ(manager->getDirtyRegion(p), Rectangle(0, 0, 0, 0)) << r;
    }
    manager->addDirtyRegion(flat, Rectangle(0, 0, 5, 5));
    EXPECT_EQ(manager->getDirtyRegion(flat), Rectangle(0, 0, 0, 0));
    auto outside = Probe::create(Rectangle(0, 0, 50, 50));
    EXPECT_EQ(RedrawManager::currentManager(outside), nullptr);
    EXPECT_EQ(impl->invalidations.load(), 0);
}

TEST_F(RedrawManagerTest, dirtyDescendantsMergeIntoTheOutermostDirtyAncestorWhichDrawsOnce)
{
    auto parent = probe(Rectangle(20, 20, 100, 100), area);
    auto middle = probe(Rectangle(10, 10, 60, 60), parent);
    auto child = probe(Rectangle(5, 5, 20, 20), middle);
    settle({parent, middle, child});
    parent->redraw(Rectangle(0, 0, 10, 10));
    child->redraw(Rectangle(0, 0, 10, 10));  // moved by (5, 5) and (10, 10): (15, 15, 10, 10) in the parent
    manager->drawDirtyRegions();
    EXPECT_EQ(parent->draws, 1);
    ASSERT_EQ(parent->clips.size(), 1u);
    // The union (0, 0, 25, 25), widened to whole pixels around it and cut at the parent's corner.
    EXPECT_EQ(parent->clips[0], Rectangle(0, 0, 25, 25));
    EXPECT_EQ(child->draws, 1);  // as part of the parent
    EXPECT_EQ(manager->getDirtyRegion(parent), Rectangle(0, 0, 0, 0));
}

TEST_F(RedrawManagerTest, clipOfARootIsWidenedToWholePixels)
{
    // The probe's own pixels, and those of the window where the probe lies off the pixel grid.
    struct Case {
        Rectangle bounds;
        Rectangle clip;
    };
    for (const Case& c : {Case{Rectangle(0, 0, 100, 100), Rectangle(1, 4, 11, 6)},
                          Case{Rectangle(0.5, 0.25, 100, 100), Rectangle(0.5, 3.75, 12, 7)}}) {
        auto p = probe(c.bounds, area);
        settle({p});
        p->redraw(Rectangle(2.3, 4.6, 10, 5));
        manager->drawDirtyRegions();
        ASSERT_EQ(p->clips.size(), 1u);
        EXPECT_EQ(p->clips[0], c.clip) << "probe at " << c.bounds.getX() << ", " << c.bounds.getY();
        area->remove(std::static_pointer_cast<AComponent>(p));
    }
}

TEST_F(RedrawManagerTest, aPassAnswersWhereEachRootDrewInTheWindowsPixels)
{
    using Areas = std::vector<Rectangle>;
    auto a = probe(Rectangle(10.5, 20, 40, 40), area);
    auto b = probe(Rectangle(100, 100, 40, 40), area);
    settle({a, b});
    EXPECT_EQ(manager->drawDirtyRegions(), Areas{});  // nothing dirty
    a->redraw(Rectangle(2, 3, 4, 5));
    // The request grown by half a pixel all round, (1.5, 2.5) to (6.5, 8.5), then to the window's
    // whole pixels where the probe lies: (11, 22) to (17, 28).
    EXPECT_EQ(manager->drawDirtyRegions(), (Areas{Rectangle(11, 22, 6, 6)}));
    a->redraw(Rectangle(2, 3, 4, 5));
    b->redraw(Rectangle(10, 10, 5, 5));
    auto both = manager->drawDirtyRegions();
    std::sort(both.begin(), both.end(), [](const Rectangle& l, const Rectangle& r) { return l.getX() < r.getX(); });
    EXPECT_EQ(both, (Areas{Rectangle(11, 22, 6, 6), Rectangle(109, 109, 6, 6)}));
    // A manager outside its pass takes no word on what was drawn.
    RedrawManager::narrowDrawnArea(*image.context, {Rectangle(0, 0, 5, 5)});
    EXPECT_EQ(manager->drawDirtyRegions(), Areas{});
}

TEST_F(RedrawManagerTest, aRootThatNamesWhatItChangedIsAnsweredWithThatWithinItsClip)
{
    using Areas = std::vector<Rectangle>;
    auto p = probe(Rectangle(50, 50, 100, 100), area);
    // The second reaches past the clip, (50, 50) to (131, 131) on the window.
    p->changed = std::vector<Rectangle>{Rectangle(10, 10, 4, 4), Rectangle(70, 70, 50, 50)};
    settle({p});
    p->redraw(Rectangle(0.5, 0.5, 80, 80));
    EXPECT_EQ(manager->drawDirtyRegions(), (Areas{Rectangle(60, 60, 4, 4), Rectangle(120, 120, 11, 11)}));
    EXPECT_EQ(p->draws, 1);
    p->changed->clear();  // it drew nothing that shows
    p->redraw(Rectangle(0, 0, 10, 10));
    EXPECT_EQ(manager->drawDirtyRegions(), Areas{});
}

TEST_F(RedrawManagerTest, regionsOutsideTheComponentOrCutByAnAncestorDrawNothing)
{
    auto holder = probe(Rectangle(150, 150, 100, 100), area);  // half outside the 200 x 200 area
    auto hidden = probe(Rectangle(60, 60, 30, 30), holder);      // wholly outside the area
    auto p = probe(Rectangle(0, 0, 40, 40), area);
    settle({holder, hidden, p});
    p->redraw(Rectangle(50, 50, 10, 10));
    hidden->redraw(Rectangle(0, 0, 10, 10));
    manager->drawDirtyRegions();
    EXPECT_EQ(p->draws, 0);
    EXPECT_EQ(hidden->draws, 0);
    EXPECT_EQ(holder->draws, 0);
}

TEST_F(RedrawManagerTest, requestsWithin33MsAreParkedAndServedOnceTheTimeIsOver)
{
    auto a = probe(Rectangle(0, 0, 50, 50), area);
    auto b = probe(Rectangle(60, 0, 50, 50), area);
    settle({a, b});
    a->redraw();
    EXPECT_EQ(impl->invalidations.load(), 1);
    clock.advanceMs(30);
    b->redraw(Rectangle(1, 1, 2, 2));
    b->redraw();  // merges: parks nothing new
    EXPECT_EQ(impl->invalidations.load(), 1);
    RefreshWindow refresh;
    clock.advanceMs(2);
    EXPECT_FALSE(refresh(window));  // 32 ms
    clock.advanceMs(1);
    EXPECT_TRUE(refresh(window));  // 33 ms: the parked rectangle goes out
    EXPECT_EQ(impl->invalidations.load(), 2);
    EXPECT_EQ(impl->lastArea, Rectangle(1, 1, 2, 2));

    // Served by the timed updater when nobody calls the functor.
    clock.advanceMs(10);
    manager->drawDirtyRegions();
    a->redraw(Rectangle(0, 0, 3, 3));
    EXPECT_EQ(impl->invalidations.load(), 2);
    pumpFor(100);
    EXPECT_EQ(impl->invalidations.load(), 3);
    EXPECT_EQ(impl->lastArea, Rectangle(0, 0, 3, 3));
}

TEST_F(RedrawManagerTest, aParkedRequestWhoseRegionsAPaintDrewMeanwhileAsksForNoRepaint)
{
    auto a = probe(Rectangle(0, 0, 50, 50), area);
    auto b = probe(Rectangle(60, 0, 50, 50), area);
    settle({a, b});
    a->redraw();
    clock.advanceMs(5);
    b->redraw();  // parked: the window was asked 5 ms ago
    EXPECT_EQ(impl->invalidations.load(), 1);
    manager->drawDirtyRegions();  // the paint the first request asked for takes both
    EXPECT_EQ(b->draws, 1);
    RefreshWindow refresh;
    EXPECT_TRUE(refresh(window)) << "a request with nothing left to draw is done at once";
    clock.advanceMs(40);
    pumpFor(100);
    EXPECT_EQ(impl->invalidations.load(), 1) << "the window was asked to paint again with nothing to draw";

    // Something dirty again: the next request goes out as before.
    b->redraw();
    EXPECT_EQ(impl->invalidations.load(), 2);
}

TEST_F(RedrawManagerTest, refreshOfADeadWindowIsDone)
{
    std::weak_ptr<Window> gone = Window::create(std::make_shared<FakeWindowImpl>(), Window::Ptr());
    EXPECT_TRUE(RefreshWindow()(gone));
}

TEST_F(RedrawManagerTest, closeEventDropsTheManagerAndTheRegistryDoesNotKeepTheWindow)
{
    window->close();
    impl->close();
    auto next = RedrawManager::currentManager(window);
    EXPECT_NE(next, manager);
    std::weak_ptr<Window> weak = window;
    window.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(RedrawManagerTest, validateRootsAreFiledOnce)
{
    auto a = probe(Rectangle(0, 0, 10, 10), area);
    auto b = probe(Rectangle(0, 0, 10, 10), area);
    manager->addInvalidComponent(a);
    manager->addInvalidComponent(b);
    EXPECT_EQ(manager->invalidRootCount(), 1u);
    manager->removeInvalidComponent(window->getRootPane());
    EXPECT_EQ(manager->invalidRootCount(), 0u);
    manager->addInvalidComponent(Probe::create(Rectangle(0, 0, 1, 1)));
    EXPECT_EQ(manager->invalidRootCount(), 0u);
}

TEST_F(RedrawManagerTest, concurrentRequestsFromFourThreadsAllEndUpDrawn)
{
    std::vector<std::shared_ptr<Probe>> probes;
    for (int i = 0; i < 4; ++i)
        probes.push_back(probe(Rectangle(i * 40, 0, 40, 40), area));
    settle({probes[0], probes[1], probes[2], probes[3]});
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&probes, i] {
            for (int n = 0; n < 200; ++n)
                probes[i]->redraw(Rectangle(n % 30, 0, 5, 5));
        });
    }
    for (int n = 0; n < 50; ++n)
        manager->drawDirtyRegions();
    for (auto& thread : threads)
        thread.join();
    manager->drawDirtyRegions();
    for (auto& p : probes) {
        EXPECT_GE(p->draws, 1);
        EXPECT_EQ(manager->getDirtyRegion(p), Rectangle(0, 0, 0, 0));
    }
}

// ---- timed updater ----------------------------------------------------------------------------

struct CountingRefresh {
    static inline int calls = 0;
    static inline int answerFalseFor = 0;
    static inline std::vector<int> order;
    bool operator()(const std::weak_ptr<int>& object) const
    {
        ++calls;
        auto value = object.lock();
        order.push_back(value ? *value : -1);
        if (value && *value == 0 && answerFalseFor > 0) {
            --answerFalseFor;
            return false;
        }
        return true;
    }
};

class TimedUpdaterTest : public ::testing::Test {
protected:
    using Updater = vardun::tavik::TimedUpdater<std::weak_ptr<int>, CountingRefresh, 30>;
    void SetUp() override
    {
        WindowToolkit::getDefaultToolkit()->startTimerPump();
        CountingRefresh::calls = 0;
        CountingRefresh::answerFalseFor = 0;
        CountingRefresh::order.clear();
    }
    void tick()
    {
        clock.advanceMs(30);
        WindowToolkit::getDefaultToolkit()->pump();
    }
    SteppedClock clock;
};

TEST_F(TimedUpdaterTest, anObjectFiledTwiceIsOneEntryAndOneTimerServesEverything)
{
    Updater updater;
    auto value = std::make_shared<int>(1);
    std::weak_ptr<int> first = value;
    std::weak_ptr<int> second = value;
    updater.update(first);
    auto timer = updater.getTimer();
    updater.update(second);
    EXPECT_EQ(updater.pendingCount(), 1u);
    EXPECT_EQ(updater.getTimer(), timer);
    WindowToolkit::getDefaultToolkit()->pump();
    tick();
    EXPECT_EQ(CountingRefresh::calls, 1);
    EXPECT_EQ(updater.pendingCount(), 0u);
    tick();  // an empty set: nothing to do, the timer keeps running
    EXPECT_EQ(CountingRefresh::calls, 1);
    EXPECT_TRUE(timer->isRunning());
}

TEST_F(TimedUpdaterTest, anObjectNotDoneWaitsForTheNextTickWhileTheOthersGoOn)
{
    Updater updater;
    auto zero = std::make_shared<int>(0);
    auto one = std::make_shared<int>(1);
    std::weak_ptr<int> dead = std::make_shared<int>(2);
    CountingRefresh::answerFalseFor = 2;
    updater.update(zero);
    updater.update(one);
    updater.update(dead);
    WindowToolkit::getDefaultToolkit()->pump();
    tick();
    EXPECT_EQ(CountingRefresh::calls, 3);  // one call each: no busy wait on the window thread
    EXPECT_EQ(updater.pendingCount(), 1u);
    EXPECT_NE(std::find(CountingRefresh::order.begin(), CountingRefresh::order.end(), -1), CountingRefresh::order.end());
    tick();
    EXPECT_EQ(updater.pendingCount(), 1u);
    tick();
    EXPECT_EQ(updater.pendingCount(), 0u);
    EXPECT_EQ(CountingRefresh::calls, 5);
}

/// Done with every object but those whose value is a multiple of three.
struct KeepsMultiplesOfThree {
    static inline std::vector<int> seen;
    bool operator()(const std::shared_ptr<int>& object) const
    {
        seen.push_back(*object);
        return *object % 3 != 0;
    }
};

TEST_F(TimedUpdaterTest, aLongPassHandsEveryObjectOverOnceAcrossTheRunsItTakesTheLockFor)
{
    using Long = vardun::tavik::TimedUpdater<std::shared_ptr<int>, KeepsMultiplesOfThree, 30>;
    Long updater;
    KeepsMultiplesOfThree::seen.clear();
    std::vector<std::shared_ptr<int>> objects;
    const int count = 3 * Long::kPassRun + 5;  // runs that end on a kept object and on a removed one
    for (int i = 0; i < count; ++i) {
        objects.push_back(std::make_shared<int>(i));
        updater.update(objects.back());
    }
    const auto seenOnce = [&](int expected) {
        auto seen = KeepsMultiplesOfThree::seen;
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(int(seen.size()), expected);
        EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "an object handed over twice";
    };
    WindowToolkit::getDefaultToolkit()->pump();
    tick();
    seenOnce(count);
    const auto kept = std::size_t((count + 2) / 3);
    EXPECT_EQ(updater.pendingCount(), kept);
    KeepsMultiplesOfThree::seen.clear();
    tick();
    seenOnce(int(kept));
    for (int value : KeepsMultiplesOfThree::seen)
        EXPECT_EQ(value % 3, 0);
    EXPECT_EQ(updater.pendingCount(), kept);
}

TEST_F(TimedUpdaterTest, destroyingTheUpdaterStopsItsTimer)
{
    std::shared_ptr<vardun::tavik::components::ToolkitTimerType> timer;
    {
        Updater updater;
        updater.update(std::make_shared<int>(3));
        timer = updater.getTimer();
        WindowToolkit::getDefaultToolkit()->pump();
    }
    WindowToolkit::getDefaultToolkit()->pump();
    EXPECT_FALSE(timer->isRunning());
    const int calls = CountingRefresh::calls;
    tick();
    EXPECT_EQ(CountingRefresh::calls, calls);
}


// An updater on wake: objects that wait for a producer are passed over only when something may have
// changed, and nothing filed is lost on the way.
struct DueSource {
    static inline std::uint32_t revision = 0;
    std::uint32_t operator()() const noexcept { return revision; }
};

struct KeepingRefresh {
    static inline std::vector<int> seen;
    static inline int throwAt = -1;     // the value whose call throws, once
    static inline int askAgainFor = 0;  // calls of value 1 that ask for the next tick
    static inline std::function<void()> wake;
    bool operator()(const std::weak_ptr<int>& object) const
    {
        auto value = object.lock();
        if (!value)
            return true;
        seen.push_back(*value);
        if (*value == throwAt) {
            throwAt = -1;
            throw std::runtime_error("a view that failed");
        }
        if (*value == 1 && askAgainFor > 0) {
            --askAgainFor;
            wake();
        }
        return false;
    }
};

TEST_F(TimedUpdaterTest, anUpdaterOnWakePassesOnlyAfterAnUpdateAWakeOrItsDueSource)
{
    using OnWake = vardun::tavik::TimedUpdater<std::weak_ptr<int>, KeepingRefresh, 30, vardun::tavik::UpdaterOnWake<DueSource>>;
    OnWake updater;
    KeepingRefresh::seen.clear();
    KeepingRefresh::wake = [&updater] { updater.wake(); };
    auto one = std::make_shared<int>(1);
    auto two = std::make_shared<int>(2);
    auto three = std::make_shared<int>(3);
    updater.update(one);
    updater.update(two);
    const auto pass = [&] {
        KeepingRefresh::seen.clear();
        updater.onTimer();
        auto seen = KeepingRefresh::seen;
        std::sort(seen.begin(), seen.end());  // the order of the set is the objects' addresses
        return seen;
    };
    using Seen = std::vector<int>;
    EXPECT_EQ(pass(), (Seen{1, 2})) << "the pass after the updates";
    EXPECT_EQ(pass(), Seen{}) << "a tick with nothing new";

    std::thread([&] { updater.wake(); }).join();  // a producer that marked an object filed earlier
    EXPECT_EQ(pass(), (Seen{1, 2})) << "after a wake from another thread";
    EXPECT_EQ(pass(), Seen{});

    ++DueSource::revision;
    EXPECT_EQ(pass(), (Seen{1, 2})) << "when the due source moved";
    EXPECT_EQ(pass(), Seen{});

    KeepingRefresh::askAgainFor = 2;  // an object that still owes something
    EXPECT_EQ(pass(), Seen{}) << "asking needs a pass first";
    updater.wake();
    EXPECT_EQ(pass(), (Seen{1, 2}));
    EXPECT_EQ(pass(), (Seen{1, 2})) << "the pass the object asked for";
    EXPECT_EQ(pass(), (Seen{1, 2})) << "and the second one";
    EXPECT_EQ(pass(), Seen{});

    // A pass cut short by a failing view leaves the rest, and one filed meanwhile, to the next tick.
    updater.update(three);
    KeepingRefresh::throwAt = 2;
    KeepingRefresh::seen.clear();
    EXPECT_THROW(updater.onTimer(), std::runtime_error);
    EXPECT_EQ(KeepingRefresh::seen.back(), 2);
    EXPECT_EQ(pass(), (Seen{1, 2, 3})) << "the tick after the failure";
    EXPECT_EQ(pass(), Seen{});

    // An object whose owner is gone leaves at the next pass, not before.
    two.reset();
    EXPECT_EQ(pass(), Seen{});
    EXPECT_EQ(updater.pendingCount(), 3u);
    updater.wake();
    EXPECT_EQ(pass(), (Seen{1, 3}));
    EXPECT_EQ(updater.pendingCount(), 2u);

    // Through its timer: ticks with nothing to do do not reach the updater, and none that has is
    // skipped.
    WindowToolkit::getDefaultToolkit()->pump();  // the timer's start
    const auto timer = updater.getTimer();
    ASSERT_TRUE(timer && timer->isRunning());
    const int ticks = timer->getTickCount();
    KeepingRefresh::seen.clear();
    tick();
    tick();
    EXPECT_EQ(timer->getTickCount(), ticks) << "a tick with nothing to do was sent";
    EXPECT_TRUE(KeepingRefresh::seen.empty());
    for (const auto& cause : {std::function<void()>([&] { updater.wake(); }), std::function<void()>([] { ++DueSource::revision; })}) {
        cause();
        tick();
        EXPECT_EQ(KeepingRefresh::seen.size(), 2u);
        KeepingRefresh::seen.clear();
        tick();
        EXPECT_TRUE(KeepingRefresh::seen.empty());
    }
    EXPECT_EQ(timer->getTickCount(), ticks + 2);
    KeepingRefresh::wake = nullptr;
}

TEST_F(TimedUpdaterTest, anUpdaterBeforePaintsPassesRightBeforeAPaintWhenWokenAndItsFilingGoesWithIt)
{
    using BeforePaints = vardun::tavik::TimedUpdater<std::weak_ptr<int>, KeepingRefresh, 30,
                                                     vardun::tavik::UpdaterBeforePaints<vardun::tavik::UpdaterOnWake<DueSource>>>;
    using vardun::tavik::components::PrePaint;
    const std::size_t filed = PrePaint::filedCount();
    auto one = std::make_shared<int>(1);
    {
        BeforePaints updater;
        EXPECT_EQ(PrePaint::filedCount(), filed + 1);
        KeepingRefresh::seen.clear();
        updater.update(one);
        PrePaint::run();
        EXPECT_EQ(KeepingRefresh::seen, std::vector<int>{1}) << "the pass the update asked for, before the paint";
        PrePaint::run();
        EXPECT_EQ(KeepingRefresh::seen, std::vector<int>{1}) << "a paint with nothing new passes over nothing";
        std::thread([&] { updater.wake(); }).join();
        PrePaint::run();
        EXPECT_EQ(KeepingRefresh::seen, (std::vector<int>{1, 1})) << "the pass a producer's wake asked for";
        ++DueSource::revision;
        PrePaint::run();
        EXPECT_EQ(KeepingRefresh::seen, (std::vector<int>{1, 1, 1})) << "the pass its due source asked for";
        tick();
        EXPECT_EQ(KeepingRefresh::seen, (std::vector<int>{1, 1, 1})) << "the tick after has nothing left to do";
        updater.wake();
        tick();
        EXPECT_EQ(KeepingRefresh::seen, (std::vector<int>{1, 1, 1, 1})) << "its ticks pass as before";
    }
    EXPECT_EQ(PrePaint::filedCount(), filed) << "the updater's end took its pass out";
    // An updater on wake alone files nothing.
    vardun::tavik::TimedUpdater<std::weak_ptr<int>, KeepingRefresh, 30, vardun::tavik::UpdaterOnWake<>> plain;
    EXPECT_EQ(PrePaint::filedCount(), filed);
}

}  // namespace
}  // namespace toolkit_test
