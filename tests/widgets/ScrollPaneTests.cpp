// Scroll panes: their parts and setters, the layout's decisions about the two bars (policies, the
// horizontal bar making the vertical one necessary, no room at all, the filled upper corner), and
// the delegate keeping bars and viewport in step, with the wheel through a real window.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetSupport.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/tavik/components/borders/SolidBorder.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/scrolling/ScrollPane.h"
#include "vardun/tavik/components/scrolling/ScrollPaneLayout.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicScrollPaneUI.h"
#include "vardun/tavik/components/windows/FramedWindow.h"

namespace {

using namespace widgets_test;
using vardun::tavik::components::ui::UIManager;
using vardun::tavik::components::ui::basic::BasicLookAndFeel;

std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const vardun::com::Exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

class ScrollPaneParts : public FreshLookAndFeel {
protected:
    static AComponent::Ptr viewOf(Coordinate width, Coordinate height)
    {
        auto view = Panel::create();
        view->setPreferredSize(Dimension(width, height));
        return view;
    }
    /// A 200 x 100 pane over a view of the given preferred size, with its delegates, laid out.
    ScrollPane::Ptr laidOut(const AComponent::Ptr& view, Coordinate width = 200, Coordinate height = 100)
    {
        auto pane = ScrollPane::create(view);
        pane->installUI(lookAndFeel);
        pane->setBounds(0, 0, width, height);
        pane->doLayout();
        return pane;
    }
};

TEST_F(ScrollPaneParts, createdWithViewportAndTwoBarsInThatOrder)
{
    auto view = viewOf(10, 10);
    auto pane = ScrollPane::create(view);
    ASSERT_EQ(pane->getComponentCount(), 3);
    EXPECT_EQ(pane->getComponent(0), pane->getViewport());
    EXPECT_EQ(pane->getComponent(1), pane->getVerticalScrollbar());
    EXPECT_EQ(pane->getComponent(2), pane->getHorizontalScrollbar());
    EXPECT_EQ(pane->getViewport()->getView(), view);
    for (const auto& bar : {pane->getVerticalScrollbar(), pane->getHorizontalScrollbar()}) {
        ASSERT_TRUE(std::dynamic_pointer_cast<ScrollPane::MyScrollbar>(bar));
        EXPECT_EQ(bar->getValue(), 0);
        EXPECT_EQ(bar->getExtent(), 10);
        EXPECT_EQ(bar->getMaximum(), 100);
        EXPECT_EQ(bar->getBlockIncrement(), 10);
    }
    EXPECT_EQ(pane->getVerticalScrollbar()->getOrientation(), Scrollbar::VERTICAL);
    EXPECT_EQ(pane->getName(), "ScrollPane");
    EXPECT_TRUE(pane->isOpaque());
    EXPECT_TRUE(pane->isValidateRoot());
}

TEST_F(ScrollPaneParts, cornersLayoutsAndEmptyBars)
{
    auto pane = ScrollPane::create();
    auto corner = Panel::create();
    pane->setCorner(ScrollPane::UPPER_TRAILING_CORNER, corner);
    EXPECT_EQ(pane->getCorner(ScrollPane::UPPER_RIGHT_CORNER), corner);
    EXPECT_EQ(pane->getComponentCount(), 4);
    EXPECT_EQ(messageOf([&] { pane->setCorner(4, corner); }), "bad location.");
    EXPECT_EQ(messageOf([&] { pane->getCorner(13); }), "bad location.");
    EXPECT_EQ(pane->getCorner(ScrollPane::UPPER_RIGHT_CORNER), corner);
    pane->setCorner(ScrollPane::UPPER_RIGHT_CORNER, nullptr);
    EXPECT_EQ(pane->getComponentCount(), 3);

    const auto layout = pane->getLayout();
    EXPECT_EQ(messageOf([&] { pane->setLayout(BorderLayout::create()); }),
              "LayoutManager must be a ScrollPaneLayout");
    EXPECT_EQ(pane->getLayout(), layout);

    const auto oldHorizontal = pane->getHorizontalScrollbar();
    pane->setHorizontalScrollbar(nullptr);
    EXPECT_FALSE(pane->containsComponent(oldHorizontal));
    // The vertical setter does the same (the old bar would otherwise stay in pane and layout).
    const auto oldVertical = pane->getVerticalScrollbar();
    pane->setVerticalScrollbar(nullptr);
    EXPECT_FALSE(pane->containsComponent(oldVertical));
    EXPECT_FALSE(std::dynamic_pointer_cast<ScrollPaneLayout>(pane->getLayout())->getVerticalScrollbar());
    EXPECT_EQ(pane->getComponentCount(), 1);

    // A replacement bar takes the old one's place in the pane and the layout.
    auto bar = Scrollbar::create();
    pane->setVerticalScrollbar(bar);
    pane->setVerticalScrollbar(Scrollbar::create());
    EXPECT_FALSE(pane->containsComponent(bar));
    EXPECT_EQ(pane->getComponentCount(), 2);

    auto plainLayout = ScrollPaneLayout::create();
    EXPECT_EQ(messageOf([&] { plainLayout->addLayoutComponent(ComponentRef(corner), vardun::com::ArbitraryType::create(
                                                                                       ScrollPane::LOWER_LEADING_CORNER)); }),
              "invalid layout key");
    EXPECT_EQ(messageOf([&] { plainLayout->addLayoutComponent(ComponentRef(corner), {}); }), "invalid layout key");
}

TEST_F(ScrollPaneParts, layoutDecidesTheBars)
{
    struct Case {
        const char* name;
        Dimension view;
        ScrollPane::VerticalScrollbarPolicy vertical;
        ScrollPane::HorizontalScrollbarPolicy horizontal;
        Rectangle viewport;
        bool vsbVisible, hsbVisible;
        Rectangle vsb, hsb;
    };
    using P = ScrollPane;
    const Rectangle any;
    const std::vector<Case> cases = {
        {"view fits", {150, 80}, P::VERTICAL_SCROLLBAR_AS_NEEDED, P::HORIZONTAL_SCROLLBAR_AS_NEEDED,
         {0, 0, 200, 100}, false, false, any, any},
        {"view taller", {150, 120}, P::VERTICAL_SCROLLBAR_AS_NEEDED, P::HORIZONTAL_SCROLLBAR_AS_NEEDED,
         {0, 0, 188, 100}, true, false, {188, 0, 12, 100}, any},
        {"horizontal bar makes the vertical one necessary", {205, 95}, P::VERTICAL_SCROLLBAR_AS_NEEDED,
         P::HORIZONTAL_SCROLLBAR_AS_NEEDED, {0, 0, 188, 88}, true, true, {188, 0, 12, 88}, {0, 88, 188, 12}},
        {"always", {10, 10}, P::VERTICAL_SCROLLBAR_ALWAYS, P::HORIZONTAL_SCROLLBAR_AS_NEEDED, {0, 0, 188, 100},
         true, false, {188, 0, 12, 100}, any},
        {"never, even after the horizontal bar", {205, 95}, P::VERTICAL_SCROLLBAR_NEVER,
         P::HORIZONTAL_SCROLLBAR_AS_NEEDED, {0, 0, 200, 88}, false, true, any, {0, 88, 200, 12}},
        {"horizontal always", {10, 10}, P::VERTICAL_SCROLLBAR_AS_NEEDED, P::HORIZONTAL_SCROLLBAR_ALWAYS,
         {0, 0, 200, 88}, false, true, any, {0, 88, 200, 12}},
    };
    for (const Case& c : cases) {
        auto pane = ScrollPane::create(viewOf(c.view.width, c.view.height));
        pane->setVerticalScrollbarPolicy(c.vertical);
        pane->setHorizontalScrollbarPolicy(c.horizontal);
        pane->installUI(lookAndFeel);
        pane->setBounds(0, 0, 200, 100);
        pane->doLayout();
        EXPECT_EQ(pane->getViewport()->getBounds(), c.viewport) << c.name;
        EXPECT_EQ(pane->getVerticalScrollbar()->isVisible(), c.vsbVisible) << c.name;
        EXPECT_EQ(pane->getHorizontalScrollbar()->isVisible(), c.hsbVisible) << c.name;
        if (c.vsbVisible)
            EXPECT_EQ(pane->getVerticalScrollbar()->getBounds(), c.vsb) << c.name;
        if (c.hsbVisible)
            EXPECT_EQ(pane->getHorizontalScrollbar()->getBounds(), c.hsb) << c.name;
    }

    // No room at all: no bar whatever the policies.
    auto tiny = ScrollPane::create(viewOf(500, 500));
    tiny->setVerticalScrollbarPolicy(ScrollPane::VERTICAL_SCROLLBAR_ALWAYS);
    tiny->setBorder(SolidBorder::create());
    tiny->installUI(lookAndFeel);
    tiny->setBounds(0, 0, 1, 1);
    tiny->doLayout();
    EXPECT_FALSE(tiny->getVerticalScrollbar()->isVisible());
    EXPECT_FALSE(tiny->getHorizontalScrollbar()->isVisible());
}

TEST_F(ScrollPaneParts, fillUpperCornerLetsTheBarReachTheHeadersTop)
{
    UIManager::instance().putProperty("ScrollPane.fillUpperCorner", vardun::com::ArbitraryType::create(true));
    auto pane = ScrollPane::create(viewOf(150, 300));
    pane->setColumnHeaderView(viewOf(150, 20));
    pane->installUI(lookAndFeel);
    pane->setBounds(0, 0, 200, 100);
    pane->doLayout();
    EXPECT_EQ(pane->getColumnHeader()->getBounds(), Rectangle(0, 0, 188, 20));
    EXPECT_EQ(pane->getViewport()->getBounds(), Rectangle(0, 20, 188, 80));
    EXPECT_EQ(pane->getVerticalScrollbar()->getBounds(), Rectangle(188, 0, 12, 100));
    EXPECT_EQ(pane->getViewportBorderBounds(), Rectangle(0, 20, 188, 80));
    // With an upper right corner the bar starts below the header.
    pane->setCorner(ScrollPane::UPPER_RIGHT_CORNER, Panel::create());
    pane->doLayout();
    EXPECT_EQ(pane->getVerticalScrollbar()->getBounds(), Rectangle(188, 20, 12, 80));
    EXPECT_EQ(pane->getCorner(ScrollPane::UPPER_RIGHT_CORNER)->getBounds(), Rectangle(188, 0, 12, 20));
}

TEST_F(ScrollPaneParts, viewportAndBarsFollowEachOther)
{
    auto pane = laidOut(viewOf(150, 400));
    auto viewport = pane->getViewport();
    auto bar = pane->getVerticalScrollbar();
    viewport->setViewPosition(Point2D(0, 500));
    EXPECT_EQ(bar->getValue(), 300);
    EXPECT_EQ(bar->getExtent(), 100);
    EXPECT_EQ(bar->getMinimum(), 0);
    EXPECT_EQ(bar->getMaximum(), 400);
    bar->setValue(120);
    EXPECT_EQ(viewport->getViewPosition(), Point2D(0, 120));
}

// ---- the wheel through a real window -----------------------------------------------------------

class ScrollPaneWheel : public WindowFixture {};

TEST_F(ScrollPaneWheel, oneNotchMovesTheVerticalBarByItsBlockIncrement)
{
    auto window = FramedWindow::create(ToolkitWindow::Ptr());
    window->setWindowBounds(Rectangle(60, 60, 260, 160));
    auto content = window->getContentPane();
    content->setLayout(nullptr);
    auto view = Panel::create();
    view->setPreferredSize(Dimension(150, 400));
    auto pane = ScrollPane::create(view);
    content->add(ComponentRef(std::static_pointer_cast<AComponent>(pane)));
    pane->setBounds(10, 10, 200, 100);
    window->open();
    windows.push_back(window);
    ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); }));
    pumpFor(50);
    auto* mouse = mouseOf(window);
    ASSERT_NE(mouse, nullptr);
    const auto bar = pane->getVerticalScrollbar();
    ASSERT_TRUE(bar->isVisible());
    const Point2D over = inWindow(window, pane, Point2D(50, 50));
    mouse->createWheelEvent(over.x, over.y, -1);
    EXPECT_EQ(bar->getValue(), 0);
    mouse->createWheelEvent(over.x, over.y, 1);
    EXPECT_EQ(bar->getValue(), 10);
    EXPECT_EQ(pane->getViewport()->getViewPosition().y, 10);
    EXPECT_EQ(view->getY(), -10);
}

}  // namespace
