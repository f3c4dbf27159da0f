/*
 * These tests pin how style texts become numbers and how the basic geometry types compare, print
 * and store their values. The style tests pass text to a setter and read the result back from the
 * Style. The geometry tests lean on NONE, the not-set value, which is positive infinity and
 * therefore equals itself and lies beyond every finite edge. No state is shared, so the tests can
 * run in any order.
 */
#include <gtest/gtest.h>

#include "vardun/com/ArbitraryType.h"
#include "vardun/tavik/geometry/Coordinate.h"
#include "vardun/tavik/geometry/Rectangle.h"
#include "vardun/tavik/svg/style/StyleAttributeSetters.h"
#include "vardun/tavik/svg/values/ValueParsers.h"

#include <limits>
#include <sstream>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;

TEST(StyleAttributes, OpacityTexts)
{
    // A percentage is divided by 100 and not clamped, so "150%" gives 1.5. Text that is no number,
    // empty text and a negative value fall back to 1.0, while the broken exponent "1e" gives 0.0.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"0.5", 0.5}, {"50%", 0.5}, {" 0.25 ", 0.25}, {"150%", 1.5}, {"abc", 1.0},
                 {"", 1.0},    {"-0.5", 1.0}, {"1e", 0.0},      {"0", 0.0}};
    for (const auto& c : cases) {
        Style both;
        styleAttributes::setOpacity(both, c.text);
        EXPECT_EQ(both.getFillOpacity(), c.value) << c.text;
        EXPECT_EQ(both.getStrokeOpacity(), c.value) << c.text;
    }
    Style stroke;
    styleAttributes::setStrokeOpacity(stroke, "20%");
    EXPECT_EQ(stroke.getStrokeOpacity(), 0.2);
    // NONE shows that the setter for one side leaves the other side unset, unlike setOpacity,
    // which writes both.
    EXPECT_EQ(stroke.getFillOpacity(), NONE);
    Style fill;
    // Comparing addresses proves that the setter returns the very Style it was given, so calls can
    // be chained.
    EXPECT_EQ(&styleAttributes::setFillOpacity(fill, "0.3"), &fill);
    EXPECT_EQ(fill.getFillOpacity(), 0.3);
    EXPECT_EQ(fill.getStrokeOpacity(), NONE);
}

TEST(StyleAttributes, DashArrayKeepsTheOffsetOfTheDashBefore)
{
    Style style;
    styleAttributes::setStrokeDasharray(style, "5, 3");
    ASSERT_TRUE(style.getDash());
    EXPECT_EQ(style.getDash()->dashes, (std::vector<double>{5, 3}));
    EXPECT_EQ(style.getDash()->offset, 0);

    // The offset is written into the Dash the style holds, and the next dash text must replace the
    // lengths 5, 3 without resetting it to 0.
    style.getDash()->offset = 3;
    styleAttributes::setStrokeDasharray(style, "5px 3px 1");
    EXPECT_EQ(style.getDash()->dashes, (std::vector<double>{5, 3, 1}));
    EXPECT_EQ(style.getDash()->offset, 3);

    // The pointers are compared, not the contents: empty text must leave the same Dash object in
    // place.
    const Dash::Ptr before = style.getDash();
    styleAttributes::setStrokeDasharray(style, "");
    EXPECT_EQ(style.getDash(), before);
    EXPECT_EQ(parseDashArray("none")->dashes, (std::vector<double>{0}));
    // A percent sign is dropped here and the number kept, 50 and not 0.5 as for opacity.
    EXPECT_EQ(parseDashArray("50%")->dashes, (std::vector<double>{50}));
}

