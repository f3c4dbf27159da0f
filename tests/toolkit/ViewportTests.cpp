// The viewport: view management, positions and change events, scrolling, the viewport layout, and
// painting through the backing store.

#include <climits>

#include "ToolkitSupport.h"
#include "vardun/tavik/components/borders/IBorder.h"
#include "vardun/tavik/components/scrolling/IScrollable.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/scrolling/ViewportLayout.h"

using namespace toolkit_test;

namespace {

// Subscribes a listener that adds one to the caller's counter for each change event. The listener
// keeps a reference, so the counter has to outlive every event the viewport can still fire. The
// returned value is only a snapshot taken at subscription; the tests read the counter itself.
int countChanges(Viewport& viewport, int& counter)
{
    viewport.addChangeListener([&counter](void*, const vardun::com::events::ChangedEvent<Viewport>&) { ++counter; });
    return counter;
}

/// A view of horizontal bands, 10 high, red and blue by turns (swapped from `swappedFrom` down);
/// remembers the clip of each drawing.
class BandedView : public AComponent {
public:
    static std::shared_ptr<BandedView> create() { return createComponent<BandedView>(); }
    void drawComponent(const ContextPtr& context) override
    {
        // The clip is stored in the view's own coordinates, so after a scroll by 10 the bottom
        // strip of a 200 high viewport is recorded at y 200, not 190.
        clips.push_back(context->clipExtents());
        for (int band = 0; band * 10 < getHeight(); ++band) {
            // The two conditions work as an exclusive or: band 20 is normally red, but with
            // swappedFrom at 200 both sides are true and it turns blue.
            const bool red = (band % 2 == 0) != (band * 10 >= swappedFrom);
            context->setFillColor(red ? ColorRGBA(1, 0, 0, 1) : ColorRGBA(0, 0, 1, 1));
            context->rect(Rectangle(0, band * 10, getWidth(), 10));
            context->fill();
        }
    }
    std::vector<Rectangle> clips;
    // No band reaches INT_MAX, so nothing is swapped until a test lowers this.
    int swappedFrom = INT_MAX;
};

/// What the banded view shows at viewport row `y` with the view scrolled down by `offset`.
std::array<int, 4> bandColour(int y, int offset)
{
    // Row 3 at offset 250 is view row 253, in band 25, which is odd and therefore blue. Swapping
    // is not considered here; tests of swapped bands ask for the row one band further down
    // instead.
    return ((y + offset) / 10) % 2 == 0 ? std::array<int, 4>{255, 0, 0, 255} : std::array<int, 4>{0, 0, 255, 255};
}

// Tracks the viewport in neither direction, so the layout works from the view's own preferred
// size. The 77 by 33 answer differs from any preferred size set in the tests, which shows where a
// result came from.
class ScrollableView : public TestComponent, public IScrollable {
public:
    Dimension getPreferredScrollableViewportSize() const override { return Dimension(77, 33); }
    Coordinate getScrollableUnitIncrement(const Rectangle&, int, int) const override { return 1; }
    bool getScrollableTracksViewportHeight() const override { return false; }
    bool getScrollableTracksViewportWidth() const override { return false; }
    Coordinate getScrollableBlockIncrement(const Rectangle&, int, int) const override { return 10; }
};

class Border : public IBorder {
public:
    Rectangle getBorderInsets(const AComponent&) const override { return Rectangle(1, 1, 0, 0); }
    bool isBorderOpaque() const override { return false; }
    void paintBorder(const AComponent&, const std::shared_ptr<IDrawContext>&, const Rectangle&) override {}
};

}  // namespace

TEST(Viewport, newViewportHasNoViewAndAnswersTheDefaults)
{
    auto viewport = Viewport::create();
    EXPECT_EQ(viewport->getView(), nullptr);
    EXPECT_EQ(viewport->getViewPosition(), Point2D(0, 0));
    EXPECT_EQ(viewport->getViewSize(), Dimension(0, 0));
    EXPECT_EQ(viewport->getScrollMode(), 1);
    EXPECT_FALSE(viewport->isBackingStoreEnabled());
    EXPECT_EQ(viewport->getInsets(), Rectangle(0, 0, 0, 0));
    EXPECT_EQ(viewport->getName(), "Viewport");
    EXPECT_EQ(viewport->getMinimumSize(), Dimension(4, 4));
    // The viewport takes no border: the call is accepted without an error, and the getter still
    // answers null afterwards.
    viewport->setBorder(std::make_shared<Border>());
    EXPECT_EQ(viewport->getBorder(), nullptr);
}

