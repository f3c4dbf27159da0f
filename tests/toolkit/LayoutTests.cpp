// Layout managers with the worked examples: border, flow, grid, box and menu layouts, and the
// generic flow formatter.

#include "ToolkitSupport.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/borders/IBorder.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/BoxLayout.h"
#include "vardun/tavik/components/layout/FlowLayout.h"
#include "vardun/tavik/components/layout/GridLayout.h"
#include "vardun/tavik/components/menus/DefaultMenuLayout.h"
#include "vardun/tavik/components/ui/AComponentUI.h"
#include "vardun/tavik/genFormatter/GenFlowLayout.h"
#include "vardun/tavik/genFormatter/IconAndText.h"
#include "vardun/tavik/genFormatter/RectangleAccess.h"
#include "vardun/tavik/geometry/Insets.h"

using namespace toolkit_test;
using vardun::com::ArbitraryType;

namespace {

// Stands in wherever a test needs a container with insets: it paints nothing, so what a layout
// does with it shows in sizes and positions alone.
class InsetsBorder : public IBorder {
public:
    // The four edge widths travel in a Rectangle because that is what getBorderInsets returns;
    // they are distances from the container's edges, not an area to draw in.
    InsetsBorder(Coordinate left, Coordinate top, Coordinate right, Coordinate bottom)
        : m_insets(Insets{left, top, right, bottom}.toRectangle())
    {
    }
    Rectangle getBorderInsets(const AComponent&) const override { return m_insets; }
    bool isBorderOpaque() const override { return false; }
    void paintBorder(const AComponent&, const std::shared_ptr<IDrawContext>&, const Rectangle&) override {}

private:
    Rectangle m_insets;
};

// No layout runs here, since there are no children yet. Callers add them and then call doLayout,
// or ask the layout for a size; for the latter a container of 0 by 0 is enough.
std::shared_ptr<TestContainer> containerWith(const std::shared_ptr<ALayoutManager>& layout, Coordinate width,
                                             Coordinate height)
{
    auto container = TestContainer::create();
    container->setLayout(layout);
    container->setSize(width, height);
    return container;
}

// Joins the message and the source name, so one comparison checks both, as in "invalid axes
// @vardun/tavik/components/BoxLayout". An action that throws nothing gives "none"; an exception of
// another type is not caught and fails the calling test.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const vardun::com::Exception& e) {
        return std::string(e.what()) + " @" + e.getSourceFile();
    }
    return "none";
}

/// A component whose sizes are all given.
std::shared_ptr<TestComponent> boxChild(Dimension min, Dimension pref, Dimension max)
{
    auto child = TestComponent::create();
    // With three separate sizes a test can squeeze a child below its preferred size towards the
    // minimum, or stretch it towards the maximum, and trace how much each child gives or takes.
    child->setMinimumSize(min);
    child->setPreferredSize(pref);
    child->setMaximumSize(max);
    return child;
}

}  // namespace

// ---- border layout -------------------------------------------------------------------------------

TEST(BorderLayout, placesRegionsByTheWorkedExamples)
{
    // The gap comes out of the centre alone. South keeps its height of 20 and starts at 200 - 20 =
    // 180 in both rounds, while the centre is 180 high without a gap and 175 with a gap of 5.
    for (Coordinate vgap : {0.0, 5.0}) {
        SCOPED_TRACE(vgap);
        auto container = containerWith(std::make_shared<BorderLayout>(0, vgap), 300, 200);
        auto south = sized(10, 20);
        auto center = sized(10, 10);
        container->add(south, BorderLayout::SOUTH);
        container->add(center, BorderLayout::CENTER);
        container->doLayout();
        EXPECT_EQ(south->getBounds(), Rectangle(0, 180, 300, 20));
        EXPECT_EQ(center->getBounds(), Rectangle(0, 0, 300, 180 - vgap));
    }
}