TEST(Coordinates, TextFormHasSixSignificantDigits)
{
    EXPECT_EQ(toString(0.5), "0.5");
    EXPECT_EQ(toString(100), "100");
    EXPECT_EQ(toString(2.0 / 3.0), "0.666667");
    std::ostringstream out;
    out << Rectangle(1, 2, 3, 4);
    // The text names two opposite corners rather than origin and size: 1 + 3 = 4 and 2 + 4 = 6.
    EXPECT_EQ(out.str(), "Rectangle(Point2D(1, 2), Point2D(4, 6))");
    EXPECT_FALSE(Rectangle().isSet());
    EXPECT_EQ(Rectangle(), Rectangle(NONE, NONE, NONE, NONE));
    EXPECT_EQ(Rectangle(1, 1, 2, 2), Rectangle(1, 1, 2, 2));
    EXPECT_NE(Rectangle(1, 1, 2, 2), Rectangle(1, 1, 2, 3));
}

TEST(Rectangles, twoPointsGiveTheBoxBetweenThemAndContainsIsStrictOnEverySide)
{
    // With normalize the corners are sorted; without, the first point is the origin and the size
    // may be negative, as setX1 leaves it.
    EXPECT_EQ(Rectangle(Point2D(4, 6), Point2D(1, 2), true), Rectangle(1, 2, 3, 4));
    // The size is second point minus first: 1 - 4 = -3 wide and 2 - 6 = -4 high.
    const Rectangle unsorted(Point2D(4, 6), Point2D(1, 2), false);
    EXPECT_EQ(unsorted.getOrigin(), Point2D(4, 6));
    EXPECT_EQ(unsorted.getWidth(), -3);
    EXPECT_EQ(unsorted.getHeight(), -4);
    Rectangle r(0, 0, 10, 10);
    // setX1 moves the corner opposite the origin and leaves the origin alone, so the width becomes
    // -2 - 0 = -2.
    r.setX1(Point2D(-2, 3));
    EXPECT_EQ(r.getWidth(), -2);
    EXPECT_EQ(r.getHeight(), 3);
    EXPECT_EQ(r.getOrigin(), Point2D(0, 0));

    const Rectangle box(0, 0, 10, 10);
    struct Case {
        Point2D point;
        bool inside;
    };
    // Points exactly on an edge count as outside, and a NONE coordinate is infinite, so it is
    // outside too.
    for (const Case& c : {Case{{5, 5}, true}, Case{{0.001, 9.999}, true}, Case{{0, 5}, false}, Case{{10, 5}, false},
                          Case{{5, 0}, false}, Case{{5, 10}, false}, Case{{-1, 5}, false}, Case{{5, NONE}, false}})
        EXPECT_EQ(box.contains(c.point), c.inside) << c.point;
    EXPECT_FALSE(unsorted.contains(Point2D(2, 3))) << "a box of negative size holds nothing";
}

TEST(Coordinates, areATypeOfTheirOwnThatStoredValuesKeep)
{
    // Held by exact type: a coordinate is not read back as a double, nor a double as a coordinate.
    const auto stored = vardun::com::ArbitraryType::create<Coordinate>(10);
    // The -1 is a marker: a get that fails must leave the caller's variable untouched.
    double asDouble = -1;
    EXPECT_FALSE(vardun::com::ArbitraryType::get(stored, asDouble));
    EXPECT_EQ(asDouble, -1);
    Coordinate asCoordinate = -1;
    EXPECT_TRUE(vardun::com::ArbitraryType::get(stored, asCoordinate));
    EXPECT_EQ(asCoordinate, 10);
    // The assignment inside the argument puts the marker back before the call, since the variable
    // still holds 10 from the successful get.
    EXPECT_FALSE(vardun::com::ArbitraryType::get(vardun::com::ArbitraryType::create<double>(10), asCoordinate = -1));
    EXPECT_EQ(asCoordinate, -1);
    // As a number it is its double: arithmetic, the not-set value, the limits.
    Coordinate c = 2.5;
    c += 1;
    c *= 2;
    EXPECT_EQ(c, 7.0);
    EXPECT_EQ(c / 2 + 1, 4.5);
    EXPECT_NE(NONE, 7.0);
    EXPECT_EQ(double(NONE), std::numeric_limits<double>::infinity());
    EXPECT_EQ(std::numeric_limits<Coordinate>::max(), std::numeric_limits<double>::max());
    EXPECT_EQ(toString(c), "7");
}
