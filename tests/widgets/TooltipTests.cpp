// The tooltip manager and its window on a real display, timed by the stepped clock: registration,
// the delay, the place of the window, leaving early, dead components and closing with the editor.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "WidgetSupport.h"
#include "toolkit/WindowToolkitSupport.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/tooltips/DefaultTooltipManager.h"
#include "vardun/tavik/components/tooltips/TooltipWindow.h"

namespace {

using namespace widgets_test;

DefaultTooltipManager& manager()
{
    return DefaultTooltipManager::getInstance();
}

TEST(TooltipManager, registersOnceUnregistersAndForgetsDeadComponents)
{
    const std::size_t before = manager().countRegistered();
    auto label = Label::create("x");
    label->setTooltipText("one");
    label->setTooltipText("two");
    EXPECT_EQ(manager().countRegistered(), before + 1);
    label->setTooltipText("");
    EXPECT_EQ(manager().countRegistered(), before);
    manager().unregisterComponent(Label::create("never registered"));
    EXPECT_EQ(manager().countRegistered(), before);

    // A component that dies registered leaves no entry that could block a newcomer at its address.
    for (int i = 0; i < 20; ++i) {
        auto shortLived = Label::create("short");
        shortLived->setTooltipText("tip");
    }
    auto newcomer = Label::create("new");
    newcomer->setTooltipText("tip");
    EXPECT_EQ(manager().countRegistered(), before + 1);
    int entered = 0;
    newcomer->addMouseListener([&entered](void*, const events::MouseEvent& event) {
        entered += event.getType() == events::TAVIK_MOUSE_ENTERED;
    });
    newcomer->setTooltipText("");
}

TEST(TooltipManager, delaysAndTheEnabledFlag)
{
    EXPECT_EQ(manager().getInitialDelay(), 1000);
    manager().setDismissDelay(5000);
    manager().setReshowDelay(300);
    EXPECT_EQ(manager().getDismissDelay(), 0);
    EXPECT_EQ(manager().getReshowDelay(), 0);
    EXPECT_TRUE(manager().isEnabled());
}

/// Page "controls" placed so that its "Level" label lies under the screen points (100, 200) and
/// (130, 210); the clock moves only when the test says so.
class TooltipTiming : public WindowFixture {
protected:
    void SetUp() override
    {
        // Timers armed on the real clock by earlier tests must not wait for a clock that starts
        // behind it: move the stepped clock past the real one first.
        const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
        const auto stepped = vardun::com::Stopwatch::now() / 1'000'000;
        if (real > stepped)
            clock.advanceMs(real - stepped + 1000);
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        autoStep = true;
        page = openControls(Point2D(60, 15));
        pumpFor(100);
        autoStep = false;
        ASSERT_EQ(page.level->convertPointToScreen(Point2D(0, 0)), Point2D(90, 190));
        ASSERT_NE(mouseOf(page.window), nullptr);
    }
    void TearDown() override
    {
        autoStep = true;
        if (page.window)  // a SetUp that stopped early (no display) made no page
            moveTo(Point2D(45, 20));  // leave every component with a tooltip
        manager().setEnabled(true);
        WindowFixture::TearDown();
    }
    void pumpOnce() override
    {
        if (autoStep)
            clock.advanceMs(5);
        WindowFixture::pumpOnce();
    }
    /// Moves the clock by `milliseconds` and pumps.
    void step(int milliseconds)
    {
        clock.advanceMs(milliseconds);
        toolkit()->pump();
    }
    void moveTo(const Point2D& screen)
    {
        // The window's mouse event creator goes with its native window.
        if (!page.window->isOpen())
            return;
        const Point2D p = page.window->convertPointFromScreen(screen);
        mouseOf(page.window)->createMoveEvent(p.x, p.y);
    }
    /// The tooltip window shown since the test began, open; empty when there is none.
    TooltipWindow::Ptr shownTooltip()
    {
        const auto window = DefaultTooltipManager::getCurrentTooltipWindow();
        return window && window != previous && window->isOpen() ? window : TooltipWindow::Ptr();
    }
    /// Pumps (clock moving) until a tooltip shows; true when one did.
    bool waitForTooltip()
    {
        autoStep = true;
        const bool shown = pumpUntil([&] { return shownTooltip() != nullptr; });
        autoStep = false;
        return shown;
    }