TEST(Viewport, firstViewFiresNothingAndASecondReplacesItWithOneChange)
{
    auto viewport = Viewport::create();
    int changes = 0;
    // Subscribed before the first view is set, so the zero below proves that the first setView is
    // silent rather than merely unobserved.
    countChanges(*viewport, changes);
    auto first = TestComponent::create();
    viewport->setView(first);
    EXPECT_EQ(changes, 0);
    auto second = TestComponent::create();
    viewport->setView(second);
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(viewport->getComponentCount(), 1);
    EXPECT_EQ(viewport->getView(), second);
    EXPECT_EQ(first->getParent(), nullptr);
}

TEST(Viewport, positionAndSizeChangesFireOnlyWhenTheyChangeSomething)
{
    auto viewport = Viewport::create();
    auto view = sized(80, 90);
    viewport->setView(view);
    int changes = 0;
    countChanges(*viewport, changes);

    // Scrolling places the view at the negated position, so a view position of (30, 40) puts the
    // view at (-30, -40) inside the viewport.
    viewport->setViewPosition(Point2D(30, 40));
    EXPECT_EQ(view->getLocation(), Point2D(-30, -40));
    EXPECT_EQ(viewport->getViewPosition(), Point2D(30, 40));
    EXPECT_TRUE(viewport->isScrollUnderway());
    viewport->setViewPosition(Point2D(30, 40));
    EXPECT_EQ(changes, 1);

    EXPECT_EQ(viewport->getViewSize(), Dimension(80, 90));  // the preferred size until set
    // The view's actual size is passed back, not the preferred size that getViewSize has just
    // answered. Nothing changes, so no event is fired.
    viewport->setViewSize(view->getSize());
    EXPECT_EQ(changes, 1);
    // A real size change fires once and also clears the scroll-underway mark left by
    // setViewPosition.
    viewport->setViewSize(Dimension(200, 300));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(viewport->getViewSize(), Dimension(200, 300));
    EXPECT_FALSE(viewport->isScrollUnderway());
    viewport->setBounds(0, 0, 10, 10);
    EXPECT_EQ(changes, 3);
}

TEST(Viewport, scrollRectToVisibleMovesTheLeastAndClampsAtTheViewsEnd)
{
    struct Case {
        Rectangle request;
        Point2D expected;
        int changes;
    };
    // The viewport is 300 wide and the view 1000. A request for 250 to 350 needs a move of 50. One
    // for 990 to 1090 would need 790, but stops at 1000 - 300 = 700. The third is already in
    // sight, and the fourth would lead to a negative position, which is held at 0; neither fires a
    // change.
    const std::vector<Case> cases = {
        {Rectangle(250, 0, 100, 20), Point2D(50, 0), 1},
        {Rectangle(990, 0, 100, 20), Point2D(700, 0), 1},
        {Rectangle(10, 10, 100, 20), Point2D(0, 0), 0},
        {Rectangle(-40, 0, 10, 10), Point2D(0, 0), 0},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.request.getX());
        auto viewport = Viewport::create();
        viewport->setBounds(0, 0, 300, 200);
        auto view = TestComponent::create();
        viewport->setView(view);
        view->setBounds(0, 0, 1000, 200);
        view->validate();
        int changes = 0;
        // Counting starts after the bounds and the view are in place, so events of the setup
        // cannot get into the expected numbers.
        countChanges(*viewport, changes);
        viewport->scrollRectToVisible(testCase.request);
        EXPECT_EQ(viewport->getViewPosition(), testCase.expected);
        EXPECT_EQ(changes, testCase.changes);
        EXPECT_FALSE(viewport->isScrollUnderway());
    }
}

TEST(Viewport, childScrollRequestReachesTheViewportInItsCoordinates)
{
    auto viewport = Viewport::create();
    viewport->setBounds(0, 0, 300, 200);
    auto view = TestContainer::create();
    viewport->setView(view);
    view->setBounds(0, 0, 1000, 200);
    view->validate();
    auto item = TestComponent::create();
    view->add(item);
    item->setBounds(900, 0, 50, 10);
    // The rectangle is in the item's coordinates. Adding the item's location gives 900 to 950 in
    // the view, and the right edge comes into sight at 950 - 300 = 650.
    item->scrollRectToVisible(Rectangle(0, 0, 50, 10));
    EXPECT_EQ(viewport->getViewPosition(), Point2D(650, 0));
}

