// Gallery page "lists" on screen: a click selects the item under it (and the page prints it), wheel
// notches scroll the list through the pane's vertical bar, and the list with a selection matches its
// golden image.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetSupport.h"
#include "tools/gallery/ListsPage.h"

namespace {

using namespace widgets_test;

class ListsOnScreen : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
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

}  // namespace
