// What the circuit delegates compute without a window: the connection rules, the hit regions of
// nodes and knob nodes, the connection hit test and margin, the node palette and the corona fade on
// the stepped clock.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../circuit/ComponentSupport.h"
#include "DelegateSupport.h"
#include "gui/components/circuit/KelConcreteConnection.h"
#include "gui/components/circuit/KelConcreteIO.h"
#include "gui/components/circuit/KelConcreteParameter.h"
#include "gui/components/circuit/KelConcreteProcessor.h"
#include "gui/components/circuit/ui/KelConnectionUI.h"
#include "gui/components/circuit/ui/KelNodeUI.h"
#include "gui/components/circuit/ui/KelParameterUI.h"
#include "gui/components/circuit/ui/NodePalette.h"
#include "gui/components/circuit/view/KelTooltipManager.h"
#include "toolkit/WindowToolkitSupport.h"
#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/svg/style/Style.h"

namespace kc = kel::gui::components;
namespace kui = kel::gui::components::ui;
namespace mouse = vardun::tavik::components::events;
using vardun::tavik::ColorRGBA;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

namespace {

using Input = kc::KelConcreteIO<kc::ioTypes::Input>;
using Output = kc::KelConcreteIO<kc::ioTypes::Output>;
using Entry = kc::KelConcreteIO<kc::ioTypes::Entry>;
using Exit = kc::KelConcreteIO<kc::ioTypes::Exit>;
using Knob = kc::KelConcreteParameter<kc::contollerTypes::StdKnob>;
using Volume = kc::KelConcreteProcessor<kc::processorTypes::Volume>;

// The delegate is built directly, not by a static create() as the other delegates here are, so the
// helper hands it its own shared pointer before anyone uses it. Callers install the result with
// setCustomUI and keep the typed pointer, because the checks call getHitRegion, getCoronaAlpha and
// getDragMode on the delegate itself.
std::shared_ptr<kui::KelNodeUI> plainNodeUI()
{
    auto ui = std::make_shared<kui::KelNodeUI>();
    ui->setSelf(ui);
    return ui;
}

// `point` is in the source component's own coordinates, not its parent's. By default the event is
// a press of button 1; the enter and exit events in these tests pass 0 buttons.
mouse::MouseEvent eventAt(const std::shared_ptr<vardun::tavik::components::AComponent>& source, Point2D point,
                          int type = mouse::TAVIK_MOUSE_PRESSED, int buttons = 1)
{
    // The constructor takes the buttons before the type, the reverse of this helper's parameters.
    // Both are ints here, so the compiler need not notice if they are swapped.
    return mouse::MouseEvent(source, point, buttons, type);
}

TEST(ConnectionRules, producersMeetConsumersEitherWayAndParametersMeetParameters)
{
    // The order must match `names` and the rows and columns of `expected`, since all three are
    // read by the same index.
    const std::vector<std::shared_ptr<kc::KelNode>> nodes = {Input::create(), Output::create(), Entry::create(),
                                                             Exit::create(), Knob::create()};
    const char* names[] = {"Input", "Output", "Entry", "Exit", "Parameter"};
    // Rows are the source, columns the target. Output and Entry produce, Input and Exit consume,
    // so Output -> Exit is true at [1][3] and its mirror at [3][1] is true as well. The diagonal
    // passes one object as both ends: the Parameter entry is still true, so the rule goes by the
    // kind of the ends and not by whether they are distinct.
    const bool expected[5][5] = {
        // Input  Output Entry  Exit   Parameter
        {false, true, true, false, false},   // Input
        {true, false, false, true, false},   // Output
        {true, false, false, true, false},   // Entry
        {false, true, true, false, false},   // Exit
        {false, false, false, false, true},  // Parameter
    };
    for (int s = 0; s < 5; ++s)
        for (int t = 0; t < 5; ++t)
            EXPECT_EQ(kui::canConnect(nodes[s], nodes[t]), expected[s][t]) << names[s] << " -> " << names[t];
    // A processor is not an end that canConnect accepts, although it is a node of the circuit. A
    // null target is answered with false and needs no check by the caller.
    EXPECT_FALSE(kui::canConnect(Volume::create(), Input::create()));
    EXPECT_FALSE(kui::canConnect(Output::create(), nullptr));
}

TEST(NodeDelegate, sizesTheBoxAroundTheCoronaAndSplitsItIntoBodyAndRing)
{
    corvane::test::freshLookAndFeel();
    auto node = Entry::create();
    auto ui = plainNodeUI();
    node->setCustomUI(ui);
    // The side is twice the corona's radius of 35 plus 5, so the corona keeps 2.5 clear of the box
    // on each side and the centre lies at 37.5.
    EXPECT_EQ(node->getSize().width, 75);
    EXPECT_EQ(node->getSize().height, 75);
    EXPECT_EQ(node->getRadius(), 25) << "the node asks its delegate";
    const Point2D centre(37.5, 37.5);
    struct Case {
        double distance;
        int region;
    };
    // Both borders belong to the inner region: 2 reaches up to and including 25, 1 up to and
    // including 35, and 0 starts just beyond. The directions run along the axes so that the
    // distance is a plain coordinate difference: 37.5 + 25 = 62.5 is exact in floating point, and
    // a border case cannot tip over through rounding.
    for (const Case& c : {Case{0, 2}, Case{25, 2}, Case{25.5, 1}, Case{35, 1}, Case{35.01, 0}}) {
        for (const Point2D direction : {Point2D(1, 0), Point2D(0, 1), Point2D(-1, 0), Point2D(0, -1)}) {
            const Point2D at(centre.x + c.distance * direction.x, centre.y + c.distance * direction.y);
            EXPECT_EQ(ui->getHitRegion(eventAt(node, at)), c.region) << "distance " << c.distance;
        }
    }
    // The node answers for its corona whether the pointer entered it or not: a press straight on
    // the ring finds the node.
    const Point2D ring(centre.x + 30, centre.y);
    // At x = 73.5 this point is outside the corona (36 > 35) but still inside the box of 75, so a
    // contains() that tested only the bounds would fail here.
    const Point2D beyond(centre.x + 36, centre.y);
    EXPECT_TRUE(ui->contains(*node, ring));
    EXPECT_FALSE(ui->contains(*node, beyond));
    node->fireMouseEvent(eventAt(node, ring, mouse::TAVIK_MOUSE_ENTERED, 0));
    EXPECT_TRUE(ui->contains(*node, ring));
    node->fireMouseEvent(eventAt(node, ring, mouse::TAVIK_MOUSE_EXITED, 0));
    EXPECT_TRUE(ui->contains(*node, ring));
    EXPECT_FALSE(ui->contains(*node, beyond));
}

TEST(NodeDelegate, onlyTheLeftButtonStartsAGestureAndANodeOutsideAViewStartsNone)
{
    corvane::test::freshLookAndFeel();
    auto node = Entry::create();
    auto ui = plainNodeUI();
    node->setCustomUI(ui);
    node->fireMouseEvent(eventAt(node, Point2D(37.5, 37.5), mouse::TAVIK_MOUSE_PRESSED, 1));
    // The press was made with button 1 at the very centre of the node, in region 2, so neither the
    // button nor the place accounts for the missing gesture. The node was never added to a view.
    EXPECT_EQ(ui->getDragMode(), kui::KelNodeUI::kNoDrag) << "no circuit view around the node";
}

TEST(KnobNodeDelegate, takesItsRadiusFromTheStoreAndSplitsTheCoronaAtTheCoronaRadius)
{
    corvane::test::freshLookAndFeel();
    auto knob = Knob::create();
    auto ui = kui::KelParameterUI<kc::contollerTypes::StdKnob>::create();
    knob->setCustomUI(ui);
    const double radius = 10;
    const double corona = 25;
    EXPECT_EQ(knob->getRadius(), radius);
    EXPECT_EQ(ui->getCoronaRadius(*knob), corona);
    const double side = 2 * corona + 5;
    // An assertion that stops the test, because the case points below are worked out from this
    // side: 2 * 25 + 5 = 55, with the centre at 27.5.
    ASSERT_EQ(knob->getWidth(), side);
    const double cy = side / 2;
    struct Case {
        Point2D at;
        int region;
    };
    // Inside the corona the split is a vertical line at x = 25, not a circle as on a plain node.
    // The first, second and fourth points all lie within the knob's radius of 10 around x = 27.5,
    // yet they differ in region by their side of that line. The third lies 20 from the centre, on
    // the left. The corner is about 37.5 away, past the corona's 25, and belongs to neither half.
    const Case cases[] = {
        {Point2D(corona, cy), 2},         // exactly at x = R: the connection handle
        {Point2D(corona + 1, cy), 1},     // just right of it: the move handle
        {Point2D(side / 2 - 20, cy), 2},  // the left half of the ring
        {Point2D(side / 2, cy), 1},       // the centre lies 2.5 right of the border
        {Point2D(1, 1), 0},               // a corner of the box, outside the corona
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui->getHitRegion(eventAt(knob, c.at)), c.region) << c.at.x << ", " << c.at.y;
}

/// Two bare ends (no delegate: radius 0) whose centres are `a` and `b`, joined by an IO connection
/// with its delegate (stroke width 4 from the look and feel).
struct Link {
    // The boxes are 10 by 10 around the given points, so moving an end to a new centre means
    // setting its location 5 less in x and y. Build a Link only after freshLookAndFeel(), since
    // its stroke widths come from there.
    Link(Point2D a, Point2D b)
    {
        source->setBounds(Rectangle(a.x - 5, a.y - 5, 10, 10));
        target->setBounds(Rectangle(b.x - 5, b.y - 5, 10, 10));
        connection->setSource(source);
        connection->setTarget(target);
        connection->setCustomUI(ui);
    }
    // contains() expects a point relative to the connection, while the tests think in the parent's
    // coordinates. With bounds starting at (96, 96), the parent point (200, 200) is asked as (104,
    // 104).
    bool hits(Point2D parentPoint) const { return ui->contains(*connection, parentPoint - connection->getLocation()); }

