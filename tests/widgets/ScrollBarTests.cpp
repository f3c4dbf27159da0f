// Scroll bars with their basic delegate: the thumb and track geometry, size variants, arrow buttons,
// drawing, and through a real window on the stepped clock the held track press (one block step, then
// after 300 ms one every 60 ms until the thumb reaches the press), the thumb drag and the wheel.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "WidgetSupport.h"
#include "toolkit/WindowToolkitSupport.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/tavik/components/scrolling/Scrollbar.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicScrollbarUI.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/x11/X11WindowToolkit.h"

namespace {

using namespace widgets_test;
using vardun::tavik::components::ui::UIManager;
using vardun::tavik::components::ui::basic::BasicLookAndFeel;
using ScrollbarUI = vardun::tavik::components::ui::basic::BasicScrollbarUI<DefaultBoundedRangeModel>;

/// A fresh UI store with the basic defaults, restored afterwards.
class ScrollbarDelegate : public FreshLookAndFeel {
protected:
    /// A bar of `length` along its axis and 12 across, with its delegate, laid out.
    std::shared_ptr<ScrollbarUI> laidOut(const Scrollbar::Ptr& bar, Coordinate length)
    {
        bar->installUI(lookAndFeel);
        if (bar->getOrientation() == Scrollbar::VERTICAL)
            bar->setBounds(0, 0, 12, length);
        else
            bar->setBounds(0, 0, length, 12);
        bar->validate();
        bar->doLayout();
        return std::dynamic_pointer_cast<ScrollbarUI>(bar->getUI());
    }
};

TEST_F(ScrollbarDelegate, thumbGeometryAlongBothAxes)
{
    struct Case {
        const char* name;
        std::int32_t orientation;
        double value, extent, minimum, maximum;
        Rectangle thumb;
        Rectangle track;
    };
    const std::vector<Case> cases = {
        {"vertical at the start: 10 raised to the minimum 15", Scrollbar::VERTICAL, 0, 10, 0, 100,
         Rectangle(0, 0, 12, 15), Rectangle(0, 0, 12, 100)},
        {"vertical at max - extent", Scrollbar::VERTICAL, 90, 10, 0, 100, Rectangle(0, 85, 12, 15),
         Rectangle(0, 0, 12, 100)},
        {"vertical in the middle (cut to whole pixels)", Scrollbar::VERTICAL, 45, 10, 0, 100,
         Rectangle(0, 43, 12, 15), Rectangle(0, 0, 12, 100)},
        {"horizontal keeps the added half", Scrollbar::HORIZONTAL, 0, 10, 0, 100, Rectangle(0.5, 0, 15, 12),
         Rectangle(0, 0, 100, 12)},
        {"horizontal in the middle", Scrollbar::HORIZONTAL, 45, 10, 0, 100, Rectangle(43.0, 0, 15, 12),
         Rectangle(0, 0, 100, 12)},
        {"extent = range fills the track", Scrollbar::VERTICAL, 0, 100, 0, 100, Rectangle(0, 0, 12, 100),
         Rectangle(0, 0, 12, 100)},
        {"range 0 takes the maximum thumb: the whole track", Scrollbar::VERTICAL, 0, 0, 0, 0,
         Rectangle(0, 0, 12, 100), Rectangle(0, 0, 12, 100)},
    };
    for (const Case& c : cases) {
        auto bar = Scrollbar::create(c.orientation, c.value, c.extent, c.minimum, c.maximum);
        const auto ui = laidOut(bar, 100);
        ASSERT_TRUE(ui) << c.name;
        EXPECT_EQ(ui->getThumbBounds(), c.thumb) << c.name << ": " << ui->getThumbBounds();
        EXPECT_EQ(ui->getTrackBounds(), c.track) << c.name;
        EXPECT_EQ(bar->getComponentCount(), 0) << c.name << ": no arrow buttons by default";
    }
}

TEST_F(ScrollbarDelegate, constructionSizesVariantsAndRefusals)
{
    auto bar = Scrollbar::create(Scrollbar::VERTICAL, 0, 0, 0, 50);
    EXPECT_EQ(bar->getUnitIncrement(), 1);
    EXPECT_EQ(bar->getBlockIncrement(), 1);  // an empty extent steps by 1
    EXPECT_EQ(bar->getName(), "Scrollbar");
    EXPECT_EQ(Scrollbar::create()->getBlockIncrement(), 10);
    try {
        Scrollbar::create(2);
        FAIL() << "orientation 2 was accepted";
    } catch (const vardun::com::Exception& e) {
        EXPECT_STREQ(e.what(), "orientation must be one of: VERTICAL, HORIZONTAL");
    }

    put<Coordinate>("ScrollBar.incrementButtonGap", 2);
    put<Coordinate>("ScrollBar.decrementButtonGap", 2);
    auto small = Scrollbar::create();
    small->putClientProperty("Component.sizeVariant", vardun::com::ArbitraryType::create(std::string("small")));
    const auto ui = laidOut(small, 100);
    EXPECT_NEAR(ui->getScrollBarWidth(), 10.284, 1e-9);
    EXPECT_NEAR(ui->getIncrementGap(), 1.714, 1e-9);
    EXPECT_NEAR(ui->getDecrementGap(), 1.714, 1e-9);
    EXPECT_NEAR(ui->getPreferredSize(*small).width, 10.284, 1e-9);
    EXPECT_NEAR(ui->getTrackBounds().getY(), 1.714, 1e-9);
    EXPECT_NEAR(ui->getTrackBounds().getHeight(), 100 - 2 * 1.714, 1e-9);

    put<Coordinate>("ScrollBar.width", -4);  // not positive: 16
    auto plain = Scrollbar::create(Scrollbar::HORIZONTAL);
    EXPECT_EQ(laidOut(plain, 100)->getPreferredSize(*plain), Dimension(48, 16));
}

TEST_F(ScrollbarDelegate, arrowButtonsTakeTheEndsAndFollowTheBarsState)
{
    put<bool>("ScrollBar.useArrowButtons", true);
    auto bar = Scrollbar::create();
    const auto ui = laidOut(bar, 100);
    ASSERT_EQ(bar->getComponentCount(), 2);
    EXPECT_EQ(bar->getComponent(0), ui->getIncrementButton());
    EXPECT_EQ(ui->getIncrementButton()->getDirection(), 2);
    EXPECT_EQ(ui->getDecrementButton()->getDirection(), 0);
    EXPECT_EQ(ui->getDecrementButton()->getBounds(), Rectangle(0, 0, 12, 20));
    EXPECT_EQ(ui->getIncrementButton()->getBounds(), Rectangle(0, 80, 12, 20));
    EXPECT_EQ(ui->getTrackBounds(), Rectangle(0, 20, 12, 60));
    bar->setEnabled(false);
    EXPECT_FALSE(ui->getIncrementButton()->isEnabled());
    EXPECT_FALSE(ui->getDecrementButton()->isEnabled());

    // A bar shorter than its two buttons shares its length between them.
    auto shortBar = Scrollbar::create();
    const auto shortUI = laidOut(shortBar, 30);
    EXPECT_EQ(shortUI->getDecrementButton()->getBounds(), Rectangle(0, 0, 12, 15));
    EXPECT_EQ(shortUI->getIncrementButton()->getBounds(), Rectangle(0, 15, 12, 15));
}

TEST_F(ScrollbarDelegate, drawsTrackAndARoundedThumbOnlyWhenThereIsRoomToScroll)
{
    auto bar = Scrollbar::create();
    const auto ui = laidOut(bar, 100);
    auto recorder = Recorder::onImage(20, 100);
    ui->draw(recorder, *bar);
    EXPECT_EQ(recorder->only("rect"), (std::vector<std::string>{"rect(0,0,12,100)", "rect(0,0,11,14,6)"}));

    bar->setExtent(100);  // extent = range: the thumb is not drawn
    recorder = Recorder::onImage(20, 100);
    ui->draw(recorder, *bar);
    EXPECT_EQ(recorder->only("rect"), (std::vector<std::string>{"rect(0,0,12,100)"}));

    bar->setExtent(10);
    bar->setEnabled(false);
    recorder = Recorder::onImage(20, 100);
    ui->draw(recorder, *bar);
    EXPECT_EQ(recorder->only("rect").size(), 1u);
}

TEST_F(ScrollbarDelegate, unitAndBlockSteps)
{
    auto bar = Scrollbar::create(Scrollbar::VERTICAL, 50, 10, 0, 100);
    ScrollbarUI::scrollByBlock(*bar, 1);
    EXPECT_EQ(bar->getValue(), 60);
    ScrollbarUI::scrollByBlock(*bar, -1);
    ScrollbarUI::scrollByBlock(*bar, -1);
    EXPECT_EQ(bar->getValue(), 40);
    ScrollbarUI::scrollByUnits(*bar, 1, 3, false);
    EXPECT_EQ(bar->getValue(), 43);
    ScrollbarUI::scrollByUnits(*bar, 1, 50, true);  // at most one block
    EXPECT_EQ(bar->getValue(), 53);
    ScrollbarUI::scrollByUnits(*bar, 1, 100, false);
    EXPECT_EQ(bar->getValue(), 90);  // the model's end stops it
}

// ---- through a real window ----------------------------------------------------------------------

/// A window with one vertical bar (12 x 100 at (20, 10) of the content pane), its clock stepped by
/// the test.
class ScrollbarInput : public WindowFixture {
protected:
    void SetUp() override
    {
        moveClockPastRealTime(clock);
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        autoStep = true;
        window = FramedWindow::create(ToolkitWindow::Ptr());
        window->setWindowBounds(Rectangle(50, 50, 200, 150));
        auto content = window->getContentPane();
        content->setLayout(nullptr);
        bar = Scrollbar::create();
        content->add(ComponentRef(std::static_pointer_cast<AComponent>(bar)));
        bar->setBounds(20, 10, 12, 100);
        window->open();
        windows.push_back(window);
        ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); }));
        pumpFor(60);
        autoStep = false;
        ui = std::dynamic_pointer_cast<ScrollbarUI>(bar->getUI());
        ASSERT_TRUE(ui);
        mouse = mouseOf(window);
        ASSERT_NE(mouse, nullptr);
        bar->getValue();
    }
    void pumpOnce() override
    {
        if (autoStep)
            clock.advanceMs(5);
        WindowFixture::pumpOnce();
    }
    void step(int milliseconds)
    {
        clock.advanceMs(milliseconds);
        toolkit()->pump();
    }
    Point2D at(Coordinate x, Coordinate y) const { return inWindow(window, bar, Point2D(x, y)); }

    toolkit_test::SteppedClock clock;
    bool autoStep = false;
    FramedWindow::Ptr window;
    Scrollbar::Ptr bar;
    std::shared_ptr<ScrollbarUI> ui;
    events::MouseEventCreator* mouse = nullptr;
};

