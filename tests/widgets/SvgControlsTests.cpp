// The SVG-drawn button and knob of our controls document in a real window: the button's parts follow
// its model through a mouse sequence with one action; the knob turns its handle and follows drags;
// a turn asks for the redraw of the handle's old and new place; the knob's hit circle.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "WidgetSupport.h"
#include "tools/gallery/MenuPages.h"
#include "vardun/tavik/components/menus/MenuSelectionManager.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/svgComponents/SvgComponentUI.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/FramedWindow.h"

namespace widgets_test {
namespace {

using ui::SvgButtonUI;
using ui::SvgKnobUI;

// Drives the controls from both ends and reads the result from the other: mouse events go in and
// the model and visible parts are checked, or a model's value is set and the transformation,
// redraw region or window pixels are checked. Tests with a window open it first and pump events
// until it reports open; only then are positions and mouse events meaningful. The hit circle is
// checked on a bare panel without a window. The UI property store and the default menu selection
// manager are reached through static accessors and outlive a test, so the tests that touch them
// put them back in order.
class SvgControls : public WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that call, so this one
        // has to look for it before it uses the display.
        if (IsSkipped() || HasFatalFailure())
            return;
        window = FramedWindow::create(ToolkitWindow::Ptr());
        window->setWindowBounds(Rectangle(Point2D(60, 60), 240, 120));
        auto content = window->getContentPane();
        // Without a layout manager the bounds given to the SVG component below stay as set, so one
        // unit of the document is one unit of the content pane.
        content->setLayout(nullptr);
        svg = SvgComponent::create();
        svg->setSvgPath(CORVANE_GALLERY_CONTROLS_SVG);
        content->add(ComponentRef(std::static_pointer_cast<AComponent>(svg)));
        svg->setBounds(Rectangle(0, 0, 240, 120));
        window->open();
        windows.push_back(window);
        ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); }));
        window->validate();
        mouse = mouseOf(window);
        ASSERT_NE(mouse, nullptr);
        button = svg->getDummyById("#ok");
        knob = svg->getDummyById("#gain");
        ASSERT_TRUE(button && knob);
    }
    bool shown(const char* id) { return svg->getDummyById(id)->isVisible(); }
    // Joins the names of all visible button parts, each followed by a space. "#ok-" is four
    // characters, so substr(4) turns "#ok-idle" into "idle". Two parts shown at once would give
    // "idle pressed ", so comparing with a single name also proves that the others are hidden.
    std::string state()
    {
        std::string s;
        for (const char* id : {"#ok-idle", "#ok-rollover", "#ok-pressed"})
            if (shown(id))
                s += std::string(id).substr(4) + " ";
        return s;
    }
    // The offset is added after the conversion, so it counts in window coordinates, the ones the
    // mouse events take.
    Point2D at(const AComponent::Ptr& component, const Point2D& offset = Point2D(0, 0))
    {
        return inWindow(window, component, centreOf(component)) + offset;
    }

    FramedWindow::Ptr window;
    SvgComponent::Ptr svg;
    SvgComponent::DummyPtr button;
    SvgComponent::DummyPtr knob;
    events::MouseEventCreator* mouse = nullptr;
};

TEST_F(SvgControls, theButtonShowsRolloverPressedRolloverIdleWithOneAction)
{
    ASSERT_TRUE(std::dynamic_pointer_cast<SvgButtonUI>(button->getUI()));
    EXPECT_EQ(button->getName(), "SvgComponent::Dummy(#tavik-button)");
    EXPECT_EQ(state(), "idle ");
    // The type must match the model the button really has; the listener and the pressed check
    // further down both go through this pointer.
    const auto model = button->getModel<DefaultButtonModell>();
    int actions = 0;
    model->addActionListener([&](void*, const events::ActionEvent& event) {
        EXPECT_EQ(event.getSource(), button);
        ++actions;
    });
    const Point2D p = at(button);
    std::vector<std::string> states;
    mouse->createMoveEvent(p.x, p.y);
    // Read straight after the event with no pumping between, so the parts have to follow the model
    // within the event call itself.
    states.push_back(state());
    mouse->createPressEvent(p.x, p.y, 1);
    states.push_back(state());
    mouse->createReleaseEvent(p.x, p.y, 1);
    states.push_back(state());
    // A point near the window's corner, away from the button, so the pointer leaves it and the
    // rollover ends.
    mouse->createMoveEvent(5, 5);
    states.push_back(state());
    EXPECT_EQ(states, (std::vector<std::string>{"rollover ", "pressed ", "rollover ", "idle "}));
    EXPECT_EQ(actions, 1);
    // A right press changes nothing.
    mouse->createMoveEvent(p.x, p.y);
    mouse->createPressEvent(p.x, p.y, 2);
    EXPECT_FALSE(model->isPressed());
    mouse->createReleaseEvent(p.x, p.y, 2);
    // Still the one action of the left click; the listener is attached all along and would have
    // counted another.
    EXPECT_EQ(actions, 1);
}