TEST(BorderLayout, preferredSizeComparesRowsWithTheFullMiddleRow)
{
    // The middle row is 40 + 5 + 100 = 145 wide and as high as its tallest child, 100. North is
    // wider, so the width is 200; its height and one vertical gap make 100 + 10 + 3 = 113. Only
    // one vertical gap counts, because there is no child in the south.
    auto layout = std::make_shared<BorderLayout>(5, 3);
    auto container = containerWith(layout, 0, 0);
    container->add(sized(40, 100), BorderLayout::EAST);
    container->add(sized(100, 50), BorderLayout::CENTER);
    container->add(sized(200, 10), BorderLayout::NORTH);
    EXPECT_EQ(layout->preferredLayoutSize(container), Dimension(200, 113));
    // The insets are added on top of that size: 1 + 3 to the width and 2 + 4 to the height, giving
    // 204 by 119.
    container->setBorder(std::make_shared<InsetsBorder>(1, 2, 3, 4));
    EXPECT_EQ(layout->preferredLayoutSize(container), Dimension(204, 119));
    // A maximum this large puts no practical limit on the container, even though its children have
    // modest sizes.
    EXPECT_EQ(layout->maximumLayoutSize(container), Dimension(3.4028234663852886e38, 3.4028234663852886e38));

    // Gaps count only beside a region that has a child, so the gaps of 5 and 3 vanish here and
    // just the insets remain.
    auto empty = containerWith(std::make_shared<BorderLayout>(5, 3), 0, 0);
    empty->setBorder(std::make_shared<InsetsBorder>(1, 2, 3, 4));
    EXPECT_EQ(empty->getLayout()->minimumLayoutSize(empty), Dimension(4, 6));
}

TEST(BorderLayout, lineRegionsTakePrecedenceAndHiddenComponentsLeaveTheirSpaceEmpty)
{
    auto layout = std::make_shared<BorderLayout>(0, 0);
    auto container = containerWith(layout, 100, 100);
    auto north = sized(10, 10);
    auto firstLine = sized(10, 20);
    auto center = sized(10, 10);
    // Both children claim the top edge. They are held in separate slots, and the one in FIRST_LINE
    // is placed while north is left with empty bounds.
    container->add(north, BorderLayout::NORTH);
    container->add(firstLine, BorderLayout::FIRST_LINE);
    container->add(center);  // no constraint: centre
    container->doLayout();
    EXPECT_EQ(firstLine->getBounds(), Rectangle(0, 0, 100, 20));
    EXPECT_EQ(north->getBounds(), Rectangle(0, 0, 0, 0));
    EXPECT_EQ(center->getBounds(), Rectangle(0, 20, 100, 80));

    // A hidden child still occupies its slot, so north stays displaced. Its height of 20 is no
    // longer taken off, which lets the centre grow from 80 to the full 100.
    firstLine->setVisible(false);
    container->doLayout();
    EXPECT_EQ(center->getBounds(), Rectangle(0, 0, 100, 100));  // north does not come back
    // The child added without a constraint is reported under the same number as an explicit
    // centre.
    EXPECT_EQ(layout->getConstraints(center), 5);
    EXPECT_EQ(layout->getConstraints(firstLine), 10);
    // Looking up a slot tells what was added there, not what is shown: north is still found
    // although the first line displaced it.
    EXPECT_EQ(layout->getLayoutComponent(BorderLayout::NORTH), north);
}