TEST_F(ScrollbarInput, heldTrackPressRepeatsUntilTheThumbReachesThePress)
{
    ASSERT_EQ(ui->getThumbBounds(), Rectangle(0, 0, 12, 15));
    const Point2D press = at(6, 80);
    mouse->createPressEvent(press.x, press.y, 1);
    EXPECT_EQ(bar->getValue(), 10);  // one block step at once
    EXPECT_TRUE(bar->getValueIsAdjusting());
    step(0);
    step(299);
    EXPECT_EQ(bar->getValue(), 10);
    step(1);
    EXPECT_EQ(bar->getValue(), 20);
    std::vector<double> values;
    for (int i = 0; i < 8; ++i) {
        step(60);
        values.push_back(bar->getValue());
    }
    // The thumb's far edge passes 80 at value 70 (y 66 + 15): the repeat stops there.
    EXPECT_EQ(values, (std::vector<double>{30, 40, 50, 60, 70, 70, 70, 70}));
    EXPECT_FALSE(ui->isTimerRunning());
    mouse->createReleaseEvent(press.x, press.y, 1);
    EXPECT_FALSE(bar->getValueIsAdjusting());
    EXPECT_EQ(ui->getTrackHighlight(), 0);
}

TEST_F(ScrollbarInput, releaseStopsTheRepeatAndARightPressDoesNothing)
{
    const Point2D press = at(6, 95);
    mouse->createPressEvent(press.x, press.y, 3);
    mouse->createPressEvent(press.x, press.y, 4);
    EXPECT_EQ(bar->getValue(), 0);
    mouse->createPressEvent(press.x, press.y, 1);
    step(0);
    step(300);
    EXPECT_EQ(bar->getValue(), 20);
    mouse->createReleaseEvent(press.x, press.y, 1);
    step(0);
    step(200);
    EXPECT_EQ(bar->getValue(), 20);
}

