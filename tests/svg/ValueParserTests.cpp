/*
 * Checks the readers that turn SVG attribute text into numbers, units, colours, matrices and path
 * data, mostly through tables of input and expected result. The parse functions fill a variable
 * passed in by the caller, so tests give it a recognisable value first and then see whether bad or
 * empty text keeps, replaces or extends it. The stream operators are run through extract() or a
 * string stream, because they can answer differently from the function for the same kind of value.
 * Matrices are judged mainly by where they send a point.
 */
#include <gtest/gtest.h>

#include "vardun/math/Transform2D.h"
#include "vardun/tavik/svg/values/ValueParsers.h"
#include "vardun/tavik/svg/values/ValueStreams.h"

#include <cmath>
#include <sstream>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using units::Unit;
namespace pi = vardun::tavik::svg::graphicElements::pathInstruction;

namespace {

// The second argument is what the variable holds before the read. A caller passes a value other
// than the default to tell "left alone" from "reset" when the text is not recognised.
template <typename T>
T extract(const std::string& text, T value = T())
{
    std::istringstream in(text);
    in >> value;
    return value;
}

// Treats the point as a column vector (x, y, 1), so the translation sits in column 2 of the
// matrix.
Point2D apply(const vardun::math::Matrix& m, double x, double y)
{
    return {m(0, 0) * x + m(0, 1) * y + m(0, 2), m(1, 0) * x + m(1, 1) * y + m(1, 2)};
}

// Starts from the identity, so a list that is ignored as malformed shows up as a matrix that
// leaves points where they are.
vardun::math::Matrix transformOf(const std::string& text, bool inverse = false)
{
    vardun::math::Matrix m = vardun::math::identity3();
    parseTransform(text, m, inverse);
    return m;
}

}  // namespace

TEST(ValueParsers, NumbersReadAsStreamExtraction)
{
    // The fallback -7 occurs in no text, so it marks a failed read. "1e" fails as a whole because
    // the exponent has no digits, while "1.5.5" simply stops at the second point.
    const struct {
        const char* text;
        double value;
    } cases[] = {{"2px", 2}, {"  -1.5e2x", -150}, {"1e", -7}, {"abc", -7}, {"", -7}, {".5", 0.5}, {"1.5.5", 1.5}};
    for (const auto& c : cases)
        EXPECT_EQ(textToNumber(c.text, -7), c.value) << c.text;

    EXPECT_EQ(readNumbers("10,20"), (std::vector<double>{10, 20}));
    // A minus sign or a second decimal point starts a new number without any separator; other
    // characters between numbers are skipped.
    EXPECT_EQ(readNumbers("10-20"), (std::vector<double>{10, -20}));
    EXPECT_EQ(readNumbers("1.5.5"), (std::vector<double>{1.5, 0.5}));
    EXPECT_EQ(readNumbers(" a 3 ,, 4 "), (std::vector<double>{3, 4}));
}