TEST(BorderLayout, constraintsOfOtherTypesMeanCentreAndUnknownValuesAreRefused)
{
    auto layout = std::make_shared<BorderLayout>(0, 0);
    auto container = containerWith(layout, 10, 10);
    auto child = TestComponent::create();
    // The 7 is wrapped as a plain int, not as a BorderLayout::Constraint, so it counts as no
    // constraint at all. The loop below wraps its numbers in the enum type, and there an unknown
    // value is an error.
    container->addImpl(child, -1, ArbitraryType::create(7));
    EXPECT_EQ(layout->getLayoutComponent(BorderLayout::CENTER), child);

    const std::string source = " @vardun/tavik/components/BorderLayout";
    // The value 10 is refused on adding although getConstraints reports it for a child on the
    // first line, so a reported number cannot simply be passed back as a constraint.
    for (int value : {0, 10, 11, 12, 13}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(errorOf([&] { layout->addLayoutComponent(TestComponent::create(),
                                                           ArbitraryType::create(BorderLayout::Constraint(value))); }),
                  "cannot add to layout: unknown constraint." + source);
    }
    // Lookup refuses an unknown value too, with its own message, rather than returning null. Null
    // is kept for a known region without a child, as at the end of this test.
    EXPECT_EQ(errorOf([&] { layout->getLayoutComponent(0); }), "cannot get component: unknown constraint." + source);

    // A region has room for one component. Adding the second replaces the first in the slot, and
    // removing the second empties the slot instead of bringing the first back.
    auto first = sized(1, 1);
    auto second = sized(1, 1);
    container->add(first, BorderLayout::SOUTH);
    container->add(second, BorderLayout::SOUTH);
    EXPECT_EQ(layout->getLayoutComponent(BorderLayout::SOUTH), second);
    container->remove(second);
    EXPECT_EQ(layout->getLayoutComponent(BorderLayout::SOUTH), nullptr);
}

// ---- flow layout ---------------------------------------------------------------------------------