    toolkit_test::SteppedClock clock;
    bool autoStep = false;
    gallery::ControlsPage page;
    TooltipWindow::Ptr previous = DefaultTooltipManager::getCurrentTooltipWindow();
};

TEST_F(TooltipTiming, showsOneSecondAfterEnteringBelowTheLastMousePosition)
{
    moveTo(Point2D(100, 200));
    moveTo(Point2D(130, 210));
    step(0);  // the timer starts
    step(990);
    EXPECT_EQ(DefaultTooltipManager::getCurrentTooltipWindow(), previous) << "shown before the delay";
    step(20);
    ASSERT_TRUE(waitForTooltip()) << "no tooltip after the delay";
    const auto window = shownTooltip();
    EXPECT_EQ(window->getWindowLocation(), Point2D(145, 260));
    const Dimension label = window->getLabel()->getPreferredSize();
    EXPECT_EQ(window->getSize(), Dimension(label.width, label.height + 10));
    EXPECT_EQ(window->getLabel()->getText(), "Output level");
    EXPECT_EQ(window->getLabel()->getBounds(), Rectangle(0, 0, label.width, label.height + 10));

    // Leaving closes it.
    moveTo(Point2D(45, 20));
    autoStep = true;
    EXPECT_TRUE(pumpUntil([&] { return !window->isOpen(); }));
}

TEST_F(TooltipTiming, leavingBeforeTheDelayShowsNothing)
{
    moveTo(Point2D(100, 200));
    step(0);
    step(500);
    moveTo(Point2D(45, 20));
    step(0);
    step(1000);
    EXPECT_FALSE(manager().isTimerRunning());
    autoStep = true;
    pumpFor(50);
    EXPECT_EQ(shownTooltip(), nullptr);
}

TEST_F(TooltipTiming, aDisabledManagerRunsTheTimerButShowsNothing)
{
    manager().setEnabled(false);
    moveTo(Point2D(100, 200));
    step(0);
    EXPECT_TRUE(manager().isTimerRunning());
    step(1100);
    autoStep = true;
    pumpFor(50);
    EXPECT_EQ(shownTooltip(), nullptr);
}

TEST_F(TooltipTiming, aComponentDestroyedDuringTheDelayShowsNothing)
{
    auto doomed = Label::create("doomed");
    page.window->getContentPane()->add(ComponentRef(std::static_pointer_cast<AComponent>(doomed)), 0);
    doomed->setBounds(Rectangle(200, 0, 60, 30));
    doomed->setTooltipText("gone");
    const Point2D inside = doomed->convertPointToScreen(Point2D(10, 10));
    moveTo(inside);
    step(0);
    EXPECT_TRUE(manager().isTimerRunning());
    std::weak_ptr<AComponent> watch = doomed;
    page.window->getContentPane()->remove(doomed);
    doomed.reset();
    // Pending redraws hold the component until they are painted.
    for (int i = 0; i < 40 && !watch.expired(); ++i)
        step(5);
    ASSERT_TRUE(watch.expired()) << watch.use_count();
    step(1100);
    autoStep = true;
    pumpFor(50);
    EXPECT_EQ(shownTooltip(), nullptr);
}

TEST_F(TooltipTiming, theTooltipWindowClosesAndGoesWithItsParentWindow)
{
    moveTo(Point2D(100, 200));
    step(0);
    step(1010);
    ASSERT_TRUE(waitForTooltip());
    std::weak_ptr<TooltipWindow> tooltip = shownTooltip();
    page.window->close();
    autoStep = true;
    EXPECT_TRUE(pumpUntil([&] { return !page.window->isOpen(); }));
    EXPECT_EQ(DefaultTooltipManager::getCurrentTooltipWindow(), nullptr);
    EXPECT_FALSE(manager().isTimerRunning());
    pumpFor(100);  // the toolkit lets go of closed windows shortly after
    EXPECT_TRUE(pumpUntil([&] { return tooltip.expired(); })) << "the tooltip window outlived its editor";
}

}  // namespace