TEST_F(SvgControls, theKnobTurnsWithItsValueAndFollowsADragFromThePress)
{
    ASSERT_TRUE(std::dynamic_pointer_cast<SvgKnobUI>(knob->getUI()));
    const auto model = knob->getModel<DefaultBoundedRangeModel>();
    EXPECT_EQ(model->getMaximum(), 1.0);
    // Half the range is the starting point for both the angle and the drags: 0.5 stands for 135
    // degrees, so the whole range from 0 to 1 spans 270.
    model->setValue(0.5);
    const auto handle = svg->getDummyById("#gain-handle");
    const auto m = svg->getSceneGraph()->getTransformation(SvgComponent::getSvgElement(handle));
    // The first column of a rotation matrix is (cos, sin) of its angle. For 135 degrees that is
    // about (-0.707, 0.707), and checking both signs settles the direction of the turn too.
    EXPECT_NEAR(m(0, 0), std::cos(135 * M_PI / 180), 1e-9);
    EXPECT_NEAR(m(1, 0), std::sin(135 * M_PI / 180), 1e-9);
    const Point2D p = at(handle);
    mouse->createMoveEvent(p.x, p.y);
    mouse->createPressEvent(p.x, p.y, 1);
    mouse->createMoveEvent(p.x + 20, p.y);
    // With a travel of 200 pixels for the whole range, 20 pixels to the right add 20 / 200 = 0.1
    // to the 0.5 held at the press.
    EXPECT_NEAR(model->getValue(), 0.6, 1e-9);
    mouse->createMoveEvent(p.x + 20, p.y - 20);
    // Movement to the right and upwards adds up: (20 + 20) / 200 = 0.2, so 0.5 becomes 0.7.
    EXPECT_NEAR(model->getValue(), 0.7, 1e-9);
    mouse->createMoveEvent(p.x + 400, p.y);
    // 400 / 200 would add 2.0; the value stops at the model's maximum, hence the exact comparison.
    EXPECT_EQ(model->getValue(), 1.0);
    mouse->createReleaseEvent(p.x + 400, p.y, 1);

    // A travel of 0 pixels or less (or not a number) would divide by nothing: it reads as 200.
    auto& store = ui::UIManager::instance();
    const auto saved = store.getProperty("Knob.range");
    // Not a number needs its own case because every ordered comparison with it is false, so a
    // plain "range <= 0" check would let it through.
    for (const double bad : {0.0, -50.0, std::nan("")}) {
        store.putProperty("Knob.range", vardun::com::ArbitraryType::create<Coordinate>(bad));
        ui::UIManager::valuesChanged();  // the knob reads its cached range again
        // The drag before left the value at 0.6 and the pointer 20 pixels to the right, so each
        // round sets both back before it presses.
        model->setValue(0.5);
        mouse->createMoveEvent(p.x, p.y);
        mouse->createPressEvent(p.x, p.y, 1);
        mouse->createMoveEvent(p.x + 20, p.y);
        mouse->createReleaseEvent(p.x + 20, p.y, 1);
        EXPECT_NEAR(model->getValue(), 0.6, 1e-9) << bad;
    }
    // The store is shared by the whole process; without this, later knobs would read the last bad
    // travel.
    store.putProperty("Knob.range", saved);
    ui::UIManager::valuesChanged();
}

