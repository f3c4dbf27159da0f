#include <gtest/gtest.h>

#include "drawing/RecordingContext.h"
#include "vardun/tavik/svg/graphicElements/shapes/Ellipse.h"
#include "vardun/tavik/svg/graphicElements/shapes/Path.h"
#include "vardun/tavik/svg/values/PathCommandCodes.h"

#include <cmath>
#include <sstream>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace vardun::tavik::svg::graphicElements;
using drawing_test::RecordingContext;
using Strings = std::vector<std::string>;

namespace {

using Op = pathInstruction::InstructionOp;

// Runs drawPath over the instructions and answers the recorded path calls.
Strings pathCalls(const PathInstructions& instructions, std::shared_ptr<RecordingContext> ctx = nullptr)
{
    // Pass a context to question it after the run; otherwise one is made that lives only for this
    // call.
    if (!ctx)
        ctx = RecordingContext::onImage();
    auto path = graphicElements::Path::create();
    path->setPathInstructions(instructions);
    path->drawPath(ctx);
    return ctx->calls;
}

// Takes the operation first so that the tables read like path data; PathInstruction itself wants
// the values first.
PathInstruction I(Op op, std::vector<double> values = {})
{
    return {std::move(values), op};
}

}  // namespace

// Upper and lower case are different commands with codes of their own, except that z and Z share
// code 1. Anything that is not exactly one known letter gives 0.
TEST(PathCommandCodes, TableGivesTheSvgDomCodes)
{
    const std::pair<const char*, int> rows[] = {
        {"z", 1},  {"Z", 1},  {"M", 2},  {"m", 3},  {"L", 4},  {"l", 5},  {"C", 6},  {"c", 7},
        {"Q", 8},  {"q", 9},  {"A", 10}, {"a", 11}, {"H", 12}, {"h", 13}, {"V", 14}, {"v", 15},
        {"S", 16}, {"s", 17}, {"T", 18}, {"t", 19}, {"x", 0},  {"", 0},   {"MM", 0}, {"B", 0},
    };
    for (const auto& [letter, code] : rows) {
        EXPECT_EQ(getPathCommandCode(letter), code) << letter;
        if (code != 0) {
            // Code 1 stands for two letters, so the way back cannot tell them apart and answers
            // "z" for both.
            EXPECT_EQ(instructionOpToString(code), code == 1 ? "z" : letter);
        }
    }
    // Twenty letters for the codes 1 to 19, because z and Z share one.
    EXPECT_EQ(pathCommandCodes().size(), 20u);
    // 0 and 20 lie just outside the valid codes at either end.
    EXPECT_EQ(instructionOpToString(0), "?");
    EXPECT_EQ(instructionOpToString(20), "?");
    // Runs over the valid codes and both neighbours, so a range test in place of the exact codes
    // would be caught: 16 and 17 are cubic, 18 and 19 quadratic.
    for (int code = 0; code <= 20; ++code) {
        EXPECT_EQ(isCubicBezier(code), code == 6 || code == 7 || code == 16 || code == 17) << code;
        EXPECT_EQ(isQuadraticBezier(code), code == 8 || code == 9 || code == 18 || code == 19) << code;
    }
}

TEST(PathInstructionsText, OneInstructionPerLine)
{
    std::ostringstream out;
    // Every value is followed by a comma and a space, the last one too, and every instruction by a
    // line break. An unknown operation prints "?" but keeps its values.
    out << PathInstructions{I(Op::MOVE_TO_ABS, {10, 20.5}), I(Op::CLOSE_PATH), I(static_cast<Op>(42), {1})};
    EXPECT_EQ(out.str(), "<path d=\"M10, 20.5, \nz\n?1, \n\"/>\n");
}

