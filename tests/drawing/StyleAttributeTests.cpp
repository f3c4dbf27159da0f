#include <gtest/gtest.h>

#include "vardun/tavik/Coordinate.h"
#include "vardun/tavik/Rectangle.h"
#include "vardun/tavik/svg/StyleAttributeSetters.h"
#include "vardun/tavik/svg/ValueParsers.h"

#include <sstream>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;

TEST(StyleAttributes, OpacityTexts)
{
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
    EXPECT_EQ(stroke.getFillOpacity(), NONE);
    Style fill;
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

    style.getDash()->offset = 3;
    styleAttributes::setStrokeDasharray(style, "5px 3px 1");
    EXPECT_EQ(style.getDash()->dashes, (std::vector<double>{5, 3, 1}));
    EXPECT_EQ(style.getDash()->offset, 3);

    const Dash::Ptr before = style.getDash();
    styleAttributes::setStrokeDasharray(style, "");
    EXPECT_EQ(style.getDash(), before);
    EXPECT_EQ(parseDashArray("none")->dashes, (std::vector<double>{0}));
    EXPECT_EQ(parseDashArray("50%")->dashes, (std::vector<double>{50}));
}

TEST(Coordinates, TextFormHasSixSignificantDigits)
{
    EXPECT_EQ(toString(0.5), "0.5");
    EXPECT_EQ(toString(100), "100");
    EXPECT_EQ(toString(2.0 / 3.0), "0.666667");
    std::ostringstream out;
    out << Rectangle(1, 2, 3, 4);
    EXPECT_EQ(out.str(), "Rectangle(Point2D(1, 2), Point2D(4, 6))");
    EXPECT_FALSE(Rectangle().isSet());
    EXPECT_EQ(Rectangle(), Rectangle(NONE, NONE, NONE, NONE));
    EXPECT_EQ(Rectangle(1, 1, 2, 2), Rectangle(1, 1, 2, 2));
    EXPECT_NE(Rectangle(1, 1, 2, 2), Rectangle(1, 1, 2, 3));
}