TEST(ViewportLayout, plainViewGrowsToFillWhileItsOriginShows)
{
    struct Case {
        Dimension preferred;
        Point2D position;
        Point2D expectedPosition;
        Dimension expectedSize;
    };
    // In the first case the view is smaller than the viewport and is stretched to 300 by 200. In
    // the second, 400 of its 500 columns remain right of position 100, so only the height grows.
    // In the third only 100 columns would remain to fill 300, so the position is pulled back to
    // 500 - 300 = 200.
    const std::vector<Case> cases = {
        {{100, 50}, {0, 0}, {0, 0}, {300, 200}},
        {{500, 50}, {100, 0}, {100, 0}, {500, 200}},
        {{500, 50}, {400, 0}, {200, 0}, {500, 200}},
    };
    for (const auto& testCase : cases) {
        auto viewport = Viewport::create();
        viewport->setBounds(0, 0, 300, 200);
        auto view = sized(testCase.preferred.width, testCase.preferred.height);
        viewport->setView(view);
        viewport->setViewPosition(testCase.position);
        ViewportLayout::getSharedInstance()->layoutContainer(viewport);
        EXPECT_EQ(viewport->getViewPosition(), testCase.expectedPosition);
        EXPECT_EQ(view->getSize(), testCase.expectedSize);
    }
}

TEST(ViewportLayout, narrowScrollableViewSitsAtTheRightEdgeWhenTheViewportHasAParent)
{
    auto parent = TestContainer::create();
    auto viewport = Viewport::create();
    parent->add(viewport);
    viewport->setBounds(0, 0, 300, 200);
    // The inherited create() would build a plain TestComponent, so the component is made through
    // createComponent with the exact type.
    auto view = AComponent::createComponent<ScrollableView>();
    view->setPreferredSize(Dimension(100, 50));
    viewport->setView(view);
    ViewportLayout::getSharedInstance()->layoutContainer(viewport);
    // The view is 100 wide in a viewport of 300, so it sits at x 200, which as a view position
    // reads -200.
    EXPECT_EQ(viewport->getViewPosition(), Point2D(-200, 0));
    EXPECT_EQ(ViewportLayout::getSharedInstance()->preferredLayoutSize(viewport), Dimension(77, 33));
}

// ---- painting ------------------------------------------------------------------------------------

class ViewportPainting : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewport = Viewport::create();
        viewport->setBounds(0, 0, 300, 200);
        view = BandedView::create();
        viewport->setView(view);
        view->setBounds(0, 0, 300, 1000);
    }

    // Declared first, so the fake redraw manager is installed before the viewport and view are
    // made and is removed only after they are released.
    WindowScope window;
    std::shared_ptr<Viewport> viewport;
    std::shared_ptr<BandedView> view;
    // As large as the viewport, so image pixels and viewport coordinates are the same.
    Image image = makeImage(300, 200);
};

TEST_F(ViewportPainting, blitModeDrawsLikeAContainerWithoutBackingStore)
{
    // An offset of half a band makes the shift visible: row 0 shows view row 5, still red, while
    // row 7 shows view row 12, already blue.
    viewport->setViewPosition(Point2D(0, 5));
    viewport->draw(image.context);
    EXPECT_EQ(viewport->getBackingStore(), nullptr);
    EXPECT_EQ(pixelAt(image.surface, 10, 0), bandColour(0, 5));
    EXPECT_EQ(pixelAt(image.surface, 10, 7), bandColour(7, 5));
}

TEST_F(ViewportPainting, scrollingByTenShiftsTheBackingStoreAndRedrawsOnlyTheUncoveredStrip)
{
    viewport->setScrollMode(Viewport::SCROLL_BACKING_STORE);
    viewport->draw(image.context);
    ASSERT_TRUE(viewport->getBackingStore());
    ASSERT_EQ(view->clips.size(), 1u);
    EXPECT_EQ(view->clips[0], Rectangle(0, 0, 300, 200));

    viewport->setViewPosition(Point2D(0, 10));
    Point2D from(0, 0), to(0, 0);
    Dimension size;
    Rectangle paint(0, 0, 0, 0);
    // The distance is the old position minus the new one, so scrolling down by 10 is -10. The
    // lower 190 rows are copied up to the top, which leaves rows 190 to 199 to be painted.
    ASSERT_TRUE(viewport->computeBlit(0, -10, from, to, size, paint));
    EXPECT_EQ(from, Point2D(0, 10));
    EXPECT_EQ(to, Point2D(0, 0));
    EXPECT_EQ(size, Dimension(300, 190));
    EXPECT_EQ(paint, Rectangle(0, 190, 300, 10));

    // A fresh image holds nothing from the first drawing, so correct pixels in the upper 190 rows
    // must have come through the backing store.
    auto second = makeImage(300, 200);
    viewport->draw(second.context);
    ASSERT_EQ(view->clips.size(), 2u);
    EXPECT_EQ(view->clips[1], Rectangle(0, 200, 300, 10));  // view coordinates of the bottom strip
    for (int y : {0, 5, 9, 10, 95, 189, 190, 199})
        EXPECT_EQ(pixelAt(second.surface, 150, y), bandColour(y, 10)) << "row " << y;
    EXPECT_FALSE(viewport->isScrollUnderway());
}