TEST(ValueParsers, LengthsAndTheirResolutionAt90Dpi)
{
    // At 90 dpi, 2in is 180, 12pt is 12 * 90 / 72 = 15 and one pica is 12pt. The centimetre factor
    // is the rounded 35.43307, since the exact quotient 90 / 2.54 would miss the tight comparison.
    // An unknown suffix keeps the number as pixels, but "1em" and "1ex" give 0.
    const struct {
        const char* text;
        double value;
        Unit::Type type;
        double solved;
    } cases[] = {
        {"10", 10, Unit::PIXEL, 10},          {"2in", 2, Unit::INCH, 180},         {"1cm", 1, Unit::CENTIMETRE, 35.43307},
        {"1mm", 1, Unit::MILLIMETRE, 3.543307}, {"12pt", 12, Unit::POINT, 15},     {"1pc", 1, Unit::PICA, 15},
        {"1em", 0, Unit::PIXEL, 0},            {"1ex", 0, Unit::PIXEL, 0},          {"abc", 0, Unit::PIXEL, 0},
        {"3furlongs", 3, Unit::PIXEL, 3},      {"50%", 50, Unit::PERCENT, 100},
    };
    for (const auto& c : cases) {
        Unit u;
        parseUnit(c.text, u);
        EXPECT_EQ(u, Unit(c.value, c.type)) << c.text;
        // The 200 is the length that percentages refer to, so 50% gives 100; the other units
        // ignore it.
        EXPECT_DOUBLE_EQ(u.solve(200.0), c.solved) << c.text;
    }
    // Empty text leaves the unit at its default type NONE, unlike "abc", which becomes 0 pixels.
    Unit untouched;
    parseUnit("", untouched);
    EXPECT_EQ(untouched, Unit(0, Unit::NONE));
    EXPECT_EQ(untouched.solve(5.0), 0.0);
    // The stream reader lower-cases first, so an upper-case suffix is read too.
    EXPECT_EQ(extract<Unit>("  10PX "), Unit(10, Unit::PIXEL));
    EXPECT_EQ(extract<Unit>("2IN"), Unit(2, Unit::INCH));
    // Without a context and without a reference nothing can be resolved.
    EXPECT_EQ(Unit(3, Unit::PIXEL).solve(), NONE);
    EXPECT_EQ(Unit(3, Unit::PIXEL).solve(IDrawContext::Ptr()), NONE);

    // Three outcomes for one variable: empty text keeps the 9, a length stores its number, and a
    // suffix without a number stores 0.
    double number = 9;
    parseLengthNumber("", number);
    EXPECT_EQ(number, 9);
    parseLengthNumber("5px", number);
    EXPECT_EQ(number, 5);
    parseLengthNumber("px", number);
    EXPECT_EQ(number, 0);
}

TEST(ValueParsers, NumberListsAndKeywords)
{
    // The parser appends, so the 1 already in the list stays in front.
    std::vector<double> list{1};
    parseNumberList("10,20 30,40", list);
    EXPECT_EQ(list, (std::vector<double>{1, 10, 20, 30, 40}));
    // Unlike readNumbers(), the list reader does not split at a minus sign and stops after the 10.
    EXPECT_EQ(extract<std::vector<double>>("10-20"), (std::vector<double>{10}));
    EXPECT_EQ(extract<std::vector<double>>("+5"), (std::vector<double>{5}));

    EXPECT_EQ(extract<Font::Weight>("bold"), Font::Weight::BOLD);
    // An unknown weight is reset to NORMAL by the stream operator, although
    // readFontWeightKeyword() reports it as NONE. Unknown caps and joins keep the previous value
    // instead.
    EXPECT_EQ(extract<Font::Weight>("bolder", Font::Weight::BOLD), Font::Weight::NORMAL);
    EXPECT_EQ(extract<Font::Slant>(" ITALIC "), Font::Slant::ITALIC);
    EXPECT_EQ(extract<Font::Slant>("oblique", Font::Slant::NORMAL), Font::Slant::NORMAL);
    EXPECT_EQ(extract<IDrawContext::LineCapStyle>("square"), IDrawContext::LineCapStyle::SQUARE);
    EXPECT_EQ(extract<IDrawContext::LineCapStyle>("flat", IDrawContext::LineCapStyle::ROUND), IDrawContext::LineCapStyle::ROUND);
    EXPECT_EQ(extract<IDrawContext::LineJoin>("Bevel"), IDrawContext::LineJoin::BEVEL);
    EXPECT_EQ(extract<IDrawContext::LineJoin>("x", IDrawContext::LineJoin::ROUND), IDrawContext::LineJoin::ROUND);

    EXPECT_EQ(readFontWeightKeyword("bolder"), Font::Weight::NONE);
    EXPECT_EQ(readFontStyleKeyword(" Oblique"), Font::Slant::OBLIQUE);
    EXPECT_EQ(readLineCapKeyword("round"), IDrawContext::LineCapStyle::ROUND);
    EXPECT_EQ(readLineJoinKeyword("miter"), IDrawContext::LineJoin::MITER);
    // An unknown join yields -1, which matches no named join, so the comparison is made on the
    // integer.
    EXPECT_EQ(static_cast<int>(readLineJoinKeyword("arcs")), -1);
}