// Knobs whose handle is a needle, no circle: a turn asks for a redraw of the box the needle fills
// at the old angle and at the new one, each as the document's layout measures it there, and of not
// much more.
struct NeedleCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // letters and digits.
    const char* name;
    /// The transformation of the group around the knob.
    const char* place;
    // Model values between 0 and 1, not angles; a difference of 1/3 is a quarter turn.
    double from;
    double to;
};

class SvgNeedleKnob : public WindowFixture, public ::testing::WithParamInterface<NeedleCase> {};

// Turns to the start value, measures the needle and waits until everything is painted, then turns
// once more and compares the region asked for with the needle's two boxes. The region must hold
// both boxes and stay close around them, so asking for too little and asking for too much each
// fail.
TEST_P(SvgNeedleKnob, aTurnAsksForTheNeedlesBoxAtTheOldAndTheNewAngle)
{
    if (IsSkipped() || HasFatalFailure())
        return;
    const NeedleCase& c = GetParam();
    const auto window = FramedWindow::create(ToolkitWindow::Ptr());
    window->setWindowBounds(Rectangle(Point2D(60, 60), 120, 120));
    const auto content = window->getContentPane();
    content->setLayout(nullptr);
    const auto svg = SvgComponent::create();
    // The needle runs from 4 to 30 below the knob's origin and is 3 wide, so it lies wholly to one
    // side of the centre and its box moves as well as changes shape with the angle.
    svg->setSvgString(std::string("<svg width='120' height='120' xmlns='http://www.w3.org/2000/svg'>"
                                  "<rect x='0' y='0' width='120' height='120' fill='white'/>"
                                  "<g transform='") +
                      c.place +
                      "'><g id='knob' class='tavik tavik-knob'><g id='needle' class='tavik tavik-knob-handle'>"
                      "<line x1='0' y1='4' x2='0' y2='30' stroke='black' stroke-width='3'/></g></g></g></svg>");
    content->add(ComponentRef(std::static_pointer_cast<AComponent>(svg)));
    svg->setBounds(Rectangle(0, 0, 120, 120));
    window->open();
    windows.push_back(window);
    ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); }));
    window->validate();
    const auto knob = svg->getDummyById("#knob");
    const auto needle = svg->getDummyById("#needle");
    ASSERT_TRUE(knob && needle);
    const auto model = knob->getModel<DefaultBoundedRangeModel>();
    ASSERT_NE(model, nullptr);
    const auto manager = RedrawManager::currentManager(window);
    ASSERT_NE(manager, nullptr);
    // The needle where a layout measures it now.
    const auto measured = [&] {
        svg->doLayout();
        return needle->getBounds();
    };
    model->setValue(0.5);  // the first turn redraws the whole document
    // No case starts at 0.5, so this is a real change of value in each of them.
    model->setValue(c.from);
    const Rectangle before = measured();
    // A region left over from opening or from the earlier turns would be counted as asked for by
    // the turn under test. The negated comparison also takes a width that is not a number as
    // nothing left to paint.
    ASSERT_TRUE(pumpUntil([&] { return !(manager->getDirtyRegion(svg).getWidth() > 0); })) << "never painted";
    model->setValue(c.to);
    // Must come before the next pumping, which may paint and empty the region, and before
    // measured(), whose layout may ask for redraws of its own.
    const Rectangle asked = manager->getDirtyRegion(svg);
    const Rectangle after = measured();
    // Edges may coincide; there is no tolerance, so a region short by a fraction of a pixel fails.
    const auto holds = [](const Rectangle& outer, const Rectangle& inner) {
        return inner.getX() >= outer.getX() && inner.getY() >= outer.getY() &&
               inner.getFarCorner().x <= outer.getFarCorner().x && inner.getFarCorner().y <= outer.getFarCorner().y;
    };
    const auto text = [](const Rectangle& r) {
        return "(" + std::to_string(r.getX()) + ", " + std::to_string(r.getY()) + ", " + std::to_string(r.getWidth()) +
               ", " + std::to_string(r.getHeight()) + ")";
    };
    EXPECT_TRUE(holds(asked, before)) << c.name << ": asked " << text(asked) << ", before " << text(before);
    EXPECT_TRUE(holds(asked, after)) << c.name << ": asked " << text(asked) << ", after " << text(after);
    // Out to whole pixels and one more: two pixels past the two boxes at most.
    const Coordinate x0 = std::min(before.getX(), after.getX()) - 2;
    // Rounding outwards moves an edge by less than one pixel and the extra pixel adds one more: an
    // edge at 58.5 goes to 58, then 57, which is still inside 56.5.
    const Coordinate y0 = std::min(before.getY(), after.getY()) - 2;
    const Coordinate x1 = std::max(before.getFarCorner().x, after.getFarCorner().x) + 2;
    const Coordinate y1 = std::max(before.getFarCorner().y, after.getFarCorner().y) + 2;
    // The containment the other way round: here the request is the inner box, so a redraw of the
    // whole document fails.
    EXPECT_TRUE(holds(Rectangle(x0, y0, x1 - x0, y1 - y0), asked)) << c.name << ": asked " << text(asked);
}

