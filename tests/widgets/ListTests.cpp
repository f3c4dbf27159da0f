// Lists and their basic delegate: fixed cell sizes from the prototype, the list's properties and
// selection by index and by item, scroll increments, the cell geometry of the three orientations,
// measured heights (a click hits the row painted under it), painting only the rows in the clip, and
// the redraw of a changed selection.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "WidgetSupport.h"
#include "vardun/com/events/PropertyChanged.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/tavik/components/lists/List.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicListUI.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"

namespace {

using namespace widgets_test;
using vardun::tavik::components::ui::UIManager;
using vardun::tavik::components::ui::basic::BasicLookAndFeel;
using TextList = List<std::string>;
using ListUI = vardun::tavik::components::ui::basic::BasicListUI<TextList>;

/// A delegate that writes down the cells it paints.
class RecordingListUI : public ListUI {
public:
    // Notes the index and the lead it was given, then lets the base class paint, so the normal
    // drawing code runs too.
    void paintCell(const ContextPtr& context, int index, const Rectangle& rowBounds,
                   const std::shared_ptr<TextList>& list, int leadIndex) override
    {
        painted.push_back(index);
        leads.push_back(leadIndex);
        ListUI::paintCell(context, index, rowBounds, list, leadIndex);
    }
    std::vector<int> painted;
    std::vector<int> leads;
};

class ListFixture : public FreshLookAndFeel {
protected:
    /// A list of `count` items "item 0" ... with fixed cells width x height, 100 wide, with its delegate.
    TextList::Ptr listOf(int count, Coordinate height = 20, Coordinate width = 100)
    {
        // The cell sizes are set after the delegate is installed. The list is as tall as all its
        // rows in a single column; `width` changes the cells but not the list, which stays 100
        // wide.
        auto list = TextList::create();
        for (int i = 0; i < count; ++i)
            list->add("item " + std::to_string(i));
        list->installUI(lookAndFeel);
        list->setFixedCellHeight(height);
        list->setFixedCellWidth(width);
        list->setBounds(0, 0, 100, count * height);
        return list;
    }
    // The result is null when the list has some other delegate or none, so it can serve as a check
    // of the type.
    static std::shared_ptr<ListUI> uiOf(const TextList::Ptr& list)
    {
        return std::dynamic_pointer_cast<ListUI>(list->getUI());
    }
    // Replaces the delegate that listOf() installed. The delegate is given its own shared pointer
    // before the list starts to use it.
    static std::shared_ptr<RecordingListUI> recordingUI(const TextList::Ptr& list)
    {
        auto ui = std::make_shared<RecordingListUI>();
        ui->setSelf(ui);
        list->setCustomUI(ui);
        return ui;
    }
};

TEST_F(ListFixture, fixedCellsComeFromThePrototypeAndSurviveAnInstall)
{
    UIManager::instance().resetPropertiesForTest();  // no minimum keys: the fallbacks 25 x 15
    // Follows each change of the defaults and comes before the next list is created, so that list
    // is sized by the new values.
    UIManager::valuesChanged();
    auto bare = TextList::create();
    // The fallbacks are lower bounds, so the check allows a larger cell.
    EXPECT_GE(bare->getFixedCellWidth(), 25);
    EXPECT_GE(bare->getFixedCellHeight(), 15);
    EXPECT_EQ(bare->getName(), "List");
    EXPECT_TRUE(bare->isOpaque());

    lookAndFeel->install();
    UIManager::valuesChanged();
    auto list = TextList::create();
    EXPECT_EQ(list->getFixedCellWidth(), 60);  // "List.minCellWidth" of the basic defaults
    EXPECT_EQ(list->getFixedCellHeight(), 20);
    list->setFixedCellWidth(100);
    list->installUI(lookAndFeel);
    // A width set by hand outlasts another installation of the delegate; the default of 60 does
    // not come back.
    EXPECT_EQ(list->getFixedCellWidth(), 100);
    EXPECT_TRUE(uiOf(list));
}

TEST_F(ListFixture, propertiesAndSelectionByIndexAndByItem)
{
    auto list = listOf(5);
    std::vector<std::string> names;
    std::vector<int> counts;
    list->addPropertyChangeListener([&](void*, const vardun::com::events::PropertyChanged& e) {
        names.push_back(e.getName());
        if (e.getName() == "visible_rowcount") {
            std::pair<int, int> values;
            if (e.getValues(values))
                counts = {values.first, values.second};
        }
    });
    list->setVisibleRowCount(-3);
    EXPECT_EQ(list->getVisibleRowCount(), 0);
    // The event carries the number as it was passed, -3, although the list stores 0. The 8 is the
    // count a new list starts with.
    EXPECT_EQ(counts, (std::vector<int>{8, -3}));
    list->setLayoutOrientation(7);
    EXPECT_EQ(list->getLayoutOrientation(), 7);
    // Back to the vertical layout for the rest of the test.
    list->setLayoutOrientation(0);

    // The five items have indices 0 to 4, so 5 selects nothing.
    list->setSelectedIndex(5);
    EXPECT_EQ(list->getSelectedIndex(), -1);
    list->setSelectedIndex(4);
    EXPECT_EQ(list->getSelectedIndex(), 4);
    ASSERT_NE(list->getSelectedValue(), nullptr);
    EXPECT_EQ(*list->getSelectedValue(), "item 4");

    const std::string equalButSeparate = "item 3";
    // Items are matched by identity and not by equal text. This separate string leaves the
    // selection at 4, while the list's own element, passed below, selects 3.
    list->setSelectedValue(equalButSeparate, false);
    EXPECT_EQ(list->getSelectedIndex(), 4);
    list->setSelectedValue(list->getElementAt(3), false);
    EXPECT_EQ(list->getSelectedIndex(), 3);

    // Items removed under the selection: no value rather than a dangling one.
    list->Model::remove(4);
    // The removals run from the end, so index 3 still means "item 3" here. Afterwards three items
    // are left and there is none at index 3.
    list->Model::remove(3);
    EXPECT_EQ(list->getSelectedValue(), nullptr);
}

TEST_F(ListFixture, scrollIncrements)
{
    auto list = listOf(20, 25);
    // Rows are 25 high and the view starts at 10, inside row 0. Scrolling down covers the
    // remaining 15, and scrolling up covers the 10 that are hidden.
    EXPECT_EQ(list->getScrollableUnitIncrement(Rectangle(0, 10, 100, 100), 1, 1), 15);
    EXPECT_EQ(list->getScrollableUnitIncrement(Rectangle(0, 10, 100, 100), 1, -1), 10);
    EXPECT_EQ(list->getScrollableUnitIncrement(Rectangle(0, 0, 100, 100), 1, -1), 0);
    // The view starts exactly at row 2, so going up takes a whole row.
    EXPECT_EQ(list->getScrollableUnitIncrement(Rectangle(0, 50, 100, 100), 1, -1), 25);
    // The view ends at 110, inside row 4, which starts at 100. A block brings that row to the top:
    // 100 - 10 = 90.
    EXPECT_EQ(list->getScrollableBlockIncrement(Rectangle(0, 10, 100, 100), 1, 1), 90);
    try {
        // A default-constructed rectangle counts as null and is refused. The exception is caught
        // by hand because its message is checked as well.
        list->getScrollableUnitIncrement(Rectangle(), 1, 1);
        FAIL() << "the null rectangle was accepted";
    } catch (const vardun::com::Exception& e) {
        EXPECT_STREQ(e.what(), "visibleRect must be non-null");
    }
    EXPECT_NO_THROW(list->getScrollableBlockIncrement(Rectangle(0, 0, 0, 0), 1, 1));

    auto empty = TextList::create();
    empty->setFixedCellWidth(0);
    empty->setFixedCellHeight(0);
    EXPECT_EQ(empty->getPreferredScrollableViewportSize(), Dimension(256, 128));
    // The width is that of one cell, and the height is the 8 visible rows of a new list at 25
    // each.
    EXPECT_EQ(list->getPreferredScrollableViewportSize(), Dimension(100, 200));
}

TEST_F(ListFixture, geometryOfTheThreeOrientations)
{
    // One layout of seven cells of 60 x 20. `rowCounts` lists how many items each column ends up
    // with.
    struct Case {
        const char* name;
        int orientation, visibleRows;
        Coordinate width, height;
        int columns, rowsPerColumn;
        std::vector<int> rowCounts;
    };
    // Orientation 1 fills column by column, so three rows give 3, 3, 1. Orientation 2 fills row by
    // row, so the last item falls into the first column: 3, 2, 2. With 0 visible rows the size
    // decides: 100 / 20 = 5 rows, or 250 / 60 = 4 whole columns.
    const std::vector<Case> cases = {
        {"vertical wrap, 3 visible rows", 1, 3, 100, 60, 3, 3, {3, 3, 1}},
        {"horizontal wrap, 3 visible rows", 2, 3, 100, 60, 3, 3, {3, 2, 2}},
        {"vertical wrap by the list's height", 1, 0, 100, 100, 2, 5, {5, 2}},
        {"horizontal wrap by the list's width", 2, 0, 250, 100, 4, 2, {2, 2, 2, 1}},
    };
    for (const Case& c : cases) {
        auto list = listOf(7, 20, 60);
        list->setLayoutOrientation(c.orientation);
        list->setVisibleRowCount(c.visibleRows);
        list->setBounds(0, 0, c.width, c.height);
        const auto ui = uiOf(list);
        // Brings the layout up to date with the new orientation, row count and bounds before the
        // counts are read.
        ui->updateLayoutState();
        EXPECT_EQ(ui->getColumnCount(), c.columns) << c.name;
        EXPECT_EQ(ui->getRowsPerColumn(), c.rowsPerColumn) << c.name;
        std::vector<int> rowCounts;
        for (int column = 0; column < ui->getColumnCount(); ++column)
            rowCounts.push_back(ui->getRowCount(column));
        EXPECT_EQ(rowCounts, c.rowCounts) << c.name;
    }
    auto wrapped = listOf(7, 20, 60);
    wrapped->setLayoutOrientation(1);
    wrapped->setVisibleRowCount(3);
    const auto ui = uiOf(wrapped);
    ui->updateLayoutState();
    // Column 2 holds only item 6. Column 2, row 2 would be 2 * 3 + 2 = 8, so the answer is held to
    // the last item.
    EXPECT_EQ(ui->getModelIndex(2, 2), 6);
    EXPECT_EQ(ui->getPreferredHeight(), 60);
    EXPECT_EQ(ui->getHeight(3, 0), 20);
    EXPECT_EQ(ui->getHeight(4, 0), -1);
    wrapped->setBounds(0, 0, 180, 60);
    // Items 1 and 5 lie in columns 0 and 1. An interval across several columns takes the full
    // height of the list, so y is 0 although item 1 starts at 20.
    EXPECT_EQ(wrapped->getCellBounds(1, 5), Rectangle(0, 0, 120, 60));
    EXPECT_EQ(wrapped->getCellBounds(5, 1), wrapped->getCellBounds(1, 5));
    // x 70 is in column 1 and y 45 in row 2, which gives 1 * 3 + 2 = 5.
    EXPECT_EQ(wrapped->locationToIndex(Point2D(70, 45)), 5);
    EXPECT_EQ(wrapped->indexToLocation(4), Point2D(60, 20));

    auto horizontal = listOf(7, 20, 60);
    horizontal->setLayoutOrientation(2);
    horizontal->setVisibleRowCount(3);
    uiOf(horizontal)->updateLayoutState();
    // Counted along the rows, column 1 of row 2 would be 2 * 3 + 1 = 7. This too is held to the
    // last item, 6.
    EXPECT_EQ(uiOf(horizontal)->getModelIndex(1, 2), 6);

    auto empty = listOf(0);
    EXPECT_EQ(empty->getPreferredSize(), Dimension(0, 0));
    EXPECT_EQ(empty->locationToIndex(Point2D(5, 5)), -1);
    EXPECT_EQ(empty->getCellBounds(0, 0), Rectangle());
    EXPECT_EQ(empty->indexToLocation(0), Point2D());

    auto vertical = listOf(10);
    EXPECT_EQ(vertical->getPreferredSize(), Dimension(100, 200));
    // Points above or below the rows count as the first or the last item; only an empty list
    // answers -1.
    EXPECT_EQ(vertical->locationToIndex(Point2D(5, -30)), 0);
    EXPECT_EQ(vertical->locationToIndex(Point2D(5, 900)), 9);
}

TEST_F(ListFixture, measuredHeightsPickTheRowPaintedUnderThePoint)
{
    auto list = TextList::create();
    for (const char* item : {"a", "b", "c"})
        list->add(item);
    list->installUI(lookAndFeel);
    // Every item measures 10.5 high: the renderer without its label delegate answers its stored size.
    list->getCellRenderer()->removeUI();
    list->getCellRenderer()->setPreferredSize(Dimension(50, 10.5));
    // -1 turns the fixed size off, so the cells are measured through the renderer prepared above.
    list->setFixedCellHeight(-1);
    list->setFixedCellWidth(-1);
    list->setBounds(0, 0, 100, 40);
    // The half units are kept, and the cell takes the list's width of 100, not the renderer's 50.
    EXPECT_EQ(list->getCellBounds(1, 1), Rectangle(0, 10.5, 100, 10.5));
    EXPECT_EQ(list->getCellBounds(2, 2), Rectangle(0, 21, 100, 10.5));
    // y 20.8 lies in row 1 as painted (10.5 .. 21), not in row 2.
    EXPECT_EQ(list->locationToIndex(Point2D(5, 20.8)), 1);
    // A shared edge belongs to the lower row: 21 is the end of row 1 and the start of row 2.
    EXPECT_EQ(list->locationToIndex(Point2D(5, 21)), 2);
    EXPECT_EQ(list->locationToIndex(Point2D(5, 31.4)), 2);
    EXPECT_EQ(uiOf(list)->getCellHeights().size(), 3u);
}

TEST_F(ListFixture, paintsOnlyTheRowsInTheClipAndNoLeadBeyondTheItems)
{
    auto list = listOf(10);
    const auto ui = recordingUI(list);
    // The lead may point past the ten items. The delegate must then pass -1 to the cells, so that
    // none is painted as the lead.
    list->moveLeadSelectionIndex(40);
    auto recorder = Recorder::onImage(100, 200);
    recorder->Graphics::clip(Rectangle(0, 40, 100, 60));  // rows 2 to 4; row 5 starts at the clip's bottom
    ui->paint(recorder, *list);
    EXPECT_EQ(ui->painted, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(ui->leads, (std::vector<int>{-1, -1, -1}));
}

/// A list that writes down the areas it is asked to redraw.
class RedrawRecordingList : public TextList {
public:
    // TextList::create() would make a plain TextList, so this class needs its own.
    static std::shared_ptr<RedrawRecordingList> create() { return createComponent<RedrawRecordingList>(); }
    // Records the area and passes it on. The using declaration below keeps the other redraw()
    // overloads visible, which this override would otherwise hide.
    void redraw(const Rectangle& r) override
    {
        areas.push_back(r);
        TextList::redraw(r);
    }
    using TextList::redraw;
    std::vector<Rectangle> areas;
};

TEST_F(ListFixture, aSelectionChangeRedrawsTheChangedCellsAndABandAbove)
{
    auto list = RedrawRecordingList::create();
    for (int i = 0; i < 10; ++i)
        list->add("item " + std::to_string(i));
    auto ui = std::make_shared<ListUI>();
    ui->setSelf(ui);
    list->setCustomUI(ui);
    list->setFixedCellHeight(20);
    list->setBounds(0, 0, 100, 200);
    // Drops what the setup above may have recorded, so only the selection's own redraw is
    // compared.
    list->areas.clear();
    list->setSelectedIndex(3);
    // Cell 3 covers 60 to 80. The band of 5 above it makes the area start at 55 with a height of
    // 25.
    EXPECT_EQ(list->areas, (std::vector<Rectangle>{Rectangle(0, 55, 100, 25)}));

    list->areas.clear();
    // Called directly so that the interval can lie outside the items. It is cut to cells 0 to 9,
    // which cover 0 to 200, and the band above makes that -5 and 205.
    ui->onValueChanged(events::ListSelectionEvent{-4, 1000, false});
    EXPECT_EQ(list->areas, (std::vector<Rectangle>{Rectangle(0, -5, 100, 205)}));

    // Presses select the item under the mouse; other mouse events select nothing.
    events::MouseEvent click(list, Point2D(5, 130), 1, events::TAVIK_MOUSE_CLICKED);
    list->fireMouseEvent(click);
    EXPECT_EQ(list->getSelectedIndex(), 3);
    // y 130 lies in row 6, which covers 120 to 140. The click at the same point left the selection
    // at 3.
    events::MouseEvent press(list, Point2D(5, 130), 1, events::TAVIK_MOUSE_PRESSED);
    list->fireMouseEvent(press);
    EXPECT_EQ(list->getSelectedIndex(), 6);
    // A press below the last row selects the last item.
    events::MouseEvent below(list, Point2D(5, 900), 1, events::TAVIK_MOUSE_PRESSED);
    list->fireMouseEvent(below);
    EXPECT_EQ(list->getSelectedIndex(), 9);
}

}  // namespace