TEST(ValueParsers, ColoursOpacitiesUrlsAndDashes)
{
    // Only three or six hex digits are accepted; four digits and rgb() give NULL_COLOR, which is
    // distinct from the NONE_COLOR of "none".
    const struct {
        const char* text;
        ColorRGBA colour;
    } colours[] = {{"#ff0000", ColorRGBA(1, 0, 0, 1)}, {"#f00", ColorRGBA(1, 0, 0, 1)},
                   {" #00FF00 ", ColorRGBA(0, 1, 0, 1)}, {"#ff00", ColorRGBA::NULL_COLOR},
                   {"Red", ColorRGBA(1, 0, 0, 1)},      {"none", ColorRGBA::NONE_COLOR},
                   {"rgb(1,2,3)", ColorRGBA::NULL_COLOR}, {"nosuchcolour", ColorRGBA::NULL_COLOR}};
    for (const auto& c : colours) {
        // The half-transparent grey equals no expected colour, so a row passes only if the parser
        // really writes its result, even for bad text.
        ColorRGBA parsed(0.5, 0.5, 0.5, 0.5);
        parseColor(c.text, parsed);
        EXPECT_EQ(parsed, c.colour) << c.text;
    }
    ColorRGBA kept(0.5, 0.5, 0.5, 0.5);
    parseColor("", kept);
    EXPECT_EQ(kept, ColorRGBA(0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(extract<ColorRGBA>("  #0000ff  "), ColorRGBA(0, 0, 1, 1));

    // Values above 1 are not clamped, whereas negative or unreadable ones leave the 7 in place.
    const struct {
        const char* text;
        double value;
    } opacities[] = {{"0.5", 0.5}, {"50%", 0.5}, {"2", 2}, {"-1", 7}, {"half", 7}, {"", 7}};
    for (const auto& c : opacities) {
        double value = 7;
        parseOpacity(c.text, value);
        EXPECT_EQ(value, c.value) << c.text;
    }

    // The reference is found anywhere in the text and keeps its "#"; blanks inside the brackets
    // make the result empty.
    EXPECT_EQ(parseUrl("url(#grad1)"), "#grad1");
    EXPECT_EQ(parseUrl("fill url(#a) more"), "#a");
    EXPECT_EQ(parseUrl("url( #a )"), "");
    EXPECT_EQ(parseUrl("#a"), "");

    EXPECT_EQ(parseDashArray("5,3")->dashes, (std::vector<double>{5, 3}));
    EXPECT_EQ(parseDashArray("5,3")->offset, 0);
    // Empty text yields an empty result, so it has to be tested before its dashes are read.
    EXPECT_FALSE(parseDashArray(""));
}

TEST(ValueParsers, ViewBoxIsCornerAndFarCorner)
{
    const Rectangle before(1, 2, 3, 4);
    // The last two numbers are the far corner, not a size: "10 10 20 30" becomes width 20 - 10 =
    // 10 and height 30 - 10 = 20. Commas, negative numbers and a far corner before the near one
    // leave the box unchanged.
    const struct {
        const char* text;
        Rectangle expected;
    } cases[] = {{"0 0 100 50", Rectangle(0, 0, 100, 50)}, {" 10 10\t20  30 ", Rectangle(10, 10, 10, 20)},
                 {"0,0,100,50", before},                    {"-1 0 10 10", before},
                 {"10 10 5 5", before},                     {"", before}};
    for (const auto& c : cases) {
        Rectangle box = before;
        parseViewBox(c.text, box);
        EXPECT_EQ(box, c.expected) << c.text;
    }
}

TEST(ValueParsers, TransformListsComposeLeftToRight)
{
    const auto t = transformOf("translate(10)");
    EXPECT_EQ(t(0, 2), 10);
    EXPECT_EQ(t(1, 2), 0);

    // The rightmost transform acts on the point first: (1, 1) is scaled to (2, 2), then moved to
    // (12, 22). A rotation with one centre coordinate takes 0 for the other. Wrong argument
    // counts, a plus sign and unknown names are skipped.
    const struct {
        const char* text;
        Point2D in;
        Point2D out;
    } cases[] = {
        {"translate(10 20) scale(2)", {1, 1}, {12, 22}},
        {"rotate(90)", {1, 0}, {0, 1}},
        {"rotate(90, 10, 10)", {20, 10}, {10, 20}},
        {"rotate(90 10)", {20, 0}, {10, 10}},
        {"matrix(1 0 0 1 5 6)", {0, 0}, {5, 6}},
        {"matrix(1,2,3)", {3, 4}, {3, 4}},
        {"skewx(1,2)", {3, 4}, {3, 4}},
        {"scale(+2)", {3, 4}, {3, 4}},
        {"SCALE(2,3) unknown(4)", {1, 1}, {2, 3}},
    };
    for (const auto& c : cases) {
        const Point2D p = apply(transformOf(c.text), c.in.x, c.in.y);
        // The tolerance is needed because the cosine of 90 degrees does not come out as exactly
        // zero.
        EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.text;
        EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.text;
    }
    EXPECT_NEAR(transformOf("skewX(45)")(0, 1), 1.0, 1e-12);
    EXPECT_NEAR(transformOf("skewY(45)")(1, 0), 1.0, 1e-12);

    // Read as a pattern matrix: rotations, skews and positive scales invert one by one.
    EXPECT_EQ(transformOf("scale(2)", true)(0, 0), 0.5);
    EXPECT_EQ(transformOf("scale(2)", true)(1, 1), 0.5);
    // Negative scales and translations pass through without being inverted.
    EXPECT_EQ(transformOf("scale(-2)", true)(0, 0), -2);
    EXPECT_EQ(transformOf("translate(5)", true)(0, 2), 5);
    EXPECT_NEAR(apply(transformOf("rotate(90)", true), 1, 0).y, -1, 1e-12);
    EXPECT_NEAR(transformOf("skewx(45)", true)(0, 1), -1, 1e-12);

    // The stream readers start from the identity.
    vardun::math::Matrix m = vardun::math::scale2D(9, 9);
    std::istringstream in("translate(1,2)");
    in >> m;
    EXPECT_EQ(apply(m, 0, 0), Point2D(1, 2));
    EXPECT_EQ(m(0, 0), 1);
    // The type selects the inverting reader, so a scale of 4 is stored as 1 / 4.
    SvgPatternMatrix pattern;
    std::istringstream patternIn("scale(4)");
    patternIn >> pattern;
    EXPECT_EQ(pattern(0, 0), 0.25);
}

TEST(ValueParsers, PathDataMakesOnePairPerLetterRun)
{
    using Instructions = PathInstructions;
    // Numbers are not checked against the command or split into points, so "L1 2 3 4" stays one
    // pair. A lower-case e is an exponent (1e2 is 100), but a capital E starts a new, unknown
    // command. Adjacent letters such as "ZM" form one unknown run, and a plus sign ends the
    // numbers.
    const struct {
        const char* text;
        Instructions expected;
    } cases[] = {
        {"M10 20 L 30,40 z", {{{10, 20}, pi::MOVE_TO_ABS}, {{30, 40}, pi::LINE_TO_ABS}, {{}, pi::CLOSE_PATH}}},
        {"m1e2,5", {{{100, 5}, pi::MOVE_TO_REL}}},
        {"M 1 +2", {{{1}, pi::MOVE_TO_ABS}}},
        {"ZM0 0", {{{0, 0}, pi::NONE}}},
        {"L1 2 3 4", {{{1, 2, 3, 4}, pi::LINE_TO_ABS}}},
        {"a5,5 0 0 1 10-10", {{{5, 5, 0, 0, 1, 10, -10}, pi::ARC_REL}}},
        {"M1E2", {{{1}, pi::MOVE_TO_ABS}, {{2}, pi::NONE}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        Instructions parsed;
        parsePathData(c.text, parsed);
        EXPECT_EQ(parsed, c.expected) << c.text;
    }
    // Reading appends to instructions already present.
    Instructions streamed{{{1}, pi::MOVE_TO_ABS}};
    std::istringstream in("  h 5\n v 6 ");
    in >> streamed;
    EXPECT_EQ(streamed,
              (Instructions{{{1}, pi::MOVE_TO_ABS}, {{5}, pi::LINE_TO_HORIZONTAL_REL}, {{6}, pi::LINE_TO_VERTICAL_REL}}));
}

TEST(ValueParsers, ReadWordsJoinsWithSingleSpaces)
{
    // Leading blanks vanish, but trailing ones leave a single space, as in "a  ".
    const struct {
        const char* text;
        const char* words;
    } cases[] = {{"  a \t b\n\nc", "a b c"}, {"a  ", "a "}, {" \t\n", ""}, {"", ""}};
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        EXPECT_EQ(readWords(in), c.words) << c.text;
    }
}