// The cases differ in what they stress: a stretched group makes the box's size depend on the
// angle, and a place at fractions of a pixel tests the rounding. From end to end the needle would
// sweep left and over the top, yet its two resting boxes lie only below and to the right, so a
// request for the swept area would be too large.
INSTANTIATE_TEST_SUITE_P(Turns, SvgNeedleKnob,
                         ::testing::Values(NeedleCase{"aQuarterTurn", "translate(60,60)", 0.0, 1.0 / 3.0},
                                           NeedleCase{"aSmallTurnBack", "translate(60,60)", 0.8, 0.75},
                                           NeedleCase{"stretchedAcross", "translate(60,60) scale(1.5,0.75)", 0.1, 0.6},
                                           NeedleCase{"endToEnd", "translate(57.5,61.25)", 0.0, 1.0}),
                         [](const ::testing::TestParamInfo<NeedleCase>& info) { return std::string(info.param.name); });

TEST(SvgKnobHit, theCircleIsCentredWithARadiusOfAThirdOfTheHeightAndABit)
{
    auto component = Panel::create();
    // Much wider than high, so a radius taken from the width would show.
    component->setBounds(Rectangle(0, 0, 100, 40));
    const auto strategy = ui::getKnobHitStrategy();
    struct Case {
        Point2D p;
        bool inside;
    };
    // The centre is (50, 20). Points 13.9 away are inside and points 14.1 away are outside, both
    // downwards and sideways, which pins the radius for a height of 40 between the two. The last
    // point lies within the bounds but 45 from the centre, so the bounds alone do not decide.
    for (const Case& c : std::vector<Case>{{Point2D(50, 20), true},
                                           {Point2D(50, 33.9), true},
                                           {Point2D(63.9, 20), true},
                                           {Point2D(50, 34.1), false},
                                           {Point2D(64.1, 20), false},
                                           {Point2D(95, 20), false}})
        EXPECT_EQ(strategy->contains(*component, c.p), c.inside) << c.p.x << "," << c.p.y;
}

}  // namespace
}  // namespace widgets_test