    std::shared_ptr<Output> source = Output::create();
    std::shared_ptr<Input> target = Input::create();
    std::shared_ptr<kc::KelConcreteConnection<kc::connectionTypes::IO>> connection =
        kc::KelConcreteConnection<kc::connectionTypes::IO>::create();
    std::shared_ptr<kui::KelConnectionUI<kc::connectionTypes::IO>> ui =
        kui::KelConnectionUI<kc::connectionTypes::IO>::create();
};

TEST(ConnectionDelegate, widensTheBoundsByTheStrokeAndHitsNearTheLineStrictlyInside)
{
    corvane::test::freshLookAndFeel();
    Link diagonal(Point2D(100, 100), Point2D(300, 300));
    // The line spans 100 to 300 both ways; the stroke width of 4 is added in full on each side,
    // not halved: 100 - 4 = 96 and 200 + 2 * 4 = 208.
    EXPECT_EQ(diagonal.connection->getBounds(), Rectangle(96, 96, 208, 208));
    const double s = std::sqrt(0.5);  // the unit normal of the diagonal is (s, -s)
    struct Case {
        const char* what;
        Point2D at;
        bool hit;
    };
    // A hit needs two things: the point strictly inside the bounds, and a distance to the line
    // strictly below 10. The distance is taken to the endless line, not to the piece between the
    // ends: (98, 98) lies before the start at (100, 100) but has distance 0 and hits. (96, 96) and
    // (95, 95) are on that same line and fail through the bounds alone.
    const Case cases[] = {
        {"on the line", Point2D(200, 200), true},
        {"9.99 off", Point2D(200 + 9.99 * s, 200 - 9.99 * s), true},
        {"exactly the hit distance off", Point2D(200 + 10 * s, 200 - 10 * s), false},
        {"on the border of the bounds", Point2D(96, 96), false},
        {"on the extension, inside the bounds", Point2D(98, 98), true},
        {"outside the bounds", Point2D(95, 95), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(diagonal.hits(c.at), c.hit) << c.what;

    // Ends on one spot still get a box, 50 - 4 = 46 and 8 wide, and (50, 50) is inside it. Without
    // a length there is no direction to measure from, so nothing hits. Ends 0.00005 apart are
    // treated the same way, although the point lies on the line between them.
    Link coincident(Point2D(50, 50), Point2D(50, 50));
    EXPECT_EQ(coincident.connection->getBounds(), Rectangle(46, 46, 8, 8));
    EXPECT_FALSE(coincident.hits(Point2D(50, 50)));
    Link nearlyCoincident(Point2D(50, 50), Point2D(50.00005, 50));
    EXPECT_FALSE(nearlyCoincident.hits(Point2D(50, 50)));
}

TEST(ConnectionDelegate, hoverSwitchesTheStyleAndAMoveWhileHoveredTakesTheHoverWidth)
{
    corvane::test::freshLookAndFeel();
    Link io(Point2D(0, 0), Point2D(100, 0));
    EXPECT_EQ(io.ui->getCurrentStyle().getStrokeWidth(), 4);
    io.connection->fireMouseEvent(eventAt(io.connection, Point2D(50, 4), mouse::TAVIK_MOUSE_ENTERED, 0));
    EXPECT_TRUE(io.ui->isHovered());
    EXPECT_EQ(io.ui->getCurrentStyle().getStrokeWidth(), 8);
    // A move of an end while hovered takes the hover width as margin.
    io.target->setLocation(Point2D(195, -5));
    // Location (195, -5) puts the target's centre at (200, 0). The hover width of 8 goes on each
    // side: x from -8, width 200 + 16 = 216, height 16. With the normal width of 4 the box would
    // be too small for the wider line.
    EXPECT_EQ(io.connection->getBounds(), Rectangle(-8, -8, 216, 16));
    io.connection->fireMouseEvent(eventAt(io.connection, Point2D(50, 4), mouse::TAVIK_MOUSE_EXITED, 0));
    EXPECT_FALSE(io.ui->isHovered());
}

// A picture that caches the circuit redraws a link only where the delegate says its line may reach:
// every pixel the link really draws must lie in its cover and be answered "may ink", or a move
// leaves a stale piece of it behind.
TEST(ConnectionDelegate, itsInkCoverAndMayInkHoldEveryPixelItDraws)
{
    corvane::test::freshLookAndFeel();
    struct Case {
        const char* what;
        Point2D a, b;
        bool hovered;
    };
    // Each end keeps at least 10 from the edges of the 400 by 400 image, more than the widest
    // margin of 8, so no ink is lost off the image and left unchecked.
    const Case cases[] = {
        {"shallow, long", Point2D(10.3, 200.7), Point2D(390.6, 231.2), false},
        {"steep", Point2D(200.5, 10), Point2D(183.25, 390), false},
        {"diagonal, hovered (wider)", Point2D(390, 12), Point2D(15, 377.5), true},
        {"level", Point2D(20, 100), Point2D(380, 100), false},
        {"short", Point2D(150, 150), Point2D(161, 157), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Link link(c.a, c.b);
        // Hovering comes before the drawing and the questions about cover, so that all of them
        // work with the same, wider stroke.
        if (c.hovered)
            link.connection->fireMouseEvent(eventAt(link.connection, Point2D(1, 1), mouse::TAVIK_MOUSE_ENTERED, 0));
        auto surface = vardun::tavik::createCairoImageSurface(400, 400);
        auto context = std::make_shared<vardun::tavik::CairoDrawContext>(surface);
        const Rectangle bounds = link.connection->getBounds();
        // The delegate draws relative to the connection's origin. Shifting the context by that
        // origin makes image pixels equal to parent coordinates, which is what the cover and
        // mayInk() use, so the loop below compares them without converting. The clip comes after
        // the shift and is therefore given relative to the connection.
        context->translate(bounds.getOrigin());
        context->clip(Rectangle(0, 0, bounds.getWidth(), bounds.getHeight()));
        link.ui->draw(context, *link.connection);
        cairo_surface_t* image = surface->getCairoSurface();
        // Cairo requires a flush before the pixel memory is read directly, or drawing still
        // pending may be absent from it. Rows are stepped by the stride, which may be longer than
        // the width times 4.
        cairo_surface_flush(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);

        std::vector<Rectangle> cover;
        link.ui->getInkCover(*link.connection, cover);
        double coverArea = 0;
        for (const auto& r : cover)
            coverArea += r.getWidth() * r.getHeight();
        int inked = 0, outsideCover = 0, refused = 0;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 400; ++x) {
                // Byte 3 of a pixel is its alpha on a little-endian machine. Any value above 0
                // counts, so the faintest antialiased edge must be covered too.
                if (data[y * stride + 4 * x + 3] == 0)
                    continue;
                ++inked;
                const Rectangle pixel(x, y, 1, 1);
                // An empty cover means that the delegate names no limit, so every pixel passes.
                // Otherwise a real overlap is enough and touching edges are not: a rectangle from
                // 10 to 12.5 covers the pixels 10, 11 and 12, but not 9 or 13.
                const bool covered = cover.empty() || std::any_of(cover.begin(), cover.end(), [&](const Rectangle& r) {
                    return r.getX() < x + 1 && x < r.getFarCorner().x && r.getY() < y + 1 && y < r.getFarCorner().y;
                });
                outsideCover += !covered;
                // Only a refusal where ink exists is counted. mayInk() may say yes to a blank
                // pixel, which costs a needless redraw but leaves nothing stale.
                refused += !link.ui->mayInk(*link.connection, pixel);
            }
        EXPECT_GT(inked, 10) << "the link drew its line";
        EXPECT_EQ(outsideCover, 0) << "pixels drawn outside the cover";
        EXPECT_EQ(refused, 0) << "pixels drawn where the delegate says it draws nothing";
        // A nearly level or upright link fills much of its narrow box, so a small cover is asked
        // for only when both extents pass 100. Of these cases that is the hovered diagonal, 375 by
        // 365.5.
        if (std::abs(c.b.x - c.a.x) > 100 && std::abs(c.b.y - c.a.y) > 100)
            EXPECT_LT(coverArea, 0.5 * bounds.getWidth() * bounds.getHeight()) << "a slanted link covers less than its box";
    }
    // Far from the line inside its box, and beyond its end: nothing.
    Link diagonal(Point2D(100, 100), Point2D(300, 300));
    // The first box is inside the bounds but about 85 from the line at its nearest corner. The
    // second lies on the line's extension past the end, which mayInk() refuses. The last is one
    // pixel high and crosses the line near x = 195 while its corners are all far away, so testing
    // corners alone would miss it.
    EXPECT_FALSE(diagonal.ui->mayInk(*diagonal.connection, Rectangle(250, 110, 20, 20)));
    EXPECT_FALSE(diagonal.ui->mayInk(*diagonal.connection, Rectangle(310, 310, 20, 20)));
    EXPECT_TRUE(diagonal.ui->mayInk(*diagonal.connection, Rectangle(0, 195, 400, 1)));
}

/// Every kind's delegate on a connection of its kind: entering switches to the kind's hover style
/// (each kind has one filed), leaving back; "remove" is always the first entry after the title.
template <class Tag>
void expectHoverAndRemove(double width, double hoverWidth)
{
    // The connection gets no ends: the styles and the menu must work without them. The trace names
    // the kind, since the failing line is the same for all of them.
    SCOPED_TRACE(typeid(Tag).name());
    auto connection = kc::KelConcreteConnection<Tag>::create();
    auto ui = kui::KelConnectionUI<Tag>::create();
    connection->setCustomUI(ui);
    EXPECT_EQ(ui->getCurrentStyle().getStrokeWidth(), width);
    connection->fireMouseEvent(eventAt(connection, Point2D(1, 1), mouse::TAVIK_MOUSE_ENTERED, 0));
    EXPECT_TRUE(ui->isHovered());
    EXPECT_EQ(ui->getCurrentStyle().getStrokeWidth(), hoverWidth);
    connection->fireMouseEvent(eventAt(connection, Point2D(1, 1), mouse::TAVIK_MOUSE_EXITED, 0));
    EXPECT_FALSE(ui->isHovered());
    const auto menu = connection->getComponentPopupMenu();
    // A failed ASSERT leaves only this helper, so the caller still goes on to the remaining kinds.
    // The count is checked before entry 1 is read.
    ASSERT_NE(menu, nullptr);
    ASSERT_GT(menu->getComponentCount(), 1);
    auto remove = std::dynamic_pointer_cast<vardun::tavik::components::MenuItem>(menu->getComponents()[1].get());
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->getText(), "remove");
}

TEST(ConnectionDelegate, everyKindHasAHoverLookAndARemoveEntry)
{
    corvane::test::freshLookAndFeel();
    using namespace kc::connectionTypes;
    expectHoverAndRemove<IO>(4, 8);
    expectHoverAndRemove<ProcessorInput>(8, 12);
    expectHoverAndRemove<ProcessorOutput>(8, 12);
    expectHoverAndRemove<ProcessorParameter>(2, 4);
    expectHoverAndRemove<Parameter>(4, 8);
    expectHoverAndRemove<ParameterOP>(4, 8);
}

TEST(NodePalette, handsOutFifteenKeywordColoursInTurnAtFortyPercent)
{
    // The palette keeps its place between calls, so the cycle may start anywhere. Red turns up at
    // index 14 at the latest, and the last comparison reads 14 + 14 + 15 = 43, the last of the 44
    // calls.
    std::vector<ColorRGBA> calls;
    // Up to 14 calls to reach red, then two full turns.
    for (int i = 0; i < 14 + 30; ++i)
        calls.push_back(kui::nextNodeColor(nullptr));
    // DeepPink stands in the cycle twice, at places 3 and 14, so it could not mark the start; red
    // occurs once.
    const std::vector<std::string> keywords = {"red", "CornflowerBlue", "DeepPink", "Gold", "HotPink",
                                               "Khaki", "Orchid", "SpringGreen", "MediumVioletRed",
                                               "LightSteelBlue", "SlateBlue", "YellowGreen", "Fuchsia",
                                               "DeepPink", "MintCream"};
    // Earlier tests may have taken colours: find where this run's cycle starts.
    int start = -1;
    for (int i = 0; i < 15 && start < 0; ++i) {
        ColorRGBA red = ColorRGBA::getColorByName("red");
        red[3] = 0.4;
        if (calls[i] == red && calls[i + 1].getRed() != 1.0)
            start = i;
    }
    ASSERT_GE(start, 0) << "no red followed by the next colour";
    for (int k = 0; k < 15; ++k) {
        ColorRGBA expected = ColorRGBA::getColorByName(keywords[k]);
        expected[3] = 0.4;
        EXPECT_EQ(calls[start + k], expected) << "call " << k + 1 << " " << keywords[k];
        EXPECT_EQ(calls[start + k + 15], expected) << "call " << k + 16;
    }
}

class CoronaFade : public toolkit_test::TimerFixture {};

TEST_F(CoronaFade, reachesHalfOpacityIn150msAndAnEarlyExitFadesOutFromWhereItStood)
{
    corvane::test::freshLookAndFeel();
    auto node = Entry::create();
    auto ui = plainNodeUI();
    node->setCustomUI(ui);
    const Point2D inside(37.5, 37.5);
    // Each event is followed by a pump before the clock is stepped, so the event's effects are
    // handled at the time it was sent.
    node->fireMouseEvent(eventAt(node, inside, mouse::TAVIK_MOUSE_ENTERED, 0));
    toolkit.pump();
    for (int t = 15; t <= 150; t += 15)
        step(15);
    // One step past the 150 ms: the opacity must stay at 0.5 and not run on.
    step(15);
    EXPECT_DOUBLE_EQ(ui->getCoronaAlpha(), 0.5);
    node->fireMouseEvent(eventAt(node, inside, mouse::TAVIK_MOUSE_EXITED, 0));
    toolkit.pump();
    for (int i = 0; i < 12; ++i)
        step(15);
    EXPECT_DOUBLE_EQ(ui->getCoronaAlpha(), 0.0);

    // In and out within 50 ms: the fade-in stops at its third step, the fade-out starts there.
    node->fireMouseEvent(eventAt(node, inside, mouse::TAVIK_MOUSE_ENTERED, 0));
    toolkit.pump();
    step(15);
    step(15);
    step(15);
    EXPECT_NEAR(ui->getCoronaAlpha(), 0.15, 1e-12);
    // This brings the clock to 50 ms, between two steps. The fade-out must start from the 0.15
    // last reached, not from the 0.1667 that 50 of 150 ms would give.
    step(5);
    node->fireMouseEvent(eventAt(node, inside, mouse::TAVIK_MOUSE_EXITED, 0));
    toolkit.pump();
    step(15);
    // The fade-out spends its full 150 ms on whatever opacity it starts with: after 15 ms a tenth
    // is gone, 0.15 * 0.9 = 0.135. At the fade-in's fixed pace of 0.05 a step it would already be
    // at 0.10.
    EXPECT_NEAR(ui->getCoronaAlpha(), 0.135, 1e-12);
    for (int i = 0; i < 12; ++i)
        step(15);
    EXPECT_DOUBLE_EQ(ui->getCoronaAlpha(), 0.0);
}

}  // namespace

namespace {

TEST(ConnectionDelegate, aHoverStyleWithoutStrokeWidthWidensNothing)
{
    corvane::test::freshLookAndFeel();
    // A style sheet may give the hover look without a width.
    vardun::tavik::components::ui::UIManager::instance().putProperty(
        "IOCn.hoverStyle", vardun::com::ArbitraryType::create(vardun::tavik::svg::Style::fromString("stroke: red")));
    // Built after the style is filed, so that the delegate can find the replaced hover look.
    Link io(Point2D(0, 0), Point2D(100, 0));
    io.connection->fireMouseEvent(eventAt(io.connection, Point2D(50, 4), mouse::TAVIK_MOUSE_ENTERED, 0));
    ASSERT_TRUE(io.ui->isHovered());
    io.target->setLocation(Point2D(195, -5));
    // The margin becomes 0 and does not fall back on the normal width of 4, so a level link ends
    // up with a box of height 0.
    EXPECT_EQ(io.connection->getBounds(), Rectangle(0, 0, 200, 0));
}

class CircuitTooltips : public toolkit_test::TimerFixture {};

TEST_F(CircuitTooltips, insideAViewTheTipIsAHintAndOutsideTheDefaultStepsRunBothWays)
{
    corvane::test::freshLookAndFeel();
    auto& manager = kc::KelTooltipManager::getInstance();
    auto view = corvane::test::makeCircuitView();
    auto node = Volume::create();
    view->addAtZOrder(node, 4.0f);
    // The events go straight to the manager, so the result does not depend on how components pass
    // their events on.
    manager.mouseEntered(eventAt(node, Point2D(1, 1), mouse::TAVIK_MOUSE_ENTERED, 0));
    EXPECT_EQ(view->getStatusMessage(), "changes volume");
    EXPECT_FALSE(manager.isTimerRunning()) << "no tooltip window is on its way";
    manager.mouseExited(eventAt(node, Point2D(1, 1), mouse::TAVIK_MOUSE_EXITED, 0));
    EXPECT_EQ(view->getStatusMessage(), "") << "the hint outlived the pointer on the node";
    // A message of another kind is no hint of the node's: leaving leaves it.
    manager.mouseEntered(eventAt(node, Point2D(1, 1), mouse::TAVIK_MOUSE_ENTERED, 0));
    // The text is deliberately the same as the hint's: a manager that recognised its hint by
    // comparing texts would wrongly clear this message on exit.
    view->showMessage("changes volume");
    manager.mouseExited(eventAt(node, Point2D(1, 1), mouse::TAVIK_MOUSE_EXITED, 0));
    EXPECT_EQ(view->getStatusMessage(), "changes volume");

    auto label = vardun::tavik::components::Label::create("outside");
    label->setTooltipText("tip");
    // The label has no circuit view around it, so the manager takes the other path: entering
    // starts the timer and leaving stops it, and no timer is left running in the shared manager.
    manager.mouseEntered(eventAt(label, Point2D(1, 1), mouse::TAVIK_MOUSE_ENTERED, 0));
    EXPECT_TRUE(manager.isTimerRunning()) << "the default entry step";
    manager.mouseExited(eventAt(label, Point2D(1, 1), mouse::TAVIK_MOUSE_EXITED, 0));
    EXPECT_FALSE(manager.isTimerRunning()) << "the default exit step";
    label->setTooltipText("");
}

}  // namespace