TEST_F(ViewportPainting, diagonalOrLargeMovesRedrawTheWholeViewAndResizingDropsTheStore)
{
    viewport->setScrollMode(Viewport::SCROLL_BACKING_STORE);
    viewport->draw(image.context);
    // Filled with ones so that a refused computeBlit can be seen to leave its output alone.
    Point2D from(1, 1), to(1, 1);
    Dimension size(1, 1);
    Rectangle paint(1, 1, 1, 1);
    EXPECT_FALSE(viewport->computeBlit(5, 5, from, to, size, paint));
    // A move of 250 exceeds the height of 200, so no row already shown could be reused.
    EXPECT_FALSE(viewport->computeBlit(0, 250, from, to, size, paint));
    EXPECT_EQ(from, Point2D(1, 1));

    viewport->setViewPosition(Point2D(0, 250));
    viewport->draw(image.context);
    ASSERT_EQ(view->clips.size(), 2u);
    EXPECT_EQ(view->clips[1], Rectangle(0, 250, 300, 200));
    EXPECT_EQ(pixelAt(image.surface, 10, 3), bandColour(3, 250));

    // The store is dropped at once on resizing, and the next drawing makes one of the new size.
    viewport->setBounds(0, 0, 150, 100);
    EXPECT_EQ(viewport->getBackingStore(), nullptr);
    viewport->draw(image.context);
    ASSERT_TRUE(viewport->getBackingStore());
    EXPECT_EQ(viewport->getBackingStore()->getSize(), Rectangle(0, 0, 150, 100));
}

TEST_F(ViewportPainting, firstPaintWithASmallClipStillFillsTheWholeBackingStore)
{
    viewport->setScrollMode(Viewport::SCROLL_BACKING_STORE);
    image.context->clip(Rectangle(0, 0, 50, 50));
    viewport->draw(image.context);
    ASSERT_EQ(view->clips.size(), 1u);
    // The view is drawn beyond the caller's clip because later scrolls copy from the store and
    // need all of it filled.
    EXPECT_EQ(view->clips[0], Rectangle(0, 0, 300, 200));
    EXPECT_EQ(pixelAt(image.surface, 10, 10), bandColour(10, 0));
    EXPECT_EQ(pixelAt(image.surface, 100, 100)[3], 0);  // outside the caller's clip
}

TEST_F(ViewportPainting, aRedrawOfWhatIsScrolledOutOfSightIsNotAskedForAndTheChangeShowsOnceScrolledIn)
{
    viewport->setScrollMode(Viewport::SCROLL_BACKING_STORE);
    viewport->draw(image.context);
    struct Case {
        const char* name;
        Rectangle area;  // the view's coordinates; the viewport shows (0, 0, 300, 200) of it
        bool asked;
    };
    // The edges count as outside: an area starting at row 200 is not asked for, while one from 195
    // to 205 overlaps the last five visible rows and is.
    const Case cases[] = {
        {"inside", Rectangle(10, 20, 5, 5), true},
        {"across the viewport's lower edge", Rectangle(10, 195, 5, 10), true},
        {"just below the viewport", Rectangle(10, 200, 5, 10), false},
        {"far below", Rectangle(10, 600, 5, 5), false},
        {"right of the view", Rectangle(300, 20, 5, 5), false},
        {"above and left of the view", Rectangle(-10, -10, 8, 8), false},
        {"no area", Rectangle(10, 20, 0, 5), false},
    };
    for (const Case& c : cases) {
        window.manager->dirty.clear();
        view->redraw(c.area);
        EXPECT_EQ(!window.manager->dirty.empty(), c.asked) << c.name;
    }

    // The bands below the viewport change while out of sight: no request, and the scroll that
    // brings them in draws them as they are now, whether it copies the pixels already shown or
    // draws the whole viewport again.
    window.manager->dirty.clear();
    // Changed after the first drawing, so the store holds only bands above row 200, which keep
    // their colours.
    view->swappedFrom = 200;
    view->redraw(Rectangle(0, 200, 300, 800));
    EXPECT_TRUE(window.manager->dirty.empty());
    viewport->setViewPosition(Point2D(0, 10));
    viewport->draw(image.context);
    for (int y : {0, 189})
        EXPECT_EQ(pixelAt(image.surface, 150, y), bandColour(y, 10)) << "row " << y;
    // Rows 190 to 199 show view rows 200 to 209, now swapped. Adding 10 to the row moves the
    // expectation to the neighbouring band, which has the opposite colour.
    for (int y : {190, 199})
        EXPECT_EQ(pixelAt(image.surface, 150, y), bandColour(y + 10, 10)) << "row " << y << " is swapped";
    // A move of 490 is larger than the viewport, so this takes the path that draws everything
    // again.
    viewport->setViewPosition(Point2D(0, 500));
    viewport->draw(image.context);
    EXPECT_EQ(pixelAt(image.surface, 150, 3), bandColour(13, 500)) << "the swapped bands after a long scroll";
}