TEST_F(ScrollbarInput, draggingTheThumbToTheStartGivesMinimumPlusHalf)
{
    bar->setValue(45);
    ASSERT_EQ(ui->getThumbBounds(), Rectangle(0, 43, 12, 15));
    const Point2D grab = at(6, 50);
    mouse->createPressEvent(grab.x, grab.y, 1);
    EXPECT_TRUE(ui->isDragging());
    const Point2D middle = at(6, 60);
    mouse->createMoveEvent(middle.x, middle.y);
    EXPECT_EQ(ui->getThumbBounds(), Rectangle(0, 53, 12, 15));
    EXPECT_DOUBLE_EQ(bar->getValue(), 90.0 * 53 / 85 + 0.5);
    const Point2D top = at(6, -40);
    mouse->createMoveEvent(top.x, top.y);
    EXPECT_EQ(ui->getThumbBounds(), Rectangle(0, 0, 12, 15));
    EXPECT_DOUBLE_EQ(bar->getValue(), 0.5);
    const Point2D bottom = at(6, 400);
    mouse->createMoveEvent(bottom.x, bottom.y);
    EXPECT_DOUBLE_EQ(bar->getValue(), 90);
    mouse->createReleaseEvent(bottom.x, bottom.y, 1);
    EXPECT_FALSE(ui->isDragging());
}