TEST(FlowLayout, placesRowsByTheWorkedExamples)
{
    struct Case {
        const char* what;
        // A plain int, so that a case can pass a value that names no alignment.
        int alignment;
        int hgap;
        int vgap;
        Rectangle insets;  // left, top, right, bottom as a rectangle of four numbers
        Coordinate width;
        std::vector<Dimension> children;
        std::vector<Point2D> expected;
    };
    // In the centred case the row takes 50 + 5 + 60 = 115 of the 190 left between the outer gaps.
    // Half of the remaining 75 is 37.5, so the row starts at 5 + 37.5 = 42.5, cut to 42, and the
    // second child at 42 + 50 + 5 = 97. The lower child sits in the middle of the row of height
    // 30, at 5 + (30 - 20) / 2 = 10. On the right, 200 - 6 - 3 - 50 gives 141. A child wider than
    // the container gets a row of its own.
    const std::vector<Case> cases = {
        {"centre, gaps 5", FlowLayout::CENTER, 5, 5, Rectangle(0, 0, 0, 0), 200, {{50, 20}, {60, 30}},
         {{42, 10}, {97, 5}}},
        {"left, gaps 0", FlowLayout::LEFT, 0, 0, Rectangle(0, 0, 0, 0), 200, {{50, 20}}, {{0, 0}}},
        {"left, inset 4, hgap 3", FlowLayout::LEFT, 3, 0, Rectangle(4, 0, 0, 0), 200, {{50, 20}}, {{7, 0}}},
        {"right ends at width - right inset - hgap", FlowLayout::RIGHT, 3, 0, Rectangle(0, 0, 6, 0), 200,
         {{50, 20}}, {{141, 0}}},
        {"unknown alignment starts left", 7, 2, 0, Rectangle(0, 0, 0, 0), 200, {{50, 20}}, {{2, 0}}},
        {"wide child wraps", FlowLayout::LEFT, 0, 0, Rectangle(0, 0, 0, 0), 100, {{30, 10}, {150, 20}, {30, 10}},
         {{0, 0}, {0, 10}, {0, 30}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        auto container = containerWith(FlowLayout::create(testCase.alignment, testCase.hgap, testCase.vgap),
                                       testCase.width, 100);
        const Rectangle& i = testCase.insets;
        // Width and height stand for the right and bottom insets here: Rectangle(0, 0, 6, 0) means
        // 6 on the right.
        container->setBorder(std::make_shared<InsetsBorder>(i.getX(), i.getY(), i.getWidth(), i.getHeight()));
        std::vector<AComponent::Ptr> children;
        for (const auto& size : testCase.children)
            children.push_back(container->add(sized(size.width, size.height)));
        container->doLayout();
        for (std::size_t k = 0; k < children.size(); ++k)
            EXPECT_EQ(children[k]->getLocation(), testCase.expected[k]) << "child " << k;
    }
}

TEST(FlowLayout, sizeIsOneRowPlusGapsAndInsetsAndTextNamesTheAlignment)
{
    auto layout = FlowLayout::create(FlowLayout::CENTER, 5, 5);
    auto container = containerWith(layout, 200, 100);
    // Even without children the outer gaps count on both sides, 5 + 5 each way.
    EXPECT_EQ(layout->preferredLayoutSize(container), Dimension(10, 10));
    container->add(sized(50, 20));
    container->add(sized(60, 30));
    // The hidden child adds neither its size nor a gap. The visible ones give 5 + 50 + 5 + 60 + 5
    // = 125 across and 5 + 30 + 5 = 40 down; the container's width of 200 plays no part.
    auto hidden = container->add(sized(500, 500));
    hidden->setVisible(false);
    EXPECT_EQ(layout->preferredLayoutSize(container), Dimension(125, 40));
    EXPECT_EQ(layout->toString(), "FlowLayout [hgap=5,vgap=5,align=center]");
    // An alignment without a name drops the align part from the text altogether. Whole gaps print
    // without decimals, fractional ones with them.
    layout->setAlignment(7);
    layout->setHgap(2.5);
    EXPECT_EQ(layout->toString(), "FlowLayout [hgap=2.5,vgap=5]");
}

// ---- grid layout ---------------------------------------------------------------------------------

TEST(GridLayout, placesCellsByTheWorkedExamples)
{
    struct Case {
        const char* what;
        int rows;
        int columns;
        Dimension container;
        std::vector<Rectangle> expected;
    };
    const Coordinate third = 100.0 / 3;
    // A count of zero means as many as the children need, so three children in one column get rows
    // of 90 / 3 = 30. In one row the cells keep their fractional width of 33.33 but start at the
    // whole numbers 0, 33 and 66, so the first cell ends slightly past the start of the second.
    const std::vector<Case> cases = {
        {"one column", 0, 1, {100, 90}, {{0, 0, 100, 30}, {0, 30, 100, 30}, {0, 60, 100, 30}}},
        {"one row, truncated steps", 1, 0, {100, 50}, {{0, 0, third, 50}, {33, 0, third, 50}, {66, 0, third, 50}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        auto container = containerWith(GridLayout::create(testCase.rows, testCase.columns, 0, 0),
                                       testCase.container.width, testCase.container.height);
        std::vector<AComponent::Ptr> children;
        for (int k = 0; k < 3; ++k)
            children.push_back(container->add(TestComponent::create()));
        container->doLayout();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(children[k]->getBounds(), testCase.expected[k]) << "child " << k;
    }
}

TEST(GridLayout, preferredSizeUsesTheLargestChildAndRefusesImpossibleGrids)
{
    auto layout = GridLayout::create(2, 0, 2, 3);
    auto container = containerWith(layout, 0, 0);
    // Without children the columns come out as zero, and the gaps are counted as one fewer than
    // the columns: (0 - 1) * 2 = -2. The two fixed rows still have one gap of 3 between them. The
    // result is not raised to zero.
    EXPECT_EQ(layout->preferredLayoutSize(container), Dimension(-2, 3));
    container->add(sized(10, 10));
    container->add(sized(20, 5));
    container->add(sized(15, 12));
    // Three children in two rows need two columns. Every cell is as wide as the widest child and
    // as high as the highest, even when these differ: 2 * 20 + 2 = 42 and 2 * 12 + 3 = 27.
    EXPECT_EQ(layout->preferredLayoutSize(container), Dimension(42, 27));

    const std::string zero = "rows and cols cannot both be zero @vardun/tavik/components/GridLayout";
    // The rule that one count must stay above zero holds in the constructor and in both setters,
    // since a setter can also clear the last count that is left.
    EXPECT_EQ(errorOf([] { GridLayout(0, 0, 0, 0); }), zero);
    EXPECT_EQ(errorOf([] { GridLayout(1, 0, 0, 0).setRows(0); }), zero);
    EXPECT_EQ(errorOf([] { GridLayout(0, 1, 0, 0).setColumns(0); }), zero);
    EXPECT_EQ(errorOf([] { GridLayout(-1, 2, 0, 0); }),
              "rows and cols cannot be negative @vardun/tavik/components/GridLayout");
    // A refused value must leave the grid as it was, so the check has to come before the
    // assignment.
    GridLayout unchanged(0, 2, 0, 0);
    EXPECT_NE(errorOf([&] { unchanged.setColumns(-3); }), "none");
    EXPECT_EQ(unchanged.getColumns(), 2);
}

// ---- box and menu layouts ------------------------------------------------------------------------

TEST(SizeRequirements, tilingAndAlignmentFollowTheWorkedExamples)
{
    using SR = SizeRequirements;
    // The results are written into these vectors, which have one entry per requirement before the
    // call. The second calculation overwrites the first.
    std::vector<int> offsets(2);
    std::vector<int> spans(2);
    const std::vector<SR> compress = {SR(10, 30, 30, 0.5f), SR(20, 50, 50, 0.5f)};
    // The preferred sizes add up to 80, so 20 must go. Each child gives up in proportion to its
    // room above the minimum, 20 and 30 of 50 together: 30 - 8 = 22 and 50 - 12 = 38.
    SR::calculateTiledPositions(60, SR(), compress, offsets, spans);
    EXPECT_EQ(spans, (std::vector<int>{22, 38}));
    EXPECT_EQ(offsets, (std::vector<int>{0, 22}));

    const std::vector<SR> expand = {SR(30, 30, 40, 0.5f), SR(50, 50, 70, 0.5f)};
    // Here 20 are spare, and the room up to the maximum is 10 and 20. The children would get 36.67
    // and 63.33; both are cut to whole numbers, so one of the 100 units stays unused.
    SR::calculateTiledPositions(100, SR(), expand, offsets, spans);
    EXPECT_EQ(spans, (std::vector<int>{36, 63}));
    EXPECT_EQ(offsets, (std::vector<int>{0, 36}));

    // Sizes are split at the alignment point: 10 before and 10 after for the first, 10 before and
    // 30 after for the second. The largest of each part make 10 + 30 = 40, and the shared point
    // lies at 10 / 40 = 0.25.
    const SR aligned = SR::getAlignedSizeRequirements({SR(20, 20, 20, 0.5f), SR(40, 40, 40, 0.25f)});
    EXPECT_EQ(aligned.minimum, 40);
    EXPECT_FLOAT_EQ(aligned.alignment, 0.25f);

    std::vector<int> one(1);
    std::vector<int> oneSpan(1);
    // The common line lies at 100 * 0.5 = 50. A quarter of the child's 40 lies before that line,
    // so the child starts at 50 - 10 = 40 and can have its full maximum.
    SR::calculateAlignedPositions(100, SR(0, 0, 0, 0.5f), {SR(0, 0, 40, 0.25f)}, one, oneSpan);
    EXPECT_EQ(one[0], 40);
    EXPECT_EQ(oneSpan[0], 40);

    // Alignments outside 0 to 1 are pulled to the nearer end, not refused.
    EXPECT_FLOAT_EQ(SR(0, 0, 0, 1.7f).alignment, 1.0f);
    EXPECT_FLOAT_EQ(SR(0, 0, 0, -0.2f).alignment, 0.0f);
}

TEST(BoxLayout, rowCompressesAndExpandsByTheWorkedExamplesWithTruncatedSizes)
{
    auto container = TestContainer::create();
    auto layout = std::make_shared<BoxLayout>(container, BoxLayout::LINE_AXIS);
    container->setLayout(layout);
    // The fractions show where the cutting happens: 10.9 and 30.9 must become 10 and 30 before the
    // space is shared out. Left whole, they would give the second child 37 instead of 38 in the
    // first layout below.
    auto first = container->add(boxChild({10.9, 10}, {30.9, 10}, {40, 10}));
    auto second = container->add(boxChild({20, 10}, {50, 10}, {70, 10}));

    container->setSize(60, 10);
    container->doLayout();
    EXPECT_EQ(first->getBounds(), Rectangle(0, 0, 22, 10));
    EXPECT_EQ(second->getBounds(), Rectangle(22, 0, 38, 10));

    // Preferred and maximum sizes match the expanding example of SizeRequirements once cut, so the
    // spans are again 36 and 63.
    container->setSize(100, 10);
    container->doLayout();
    EXPECT_EQ(first->getBounds(), Rectangle(0, 0, 36, 10));
    EXPECT_EQ(second->getBounds(), Rectangle(36, 0, 63, 10));
    EXPECT_EQ(layout->preferredLayoutSize(container), Dimension(80, 10));
}

TEST(BoxLayout, columnStretchesDefaultChildrenAcrossAndClosesUpAroundHiddenOnes)
{
    auto container = TestContainer::create();
    auto layout = std::make_shared<BoxLayout>(container, BoxLayout::Y_AXIS);
    container->setLayout(layout);
    container->setBorder(std::make_shared<InsetsBorder>(2, 3, 4, 5));
    auto a = container->add(sized(10, 20));
    auto hidden = container->add(sized(10, 20));
    auto b = container->add(sized(10, 20));
    hidden->setVisible(false);
    // The insets leave 100 - 2 - 4 = 94 across and 48 - 3 - 5 = 40 down. That is exactly the
    // height of the two visible children, so any change in height would come from the hidden one
    // being counted. Across, the children are widened from 10 to 94.
    container->setSize(100, 48);
    container->doLayout();
    EXPECT_EQ(a->getBounds(), Rectangle(2, 3, 94, 20));
    // The hidden child is still given a place, where the next one starts, but no size.
    EXPECT_EQ(hidden->getBounds(), Rectangle(2, 23, 0, 0));
    EXPECT_EQ(b->getBounds(), Rectangle(2, 23, 94, 20));
}

TEST(BoxLayout, emptyContainerIsItsInsetsAndAxesAndSharingAreChecked)
{
    auto container = TestContainer::create();
    auto layout = std::make_shared<BoxLayout>(container, BoxLayout::Y_AXIS);
    container->setLayout(layout);
    container->setBorder(std::make_shared<InsetsBorder>(2, 3, 4, 5));
    EXPECT_EQ(layout->preferredLayoutSize(container), Dimension(6, 8));
    // Without children the alignment across the column is 0, while the one along it stays in the
    // middle.
    EXPECT_EQ(layout->getLayoutAlignmentX(container), 0);
    EXPECT_EQ(layout->getLayoutAlignmentY(container), 0.5);

    const std::string source = " @vardun/tavik/components/BoxLayout";
    EXPECT_EQ(errorOf([&] { BoxLayout(container, 4); }), "invalid axes" + source);
    EXPECT_EQ(errorOf([&] { BoxLayout(container, -1); }), "invalid axes" + source);
    // A box layout serves just the container it was built for and checks this on use. The second
    // expectation covers both installing the layout and adding a child, so it does not matter
    // which of the two throws.
    auto other = TestContainer::create();
    EXPECT_EQ(errorOf([&] { layout->preferredLayoutSize(other); }), "BoxLayout can't be shared" + source);
    EXPECT_EQ(errorOf([&] { other->setLayout(layout); other->add(TestComponent::create()); }),
              "BoxLayout can't be shared" + source);

    // Nothing else owns this container, so it is gone once the statement ends. The text shows that
    // the layout does not keep its container alive, which matters because a container holds its
    // layout.
    auto orphanLayout = std::make_shared<BoxLayout>(TestContainer::create(), BoxLayout::X_AXIS);
    EXPECT_EQ(orphanLayout->toString(), "BoxLayout for NULL");
    EXPECT_EQ(layout->toString(), "BoxLayout for " + container->toString());
}

TEST(DefaultMenuLayout, preferredSizeFollowsChangedEntriesWithoutInvalidation)
{
    auto menu = TestContainer::create();
    auto menuLayout = std::make_shared<ui::DefaultMenuLayout>(menu, BoxLayout::Y_AXIS);
    menu->setLayout(menuLayout);
    auto entry = menu->add(sized(50, 10));

    auto plain = TestContainer::create();
    auto plainLayout = std::make_shared<BoxLayout>(plain, BoxLayout::Y_AXIS);
    plain->setLayout(plainLayout);
    auto plainEntry = plain->add(sized(50, 10));

    // This first query is needed: it makes the plain layout remember its sizes. Without it, that
    // layout would first calculate after the change, and the two could not be told apart.
    EXPECT_EQ(menuLayout->preferredLayoutSize(menu), Dimension(50, 10));
    EXPECT_EQ(plainLayout->preferredLayoutSize(plain), Dimension(50, 10));
    entry->setPreferredSize(Dimension(80, 12));
    plainEntry->setPreferredSize(Dimension(80, 12));
    EXPECT_EQ(menuLayout->preferredLayoutSize(menu), Dimension(80, 12));
    // The plain box layout still answers from what it remembered, as changing a child's preferred
    // size does not reset it here.
    EXPECT_EQ(plainLayout->preferredLayoutSize(plain), Dimension(50, 10));
}

// ---- generic flow formatter ----------------------------------------------------------------------

TEST(GenFlowLayout, placesRectanglesInRowsByTheWorkedExample)
{
    using Formatter = genFormatter::GenericFormatter<Rectangle, genFormatter::RectangleAccess>;
    Rectangle a(0, 0, 60, 10);
    Rectangle b(0, 0, 30, 14);
    Rectangle c(0, 0, 50, 8);
    // The formatter gets pointers and moves the rectangles in place, so they must live until the
    // layout is done.
    Formatter formatter;
    formatter.x = 10;
    formatter.y = 20;
    formatter.width = 100;
    formatter.addElement(&a);
    formatter.addElement(&b);
    formatter.addElement(&c);
    // The first two take 90 of 100; the third would need 140 and starts a new row. The first row
    // is 14 high, so the lower rectangle is centred at 20 + (14 - 10) / 2 = 22, and the next row
    // starts at 34. Afterwards width no longer holds the limit but the widest row, 90, and height
    // the sum of the rows, 14 + 8.
    formatter.layout();
    EXPECT_EQ(a.getOrigin(), Point2D(10, 22));
    EXPECT_EQ(b.getOrigin(), Point2D(70, 20));
    EXPECT_EQ(c.getOrigin(), Point2D(10, 34));
    EXPECT_EQ(formatter.width, 90);
    EXPECT_EQ(formatter.height, 22);
}

TEST(GenFlowLayout, rowHeightsAreTruncatedAndTheDefaultWidthNeverWraps)
{
    using Formatter = genFormatter::GenericFormatter<Rectangle, genFormatter::RectangleAccess>;
    Rectangle tall(0, 0, 5, 10.7);
    Rectangle short_(0, 0, 1e6, 9.2);
    Formatter formatter;
    formatter.addElement(&tall);
    formatter.addElement(&short_);
    formatter.layout();
    // The row height of 10.7 is cut to 10, and centring then lifts the rectangle above the row's
    // top: (10 - 10.7) / 2 = -0.35.
    EXPECT_NEAR(tall.getY(), -0.35, 1e-9);
    EXPECT_EQ(short_.getX(), 5);

    Formatter empty;
    // Distinct starting values show that getBounds leaves its arguments untouched when there are
    // no elements, so callers must set them beforehand.
    Coordinate left = 1, top = 2, width = 3, height = 4;
    empty.layout();
    empty.getBounds(left, top, width, height);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(height, 4);
}

// ---- icon and text -------------------------------------------------------------------------------

namespace {

/// The leftmost and rightmost columns with ink, or (-1, -1).
std::pair<int, int> inkColumns(const IImageSurface::Ptr& surface, int width, int height)
{
    int left = -1;
    int right = -1;
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (pixelAt(surface, x, y)[3] > 0) {
                // Columns are visited from left to right, so the first one with ink fixes the left
                // edge, and each later one moves the right edge on.
                if (left < 0)
                    left = x;
                right = x;
                // One inked pixel settles a column; the rest of it need not be read.
                break;
            }
    return {left, right};
}

}  // namespace

TEST(IconAndText, textStartsAtTheBoundsAndAnIconTakesTheAscentBeforeIt)
{
    const Font font("Liberation Sans", 14, Font::Slant::NORMAL, Font::Weight::NORMAL);
    auto plain = makeImage(200, 40);
    plain.context->setFont(font);
    plain.context->setFillColor(ColorRGBA(0, 0, 0, 1));
    genFormatter::drawIconAndText(plain.context, nullptr, "Hello", Rectangle(10, 5, 180, 30), false, false);
    const auto textInk = inkColumns(plain.surface, 200, 40);
    // The lower bound also catches a blank image, for which the left edge is -1. Up to 3 pixels
    // are allowed for the blank space before the first letter.
    ASSERT_GE(textInk.first, 10);
    EXPECT_LE(textInk.first, 13);

    auto icon = makeImage(4, 4);
    icon.context->setFillColor(ColorRGBA(0, 1, 0, 1));
    icon.context->rect(Rectangle(0, 0, 4, 4));
    icon.context->fill();
    auto withIcon = makeImage(200, 40);
    withIcon.context->setFont(font);
    withIcon.context->setFillColor(ColorRGBA(0, 0, 0, 1));
    // Read after the font is set, since the ascent depends on it.
    const Coordinate ascent = withIcon.context->getFontAscent();
    genFormatter::drawIconAndText(withIcon.context, icon.surface, "Hello", Rectangle(10, 5, 180, 30), false, false);
    // The icon is scaled into a square as high as the ascent at the bounds' corner.
    const int middle = static_cast<int>(ascent / 2);
    EXPECT_EQ(pixelAt(withIcon.surface, 10 + middle, 5 + middle), (std::array<int, 4>{0, 255, 0, 255}));
    // Just below the square there must be no green, or the icon would have been stretched to the
    // height of the bounds. Black text there would not disturb the check.
    EXPECT_EQ(pixelAt(withIcon.surface, 10 + middle, 5 + static_cast<int>(ascent) + 3)[1], 0);
    const auto shifted = inkColumns(withIcon.surface, 200, 40);
    EXPECT_NEAR(shifted.first, 10, 2);  // the scaled icon's edge is filtered
    // The same text is moved right by the icon's width, one ascent, so its right end moves by as
    // much.
    EXPECT_NEAR(shifted.second, textInk.second + ascent, 1.5);

    auto centred = makeImage(200, 40);
    centred.context->setFont(font);
    centred.context->setFillColor(ColorRGBA(0, 0, 0, 1));
    genFormatter::drawIconAndText(centred.context, nullptr, "Hello", Rectangle(0, 0, 200, 40), true, true);
    const auto centredInk = inkColumns(centred.surface, 200, 40);
    // For centred ink the left and right edges add up to twice the middle, 2 * 100. A tolerance of
    // 4 on the sum is 2 pixels on the centre.
    EXPECT_NEAR(centredInk.first + centredInk.second, 200, 4);
}

TEST(IconAndText, iconWithoutPixelsDrawsNothingAndLeavesTheContextAlone)
{
    auto image = makeImage(10, 10);
    // Wraps a real context and logs the calls made on it, so an empty log means that not even the
    // drawing state was touched, for an icon of 0 by 0 as for none at all.
    auto recording = std::make_shared<RecordingGraphics>(image.context);
    genFormatter::drawIcon(recording, makeImage(0, 0).surface, Rectangle(0, 0, 5, 5));
    genFormatter::drawIcon(recording, nullptr, Rectangle(0, 0, 5, 5));
    EXPECT_TRUE(recording->log.empty());
}
