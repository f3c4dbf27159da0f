// Gallery page "lists" on screen: a click selects the item under it (and the page prints it), wheel
// notches scroll the list through the pane's vertical bar, and the list with a selection matches its
// golden image. The same through real X input (XTest) on an X server of the test's own: clicks, and
// wheel notches over the list and over the browser's lists.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "WidgetSupport.h"
#include "support/PrivateXServer.h"
#include "tools/gallery/ListsPage.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

namespace {

using namespace widgets_test;

class ListsOnScreen : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        page = gallery::buildListsPage(Point2D(40, 40), [this](const std::string& line) { lines.push_back(line); });
        page.window->open();
        windows.push_back(page.window);
        ASSERT_TRUE(pumpUntil([&] { return page.window->isOpen(); })) << "the lists window did not open";
        pumpFor(60);
        mouse = mouseOf(page.window);
        ASSERT_NE(mouse, nullptr);
    }
    /// The centre of item `index` of the list, in window coordinates.
    Point2D itemInWindow(int index) const
    {
        const Rectangle cell = page.list->getCellBounds(index, index);
        return inWindow(page.window, page.list, Point2D(cell.getX() + 30, cell.getY() + cell.getHeight() / 2));
    }
    CairoImageSurface::Ptr settled()
    {
        return settledCapture(display, page.window, [this] { pumpFor(60); });
    }

    gallery::ListsPage page;
    events::MouseEventCreator* mouse = nullptr;
};

TEST_F(ListsOnScreen, aClickSelectsTheItemUnderIt)
{
    EXPECT_EQ(gallery::layoutLines(page),
              (std::vector<std::string>{"layout window 40 40 760 240", "layout list 50 50 200 200",
                                        "layout browser 260 50 530 220"}));
    const Point2D item5 = itemInWindow(5);
    mouse->createPressEvent(item5.x, item5.y, 1);
    mouse->createReleaseEvent(item5.x, item5.y, 1);
    EXPECT_EQ(page.list->getSelectedIndex(), 5);
    EXPECT_EQ(lines, (std::vector<std::string>{"select Item 5 5"}));
}

TEST_F(ListsOnScreen, wheelNotchesScrollTheList)
{
    const auto bar = page.listPane->getVerticalScrollbar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getMaximum(), 4000);
    EXPECT_EQ(bar->getExtent(), 200);
    const Point2D over = itemInWindow(2);
    for (int i = 0; i < 3; ++i)
        mouse->createWheelEvent(over.x, over.y, 1);
    EXPECT_EQ(bar->getValue(), 30);
    EXPECT_EQ(page.listPane->getViewport()->getViewPosition().y, 30);
    // The item now under the same point is the one 30 pixels further down the list.
    mouse->createPressEvent(over.x, over.y, 1);
    EXPECT_EQ(page.list->getSelectedIndex(), 4);  // y 50 + 30 lies in item 4 (80 .. 100)
    mouse->createWheelEvent(over.x, over.y, -5);
    EXPECT_EQ(bar->getValue(), 0);
}

TEST_F(ListsOnScreen, theListWithASelectionMatchesItsGoldenImage)
{
    page.list->setSelectedIndex(2);
    EXPECT_TRUE(drawing_test::matchesGolden(settled(), "lists_selected"));
}

TEST_F(ListsOnScreen, aClickInTheBrowserPrintsThePathAndAnEntryHoldingTheSeparatorRoundTrips)
{
    const auto first = page.browser->getColumnView()->getList(0);
    const Rectangle cell = first->getCellBounds(1, 1);
    const Point2D at = inWindow(page.window, first, Point2D(cell.getX() + 30, cell.getY() + cell.getHeight() / 2));
    mouse->createPressEvent(at.x, at.y, 1);
    mouse->createReleaseEvent(at.x, at.y, 1);
    page.browser->getColumnView()->getList(1)->setSelectedIndex(0);
    EXPECT_EQ(lines, (std::vector<std::string>{"path Instruments", "path Instruments/A/B"}));

    page.browser->setSelectionPath("Vendor/A/B/Right", '/');
    page.browser->updateLists();
    EXPECT_EQ(page.browser->getSelectionPathString('/'), "Vendor/A/B/Right");
    page.browser->setSelectionPath("Effects/A/B", '/');
    page.browser->updateLists();
    EXPECT_EQ(page.browser->getSelectionPathString('/'), "Effects/A/B");
    EXPECT_TRUE(drawing_test::matchesGolden(settled(), "lists_browser_at_a_b"));
}

// ---- real X input on a server of the test's own ---------------------------------------------

/// Page "lists" in a toolkit window on a private Xvfb, driven through XTest: the pointer is that
/// server's alone, so no other window can be under it.
class ListsUnderRealInput : public PrivateServerWindowFixture {
protected:
    void SetUp() override
    {
        PrivateServerWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        page = gallery::buildListsPage(Point2D(40, 40), [this](const std::string& line) { lines.push_back(line); });
        page.window->open();
        windows.push_back(page.window);
        ASSERT_TRUE(pumpUntil([&] { return page.window->isOpen(); })) << "the lists window did not open";
        ASSERT_EQ(std::string(DisplayString(X11WindowImpl::display())), server.name());
        // XTest input before the window is mapped would go to the root window.
        const Point2D inside = screenPoint(page.list, Point2D(5, 5));
        ASSERT_TRUE(pumpUntil([&] { return windowUnder(inside) == gallery::nativeWindowId(page.window); }))
            << "the lists window never showed under the pointer";
        pumpFor(60);
    }