namespace widgets_test {
namespace {

// Compares raw bytes, row padding included, so a single differing byte counts as a change.
bool settledSame(const CairoImageSurface::Ptr& a, const CairoImageSurface::Ptr& b)
{
    cairo_surface_t* x = a->getCairoSurface();
    cairo_surface_t* y = b->getCairoSurface();
    const int h = cairo_image_surface_get_height(x);
    return h == cairo_image_surface_get_height(y)
           && std::memcmp(cairo_image_surface_get_data(x), cairo_image_surface_get_data(y),
                          std::size_t(cairo_image_surface_get_stride(x)) * h) == 0;
}

class OnScreen : public WindowFixture {
protected:
    // Captures the window after each pumping and returns once two captures in a row are equal, so
    // it takes at least two rounds. A failed capture is kept as null and starts the comparison
    // over. After three seconds it records a failure that does not stop the test and returns the
    // last capture, which may be null.
    CairoImageSurface::Ptr settled(const ToolkitWindow::Ptr& window)
    {
        CairoImageSurface::Ptr last;
        // The steady clock does not jump when the system time is set, so the limit holds.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            pumpFor(60);
            auto now = gallery::captureWindow(display, gallery::nativeWindowId(window));
            if (now && last && settledSame(now, last))
                return now;
            last = now;
        }
        ADD_FAILURE() << "the window's pixels never settled";
        return last;
    }
};

TEST_F(OnScreen, pageSvgIdlePressedAndKnobAtAHalfMatchTheirGoldenImages)
{
    auto page = gallery::buildSvgPage(Point2D(60, 60), CORVANE_GALLERY_CONTROLS_SVG,
                                      [this](const std::string& line) { lines.push_back(line); });
    page.window->open();
    windows.push_back(page.window);
    ASSERT_TRUE(pumpUntil([&] { return page.window->isOpen(); }));
    ASSERT_TRUE(page.button && page.knob);
    EXPECT_TRUE(drawing_test::matchesGolden(settled(page.window), "svg_idle"));
    // The look is set through the model without a mouse, rollover first and pressed second, and
    // undone in reverse below, so the knob's image is taken with the button idle again.
    page.button->getModel<DefaultButtonModell>()->setRollover(true);
    page.button->getModel<DefaultButtonModell>()->setPressed(true);
    EXPECT_TRUE(drawing_test::matchesGolden(settled(page.window), "svg_button_pressed"));
    page.button->getModel<DefaultButtonModell>()->setPressed(false);
    page.button->getModel<DefaultButtonModell>()->setRollover(false);
    page.knob->getModel<DefaultBoundedRangeModel>()->setValue(0.5);
    EXPECT_TRUE(drawing_test::matchesGolden(settled(page.window), "svg_knob_50"));
    // The page reports changes through the callback given above; the whole line has to match, not
    // just a part of it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "value Gain 0.5"), lines.end());
}

TEST_F(OnScreen, contextMenuWithItsSubmenuOpenMatchesItsGoldenImages)
{
    // Clears a path that an earlier test may have left selected, for instance one that stopped at
    // a failed assertion before its own clearing at the end.
    MenuSelectionManager::defaultManager().clearSelectedPath();
    auto page = gallery::buildMenusPage(Point2D(40, 40), [this](const std::string& line) { lines.push_back(line); });
    page.window->open();
    windows.push_back(page.window);
    ASSERT_TRUE(pumpUntil([&] { return page.window->isOpen(); }));
    gallery::openContextMenu(page.popup, page.area, page.area->convertPointToScreen(Point2D(60, 50)));
    ASSERT_TRUE(pumpUntil([&] { return page.popup->isPopupVisible(); }));
    // Set before the pointer moves onto the entry, so the submenu opens without a delay to wait
    // out.
    page.more->setDelay(0);
    // The popup has a window of its own, so its events need that window's mouse and coordinates,
    // not the page's.
    auto* popupMouse = mouseOf(page.popup->getWindow());
    const Point2D onMore = inWindow(page.popup->getWindow(), page.more, centreOf(page.more));
    popupMouse->createMoveEvent(onMore.x, onMore.y);
    const auto sub = page.more->getPopupMenu();
    ASSERT_TRUE(pumpUntil([&] { return sub->isPopupVisible(); }));
    windows.push_back(sub->getWindow());
    windows.push_back(page.popup->getWindow());
    // The pointer still rests on the entry, so this image shows it in rollover with its submenu
    // open.
    EXPECT_TRUE(drawing_test::matchesGolden(settled(page.popup->getWindow()), "menu_context_more_rollover"));
    EXPECT_TRUE(drawing_test::matchesGolden(settled(sub->getWindow()), "menu_submenu"));
    // Only after both images are taken, since they need the menu path still selected; the next
    // test then starts without one.
    MenuSelectionManager::defaultManager().clearSelectedPath();
}

}  // namespace
}  // namespace widgets_test
