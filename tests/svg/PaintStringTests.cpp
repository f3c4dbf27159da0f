// Paint strings: the grammar, the gradients made from them and the fitting of a gradient's extent
// to a box.

#include <gtest/gtest.h>

#include "drawing/DrawingSupport.h"

#include "vardun/tavik/drawing/ILinearPattern.h"
#include "vardun/tavik/drawing/IRadialPattern.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/text/PaintString.h"

#include <cmath>
#include <limits>

using namespace vardun::tavik;

namespace {

// Follows a paint string from its text to a pattern that can be drawn. parsePaintString returns a
// kind (0 refused, 1 linear, 2 radial) and fills parallel lists of colours and offsets as well as
// the geometry numbers; createPatternFromString turns such a text into a pattern or null.
// fitPatternToBounds then sets the pattern's matrix so that a box to be painted maps onto the
// extent that getPatternExtent reports. The table cases check only the kind and the list lengths,
// and the tests after them check the values.
struct GrammarCase {
    const char* text;
    int kind;
    std::size_t stops;
    std::size_t numbers;
};

}  // namespace

TEST(PaintStringGrammar, accepts_exactly_the_texts_of_the_grammar)
{
    // The counts are the stops inside the brackets and the numbers before them: the first text has
    // three colour and offset pairs and the numbers 0 and 1, hence 1, 3, 2.
    const GrammarCase cases[] = {
        {"lin(0,1,[97d8ffff:0, ffffffff:0.5, 97d8ffff:1])", 1, 3, 2},
        {"  lin ( 0 , 1 , [ 97d8ffff : 0 ] ) \n", 1, 1, 2},
        {"lin(0,1[97d8ffff:0])", 0, 0, 0},            // the last number needs its comma
        {"lin(0,1,[])", 1, 0, 2},
        {"lin(0,1,[97d8ffff:0 ffffffff:1])", 1, 2, 2}, // stop lists may follow one another
        {"lin(0,1,[97d8ffff:0,])", 0, 0, 0},
        {"lin(0,1,[97d8ffff:0]) x", 0, 0, 0},
        {"LIN(0,1,[97d8ffff:0])", 0, 0, 0},
        {"linear(0,1,[97d8ffff:0])", 0, 0, 0},
        {"lin(0,[])", 0, 0, 0},                        // fewer than two numbers
        {"lin(1,2,3,4,5,6,7,[])", 0, 0, 0},            // more than six
        {"rad(-.5,+2.,1e1,[80:NaN])", 2, 1, 3},
        {"lin(inf,-Infinity,[ffffffff:1E-2])", 1, 1, 2},
        {"lin(0,1,[1ffffffff:0])", 0, 0, 0},           // colour above 32 bits
        {"lin(0,1,[0000000000ff:0])", 1, 1, 2},        // leading zeros are not significant
        {"lin(0,1,[ff:])", 0, 0, 0},
        {"lin(0 1,[])", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const GrammarCase& c : cases) {
        std::vector<std::uint32_t> colours;
        std::vector<double> offsets, numbers;
        const int kind = parsePaintString(c.text, colours, offsets, numbers);
        EXPECT_EQ(kind, c.kind) << c.text;
        // The lists are compared only for accepted texts; what they hold after a refusal is not
        // fixed here, so callers should go by the kind first.
        if (kind != 0) {
            EXPECT_EQ(colours.size(), c.stops) << c.text;
            EXPECT_EQ(offsets.size(), c.stops) << c.text;
            EXPECT_EQ(numbers.size(), c.numbers) << c.text;
        }
    }
}

TEST(PaintStringGrammar, numbers_and_colours_are_read_in_order)
{
    std::vector<std::uint32_t> colours;
    std::vector<double> offsets, numbers;
    ASSERT_EQ(parsePaintString("rad(1.5,-2,3e2,4,5,6,[ffffff:0.25 80:1])", colours, offsets, numbers), 2);
    EXPECT_EQ(numbers, (std::vector<double>{1.5, -2, 300, 4, 5, 6}));
    // Colours come back as the plain hexadecimal value, with no padding or added alpha. Entry i of
    // the colours belongs to entry i of the offsets.
    EXPECT_EQ(colours, (std::vector<std::uint32_t>{0xffffff, 0x80}));
    EXPECT_EQ(offsets, (std::vector<double>{0.25, 1}));
}

TEST(PaintStringPattern, counts_that_do_not_fit_their_kind_give_no_pattern)
{
    // The grammar takes two to six numbers for either kind, but a pattern needs a count that fits
    // its kind: two or four work for lin in these tests, three or six for rad. The last text fails
    // in the grammar itself and gives the same null.
    EXPECT_EQ(createPatternFromString("lin(1,2,3,[ff:0])"), nullptr);
    EXPECT_EQ(createPatternFromString("rad(1,2,[ff:0])"), nullptr);
    EXPECT_EQ(createPatternFromString("rad(1,2,3,4,5,[ff:0])"), nullptr);
    EXPECT_EQ(createPatternFromString("lin(0,1,[97d8ffff:0,])"), nullptr);
}

TEST(PaintStringPattern, geometry_and_stops_come_from_the_text)
{
    const auto linear = std::dynamic_pointer_cast<ILinearPattern>(
        createPatternFromString("lin(0,1,[97d8ffff:0, ffffff:0.5, 80:1])"));
    ASSERT_TRUE(linear);
    // With two numbers only the end point is given, and the line starts at the origin.
    EXPECT_EQ(linear->getLinearPoints().first, Point2D(0, 0));
    EXPECT_EQ(linear->getLinearPoints().second, Point2D(0, 1));
    ASSERT_EQ(linear->getNumberOfColorStops(), 3);
    EXPECT_EQ(linear->getColorStop(0).color, ColorRGBA::fromRGBA(0x97d8ffff));
    // The value is read as red, green, blue, alpha from the top byte down: 0xffffff is 00 ff ff
    // ff, so red is 0 and the rest full. In the same way 80 is 00 00 00 80, black with alpha 128.
    EXPECT_EQ(linear->getColorStop(1).color, ColorRGBA(0, 1, 1, 1));  // six digits: cyan, not white
    EXPECT_EQ(linear->getColorStop(2).color, ColorRGBA(0, 0, 0, 128.0 / 255.0));
    EXPECT_DOUBLE_EQ(linear->getColorStop(1).offset, 0.5);

    // An empty stop list is no reason for refusal; the geometry alone makes a pattern.
    const auto four = std::dynamic_pointer_cast<ILinearPattern>(createPatternFromString("lin(1,2,3,4,[])"));
    ASSERT_TRUE(four);
    EXPECT_EQ(four->getLinearPoints().first, Point2D(1, 2));
    EXPECT_EQ(four->getLinearPoints().second, Point2D(3, 4));

    const auto radial = std::dynamic_pointer_cast<IRadialPattern>(createPatternFromString("rad(0.5,0.5,0.5,[ff:0])"));
    ASSERT_TRUE(radial);
    const IRadialPattern::Circles circles = radial->getRadialCircles();
    // Three numbers describe the second circle only. The first one is a point at the origin, not
    // at the centre of the second.
    EXPECT_EQ(circles.centre0, Point2D(0, 0));
    EXPECT_EQ(circles.radius0, 0.0);
    EXPECT_EQ(circles.centre1, Point2D(0.5, 0.5));
    EXPECT_EQ(circles.radius1, 0.5);
    const auto six = std::dynamic_pointer_cast<IRadialPattern>(createPatternFromString("rad(1,2,3,4,5,6,[])"));
    ASSERT_TRUE(six);
    EXPECT_EQ(six->getRadialCircles().centre0, Point2D(1, 2));
    EXPECT_EQ(six->getRadialCircles().radius1, 6.0);
}

TEST(PaintStringFitting, a_vertical_gradient_spans_an_80_by_20_button)
{
    const IPattern::Ptr pattern = createPatternFromString("lin(0,1,[97d8ffff:0, ffffffff:0.5, 97d8ffff:1])");
    ASSERT_TRUE(pattern);
    fitPatternToBounds(nullptr, pattern, Rectangle(0, 0, 80, 20));
    // The matrix leads from the box to the pattern: y 10 becomes 0.5, where the middle stop sits,
    // and y 20 becomes 1. The line has no width, yet x is scaled by 1 / 80 as if it were 1 wide,
    // which keeps the matrix invertible.
    const vardun::math::Matrix m = pattern->getMatrix();
    EXPECT_DOUBLE_EQ(m(0, 0), 1.0 / 80);
    EXPECT_DOUBLE_EQ(m(1, 1), 1.0 / 20);
    EXPECT_DOUBLE_EQ(m(0, 2), 0.0);
    EXPECT_DOUBLE_EQ(m(1, 2), 0.0);
    EXPECT_DOUBLE_EQ(m(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(m(1, 0), 0.0);
}

TEST(PaintStringFitting, the_extent_corners_meet_the_bounds_corners)
{
    const IPattern::Ptr pattern = createPatternFromString("lin(2,10,6,2,[ff:0])");
    ASSERT_TRUE(pattern);
    const Rectangle extent = getPatternExtent(pattern);
    // The line runs upwards from (2, 10) to (6, 2); the extent takes the smaller coordinates as
    // its corner, so width and height stay positive.
    EXPECT_EQ(extent, Rectangle(2, 2, 4, 8));
    const Rectangle bounds(100, 50, 40, 16);
    fitPatternToBounds(nullptr, pattern, bounds);
    const vardun::math::Matrix m = pattern->getMatrix();
    // Applies the matrix by hand. The factors are 4 / 40 = 0.1 and 8 / 16 = 0.5, the offsets 2 -
    // 100 * 0.1 = -8 and 2 - 50 * 0.5 = -23, so (140, 66) gives (6, 10).
    const auto map = [&](double x, double y) { return Point2D(m(0, 0) * x + m(0, 1) * y + m(0, 2), m(1, 0) * x + m(1, 1) * y + m(1, 2)); };
    EXPECT_EQ(map(100, 50), Point2D(2, 2));
    EXPECT_EQ(map(140, 66), Point2D(6, 10));
}

TEST(PaintStringFitting, bounds_without_area_leave_the_paint_unfitted_and_drawable)
{
    for (const Rectangle& bounds : {Rectangle(5, 5, 0, 20), Rectangle(5, 5, 20, 0), Rectangle(0, 0, 0, 0)}) {
        // Both stops are the same opaque red, so the pixel checked below is red wherever the
        // unfitted gradient line lies.
        const IPattern::Ptr pattern = createPatternFromString("lin(0,1,[ff0000ff:0, ff0000ff:1])");
        ASSERT_TRUE(pattern);
        const vardun::math::Matrix before = pattern->getMatrix();
        fitPatternToBounds(nullptr, pattern, bounds);
        const vardun::math::Matrix after = pattern->getMatrix();
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                EXPECT_EQ(after(r, c), before(r, c));
        const auto target = drawing_test::makeImage(10, 10);
        target.context->setFillPattern(pattern);
        target.context->rect(Rectangle(0, 0, 10, 10));
        ASSERT_NO_THROW(target.context->fill());
        EXPECT_EQ(drawing_test::pixelAt(target.surface, 5, 5).r, 255);
    }
}

TEST(PaintStringFitting, extents_of_radial_surface_and_solid_paints)
{
    const IPattern::Ptr radial = createPatternFromString("rad(0,0,2,10,10,4,[ff:0])");
    // Circle boxes (-1,-1 | 2,2) and (8,8 | 14,14): far corners (1,1) and (22,22).
    EXPECT_EQ(getPatternExtent(radial), Rectangle(-1, -1, 23, 23));
    const auto surface = getTavikFactory()->createImageSurface(30, 12);
    EXPECT_EQ(getPatternExtent(getTavikFactory()->createSurfacePattern(surface)), surface->getSize());
    // A solid paint has no geometry, which shows as an empty extent.
    EXPECT_EQ(getPatternExtent(getTavikFactory()->createSolidPattern(ColorRGBA(1, 0, 0))), Rectangle(0, 0, 0, 0));
}