// Only the first pair of a move is a move, the pairs after it are lines, and a relative move at
// the very start counts as absolute. Missing values are taken as 0, so a line with just 5 goes to
// (5, 0). Unknown operations are skipped, and values on a close are ignored.
TEST(PathElement, MovesAndLines)
{
    // Horizontal and vertical lines fill in the other coordinate from the current point: after
    // (10, 10), h 3 4 moves x to 17, so V 7 gives lineTo(17,7).
    const struct {
        PathInstructions path;
        Strings calls;
    } cases[] = {
        {{I(Op::MOVE_TO_ABS, {10, 20, 30, 40})}, {"moveTo(10,20)", "lineTo(30,40)"}},
        {{I(Op::MOVE_TO_REL, {10, 20})}, {"moveTo(10,20)"}},
        {{I(Op::MOVE_TO_ABS, {1, 1}), I(Op::MOVE_TO_REL, {10, 20, 1, 2})},
         {"moveTo(1,1)", "relMoveTo(10,20)", "relLineTo(1,2)"}},
        {{I(Op::MOVE_TO_ABS), I(Op::LINE_TO_ABS, {5})}, {"moveTo(0,0)", "lineTo(5,0)"}},
        {{I(Op::MOVE_TO_ABS, {10, 10}), I(Op::LINE_TO_HORIZONTAL_ABS, {50}), I(Op::LINE_TO_VERTICAL_REL, {5})},
         {"moveTo(10,10)", "lineTo(50,10)", "relLineTo(0,5)"}},
        {{I(Op::MOVE_TO_ABS, {10, 10}), I(Op::LINE_TO_HORIZONTAL_REL, {3, 4}), I(Op::LINE_TO_VERTICAL_ABS, {7})},
         {"moveTo(10,10)", "relLineTo(3,0)", "relLineTo(4,0)", "lineTo(17,7)"}},
        {{I(Op::MOVE_TO_ABS, {0, 0}), I(Op::LINE_TO_REL, {1, 2, 3, 4}), I(Op::CLOSE_PATH, {9, 9})},
         {"moveTo(0,0)", "relLineTo(1,2)", "relLineTo(3,4)", "closePath()"}},
        {{I(static_cast<Op>(0), {1, 2}), I(static_cast<Op>(77), {1, 2}), I(Op::LINE_TO_ABS, {1, 2})}, {"lineTo(1,2)"}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pathCalls(c.path), c.calls);
}

// The first control point of S is the last cubic control point mirrored about the current point: 2
// * (10, 10) - (10, 0) = (10, 20). After a line or a quadratic curve there is nothing to mirror
// and the current point (10, 10) is used.
TEST(PathElement, SmoothCurvesReflectOnlyTheirOwnFamily)
{
    // In the last case the second segment starts at (5, 5), so its second control point is (10, 5)
    // and its end (10, 10); mirrored that gives (10, 15). Counting from the start of the whole
    // instruction would give a different point.
    const struct {
        PathInstructions path;
        std::string lastCurve;
    } cases[] = {
        // C 0 0 10 0 10 10 S 20 20 20 10: (10, 0) reflected about (10, 10)
        {{I(Op::MOVE_TO_ABS, {0, 0}), I(Op::CURVE_TO_CUBIC_ABS, {0, 0, 10, 0, 10, 10}),
          I(Op::CURVE_TO_CUBIC_SMOOTH_ABS, {20, 20, 20, 10})},
         "curveTo(10,20,20,20,20,10)"},
        {{I(Op::MOVE_TO_ABS, {0, 0}), I(Op::LINE_TO_ABS, {10, 10}), I(Op::CURVE_TO_CUBIC_SMOOTH_ABS, {20, 20, 20, 10})},
         "curveTo(10,10,20,20,20,10)"},
        {{I(Op::MOVE_TO_ABS, {0, 0}), I(Op::CURVE_TO_QUADRATIC_ABS, {10, 0, 10, 10}),
          I(Op::CURVE_TO_CUBIC_SMOOTH_ABS, {20, 20, 20, 10})},
         "curveTo(10,10,20,20,20,10)"},
        // s relative: control and end relative to (10, 10)
        {{I(Op::MOVE_TO_ABS, {0, 0}), I(Op::CURVE_TO_CUBIC_ABS, {0, 0, 10, 0, 10, 10}),
          I(Op::CURVE_TO_CUBIC_SMOOTH_REL, {10, 10, 10, 0})},
         "curveTo(10,20,20,20,20,10)"},
        // two segments of "c": the second control point is relative to where that segment starts
        {{I(Op::MOVE_TO_ABS, {0, 0}), I(Op::CURVE_TO_CUBIC_REL, {0, 0, 5, 0, 5, 5, 0, 0, 5, 0, 5, 5}),
          I(Op::CURVE_TO_CUBIC_SMOOTH_ABS, {20, 20, 20, 10})},
         "curveTo(10,15,20,20,20,10)"},
    };
    for (const auto& c : cases) {
        // Keeps the calls whose name starts with curveTo. rfind with position 0 matches at the
        // start only, so a name that merely contains the word is dropped.
        const Strings curves = [&] {
            Strings out;
            for (const auto& call : pathCalls(c.path))
                if (call.rfind("curveTo", 0) == 0)
                    out.push_back(call);
            return out;
        }();
        // back() on an empty list is undefined, so the test stops here if no curve was recorded.
        ASSERT_FALSE(curves.empty());
        EXPECT_EQ(curves.back(), c.lastCurve);
    }
}

TEST(PathElement, SmoothQuadraticsChainTheirReflections)
{
    // Q 0 10 10 10 T 20 10 30 10: (0, 10) about (10, 10) gives (20, 10); then (20, 10) about (20, 10)
    const Strings calls = pathCalls({I(Op::MOVE_TO_ABS, {0, 0}), I(Op::CURVE_TO_QUADRATIC_ABS, {0, 10, 10, 10}),
                                     I(Op::CURVE_TO_QUADRATIC_SMOOTH_ABS, {20, 10, 30, 10})});
    EXPECT_EQ(calls, (Strings{"moveTo(0,0)", "quadTo(0,10,10,10)", "quadTo(20,10,20,10)", "quadTo(20,10,30,10)"}));
    // The relative T is recorded with absolute points, as the mirrored control point is known only
    // in absolute form: (0, 10) about (10, 10) gives (20, 10), and the end is (10, 10) + (10, 0).
    const Strings rel = pathCalls({I(Op::MOVE_TO_ABS, {0, 0}), I(Op::CURVE_TO_QUADRATIC_REL, {0, 10, 10, 10}),
                                   I(Op::CURVE_TO_QUADRATIC_SMOOTH_REL, {10, 0})});
    EXPECT_EQ(rel, (Strings{"moveTo(0,0)", "relQuadTo(0,10,10,10)", "quadTo(20,10,20,10)"}));
    // A T after a cubic curve does not reflect: its control point is the current point.
    const Strings afterCubic = pathCalls({I(Op::MOVE_TO_ABS, {0, 0}), I(Op::CURVE_TO_CUBIC_ABS, {0, 5, 5, 5, 5, 0}),
                                          I(Op::CURVE_TO_QUADRATIC_SMOOTH_ABS, {9, 9})});
    EXPECT_EQ(afterCubic.back(), "quadTo(5,0,9,9)");
}

// The arc is drawn about the origin, under a translation to its centre, a rotation and a scale,
// all between save and restore. The end points 20 apart with radius 10 put the centre at (10, 0),
// and the arc runs from pi to 2 pi.
TEST(PathElement, ArcsBecomeCentredArcsUnderATransform)
{
    auto ctx = RecordingContext::onImage();
    pathCalls({I(Op::MOVE_TO_ABS, {0, 0}), I(Op::ARC_ABS, {10, 10, 0, 0, 1, 20, 0})}, ctx);
    EXPECT_EQ(ctx->calls, (Strings{"moveTo(0,0)", "save()", "translate(10,0)", "rotate(0)", "scale(1,1)",
                                   "arc(0,0,10,3.14159,6.28319)", "restore()"}));
    // The current point must outlast the restore, since the next command starts from it.
    EXPECT_NEAR(ctx->getCurrentPoint().x, 20, 1e-9);
    EXPECT_NEAR(ctx->getCurrentPoint().y, 0, 1e-9);

    // Radii too small for the end points are scaled up until the arc just spans them.
    auto small = RecordingContext::onImage();
    // Half the distance between the end points is 10, so radius 1 has to grow tenfold and the
    // centre can only be the midpoint (10, 0). The sweep flag is 0 here, hence arcNegative.
    pathCalls({I(Op::MOVE_TO_ABS, {0, 0}), I(Op::ARC_REL, {1, 1, 0, 0, 0, 20, 0})}, small);
    EXPECT_EQ(small->only("translate"), (Strings{"translate(10,0)"}));
    ASSERT_EQ(small->only("arcNegative").size(), 1u);
    EXPECT_NEAR(small->getCurrentPoint().x, 20, 1e-9);
}

// The first arc has a radius of 0 and becomes a line to (20, 5). The second ends at (20, 5), where
// it starts, and adds nothing.
TEST(PathElement, ZeroRadiusArcIsALineAndAnArcToItsStartIsLeftOut)
{
    auto ctx = RecordingContext::onImage();
    pathCalls({I(Op::MOVE_TO_ABS, {5, 5}), I(Op::ARC_ABS, {0, 10, 0, 0, 1, 20, 5, 10, 0, 0, 0, 1, 20, 5})}, ctx);
    EXPECT_EQ(ctx->calls, (Strings{"moveTo(5,5)", "lineTo(20,5)"}));
    ctx->setStrokeColor(ColorRGBA(0, 0, 0, 1));
    // Scaling by a zero radius would leave a cairo context in an error state; a stroke afterwards
    // shows that the context is still usable.
    EXPECT_NO_THROW(ctx->stroke());
}

// The arguments are start point, end point, both radii, the x-axis angle, the large-arc flag and
// the sweep flag. Angles come back in degrees.
TEST(ArcToCenter, ConvertsEndPointsToCentreForm)
{
    const ArcCentre half = arcToCenter(0, 0, 20, 0, 10, 10, 0, 0, 1);
    EXPECT_NEAR(half.cx, 10, 1e-9);
    EXPECT_NEAR(half.cy, 0, 1e-9);
    EXPECT_NEAR(half.startAngle, 180, 1e-9);
    EXPECT_NEAR(half.sweepAngle, 180, 1e-9);

    // A quarter against the angle direction comes back as 270 (drawn with arcNegative).
    const ArcCentre quarter = arcToCenter(10, 0, 0, 10, 10, 10, 0, 0, 0);
    EXPECT_NEAR(quarter.cx, 10, 1e-9);
    EXPECT_NEAR(quarter.cy, 10, 1e-9);
    EXPECT_NEAR(quarter.startAngle, 270, 1e-9);
    // From 270 at the start to 180 at the end is -90, and 270 is the same turn taken modulo 360.
    EXPECT_NEAR(quarter.sweepAngle, 270, 1e-9);
    const ArcCentre positive = arcToCenter(10, 0, 0, 10, 10, 10, 0, 0, 1);
    EXPECT_NEAR(positive.cx, 0, 1e-9);
    EXPECT_NEAR(positive.cy, 0, 1e-9);
    EXPECT_NEAR(positive.sweepAngle, 90, 1e-9);
    // Centre and sweep are the same as for the quarter above, though this arc goes the long way
    // round. The result alone does not tell the two apart; the caller still needs the sweep flag
    // to choose the direction.
    const ArcCentre large = arcToCenter(10, 0, 0, 10, 10, 10, 0, 1, 1);
    EXPECT_NEAR(large.cx, 10, 1e-9);
    EXPECT_NEAR(large.cy, 10, 1e-9);
    EXPECT_NEAR(large.sweepAngle, 270, 1e-9);

    // An x-axis angle of -30 is taken as 330.
    const ArcCentre a = arcToCenter(0, 0, 20, 5, 15, 8, -30, 0, 1);
    const ArcCentre b = arcToCenter(0, 0, 20, 5, 15, 8, 330, 0, 1);
    EXPECT_DOUBLE_EQ(a.cx, b.cx);
    EXPECT_DOUBLE_EQ(a.cy, b.cy);
    EXPECT_DOUBLE_EQ(a.startAngle, b.startAngle);
}

// Painting consumes the path, so when both are wanted the fill has to preserve it for the stroke
// that follows.
TEST(Shape, FillsAndStrokesAsTheContextAsks)
{
    const struct {
        bool fill, stroke;
        Strings paints;
    } cases[] = {
        {false, false, {}},
        {true, false, {"fill()"}},
        {false, true, {"stroke()"}},
        {true, true, {"fillPreserve()", "stroke()"}},
    };
    for (const auto& c : cases) {
        auto ctx = RecordingContext::onImage();
        if (c.fill)
            ctx->setFillColor(ColorRGBA(1, 0, 0, 1));
        if (c.stroke)
            ctx->setStrokeColor(ColorRGBA(0, 0, 1, 1));
        auto path = graphicElements::Path::create();
        path->setPathInstructions({I(Op::MOVE_TO_ABS, {1, 1}), I(Op::LINE_TO_ABS, {9, 9, 1, 9}), I(Op::CLOSE_PATH)});
        path->draw(ctx);
        Strings paints;
        for (const auto& call : ctx->calls)
            if (call.find("fill") == 0 || call.find("stroke") == 0)
                paints.push_back(call);
        EXPECT_EQ(paints, c.paints);
        // With neither fill nor stroke the path is not even built.
        EXPECT_EQ(ctx->only("moveTo").size(), c.fill || c.stroke ? 1u : 0u);
    }
}

// An ellipse is a circle of the x radius squashed in y: radii 20 and 10 give scale(1,0.5), and the
// extents run from (30, 40) with size 40 by 20.
TEST(Ellipse, CircleAndSquashedCircle)
{
    auto circle = RecordingContext::onImage();
    addEllipsePath(*circle, Point2D(50, 50), 10, 10);
    auto ellipse = RecordingContext::onImage();
    addEllipsePath(*ellipse, Point2D(50, 50), 20, 10);
    EXPECT_EQ(circle->only("arc"), (Strings{"arc(0,0,10,0,6.28319)"}));
    EXPECT_EQ(ellipse->only("scale"), (Strings{"scale(1,0.5)"}));
    EXPECT_EQ(ellipse->pathExtents(), Rectangle(30, 40, 40, 20));
    EXPECT_EQ(circle->pathExtents(), Rectangle(40, 40, 20, 20));

    // A zero radius in either direction must add no call at all, and the context must still be
    // able to fill afterwards.
    auto zero = RecordingContext::onImage();
    addEllipsePath(*zero, Point2D(5, 5), 0, 10);
    addEllipsePath(*zero, Point2D(5, 5), 10, 0);
    EXPECT_TRUE(zero->calls.empty());
    zero->rect(Rectangle(0, 0, 2, 2));
    EXPECT_NO_THROW(zero->fill());
}