    static Point2D screenPoint(const AComponent::Ptr& component, const Point2D& point)
    {
        return component->convertPointToScreen(point);
    }
    /// The centre of row `index` of `list` on the screen, 30 pixels in.
    template <class ListPtr>
    static Point2D rowOnScreen(const ListPtr& list, int index)
    {
        const Rectangle cell = list->getCellBounds(index, index);
        return screenPoint(list, Point2D(cell.getX() + 30, cell.getY() + cell.getHeight() / 2));
    }
    /// Moves the pointer there; the top-level window under it afterwards (0: none).
    unsigned long windowUnder(const Point2D& screen)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), int(screen.x), int(screen.y), CurrentTime);
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return child;
    }
    void moveTo(const Point2D& screen)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), int(screen.x), int(screen.y), CurrentTime);
        XSync(display, False);
    }
    /// Presses and releases a button (1 left; 4 and 5 one wheel notch away from and towards the user).
    void click(unsigned int button)
    {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
    }
    bool printed(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    static double barValue(const AComponent::Ptr& listInPane)
    {
        const auto pane = std::dynamic_pointer_cast<ScrollPane>(listInPane->getParent()->getParent());
        return pane ? pane->getVerticalScrollbar()->getValue() : -1.0;
    }

    gallery::ListsPage page;
};

TEST_F(ListsUnderRealInput, aRealClickSelectsItem5AndThePagePrintsIt)
{
    moveTo(rowOnScreen(page.list, 5));
    click(1);
    EXPECT_TRUE(pumpUntil([&] { return printed("select Item 5 5"); }))
        << "no \"select Item 5 5\" within 2 s; printed " << lines.size() << " lines";
    EXPECT_EQ(page.list->getSelectedIndex(), 5);
    EXPECT_EQ(lines, (std::vector<std::string>{"select Item 5 5"}));
}

TEST_F(ListsUnderRealInput, eachRealWheelNotchMovesTheListOneStep)
{
    const auto bar = page.listPane->getVerticalScrollbar();
    const auto viewport = page.listPane->getViewport();
    const double step = bar->getBlockIncrement();
    ASSERT_GT(step, 0);
    moveTo(rowOnScreen(page.list, 2));
    // Towards the user (button 5) three times, then away once; each notch is awaited on its own.
    const std::pair<unsigned int, double> notches[] = {{5, 1}, {5, 2}, {5, 3}, {4, 2}};
    for (const auto& [button, steps] : notches) {
        click(button);
        ASSERT_TRUE(pumpUntil([&] { return bar->getValue() == steps * step; }))
            << "button " << button << ": the bar stands at " << bar->getValue() << ", not " << steps * step;
        EXPECT_EQ(viewport->getViewPosition().y, steps * step) << "button " << button;
    }
    // The row under the pointer is the one the view moved to: 2 steps further down the list.
    click(1);
    ASSERT_TRUE(pumpUntil([&] { return page.list->getSelectedIndex() >= 0; })) << "the click selected nothing";
    EXPECT_EQ(page.list->getSelectedIndex(), int((2 * 20 + 2 * step + 10) / 20));
}

TEST_F(ListsUnderRealInput, realWheelNotchesScrollOnlyTheBrowserListUnderThePointer)
{
    // The page's levels fit their lists: 30 more entries at the top and below "Effects" make them scroll.
    const auto root = page.browser->getRootNode();
    std::vector<unsigned> groups;
    page.browser->getChildren(root, groups);
    for (int i = 0; i < 30; ++i) {
        page.browser->addNode(root, "More " + std::to_string(i));
        page.browser->addNode(groups.at(0), "Extra " + std::to_string(i));
    }
    page.browser->updateLists();
    const auto view = page.browser->getColumnView();
    const auto first = view->getList(0);
    const auto second = view->getList(1);
    moveTo(rowOnScreen(first, 0));
    click(1);
    ASSERT_TRUE(pumpUntil([&] { return printed("path Effects"); })) << "a click on \"Effects\" printed no path";
    ASSERT_EQ(second->TextColumnBrowser::ListType::Model::getSize(), 33);
    pumpFor(60);

    const double step = std::dynamic_pointer_cast<ScrollPane>(second->getParent()->getParent())
                            ->getVerticalScrollbar()
                            ->getBlockIncrement();
    const double across = view->getScrollPane()->getViewport()->getViewPosition().x;
    moveTo(rowOnScreen(second, 1));
    click(5);
    click(5);
    EXPECT_TRUE(pumpUntil([&] { return barValue(second) == 2 * step; }))
        << "the second list stands at " << barValue(second) << ", not " << 2 * step;
    EXPECT_EQ(barValue(first), 0);
    moveTo(rowOnScreen(first, 1));
    click(5);
    EXPECT_TRUE(pumpUntil([&] { return barValue(first) == step; }))
        << "the first list stands at " << barValue(first) << ", not " << step;
    EXPECT_EQ(barValue(second), 2 * step);
    EXPECT_EQ(view->getScrollPane()->getViewport()->getViewPosition().x, across);  // the row of lists stays
}

}  // namespace