TEST_F(ScrollbarInput, wheelStepsByBlocks)
{
    const Point2D p = at(6, 50);
    mouse->createWheelEvent(p.x, p.y, 1);
    mouse->createWheelEvent(p.x, p.y, 1);
    EXPECT_EQ(bar->getValue(), 20);
    mouse->createWheelEvent(p.x, p.y, -1);
    EXPECT_EQ(bar->getValue(), 10);
}

// The bar (with its delegate) goes while its repeat timer runs, as when an editor closes under a
// held press: the unlimited timer must not stay with the toolkit.
TEST_F(ScrollbarInput, aDelegateDestroyedMidRepeatLeavesNoTimerBehind)
{
    auto* x11 = dynamic_cast<X11WindowToolkit*>(toolkit());
    ASSERT_NE(x11, nullptr);
    step(0);
    const std::size_t before = x11->registeredCount();
    const Point2D press = at(6, 95);
    mouse->createPressEvent(press.x, press.y, 1);
    step(0);
    step(300);
    EXPECT_EQ(x11->registeredCount(), before + 1);
    std::weak_ptr<ScrollbarUI> weak = ui;
    std::weak_ptr<Scrollbar> weakBar = bar;
    window->getContentPane()->remove(std::static_pointer_cast<AComponent>(bar));
    ui.reset();
    bar.reset();
    // The window may still name the bar as the component under the mouse: move off it.
    mouse->createReleaseEvent(5, 5, 1);
    mouse->createMoveEvent(5, 5);
    EXPECT_TRUE(weakBar.expired());
    EXPECT_TRUE(weak.expired());
    step(0);
    step(60);
    EXPECT_EQ(x11->registeredCount(), before);
}

}  // namespace
