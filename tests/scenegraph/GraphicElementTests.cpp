/*
 * Exercises graphic elements one at a time, without a scene graph. filledContext() supplies a
 * recording canvas of 200 by 100 with a red fill and an empty log; the tests call draw(), shape()
 * or getBoundingBox() on it and compare logged calls, resolved lengths or extents. The rectangle
 * tests follow cachedPath, which is set by drawing a rounded outline, reused by the next draw and
 * rebuilt after a changed value. The last test checks that a clone can be changed without touching
 * its source.
 */
#include <gtest/gtest.h>

#include "scenegraph/StyleRecordingContext.h"
#include "vardun/math/Transform2D.h"
#include "vardun/tavik/svg/graphicElements/content/Compound.h"
#include "vardun/tavik/svg/graphicElements/content/Text.h"
#include "vardun/tavik/svg/graphicElements/shapes/Line.h"
#include "vardun/tavik/svg/graphicElements/shapes/Path.h"
#include "vardun/tavik/svg/graphicElements/shapes/Rect.h"

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace vardun::tavik::svg::graphicElements;
using scenegraph_test::StyleRecordingContext;
using units::Unit;

namespace {

units::Rectangle lengths(double x, double y, double w, double h)
{
    return {{Unit(x, Unit::PIXEL), Unit(y, Unit::PIXEL)}, {Unit(w, Unit::PIXEL), Unit(h, Unit::PIXEL)}};
}

std::shared_ptr<StyleRecordingContext> filledContext()
{
    auto context = StyleRecordingContext::onImage(200, 100);
    context->setFillColor(ColorRGBA(1, 0, 0, 1));
    // Drops whatever the set-up logged, so that a test sees only the calls of the element it
    // draws.
    context->calls.clear();
    return context;
}

}  // namespace

TEST(GraphicElements, TextsAndFactories)
{
    auto text = Text::create();
    text->setText("abc");
    const struct {
        GraphicElement::Ptr element;
        const char* text;
    } cases[] = {{Line::create(), "Line"}, {Rect::create(), "Rect"}, {text, "Text[abc]"},
                 {Compound::create(), "Compound"}, {graphicElements::Path::create(), "Path"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.element->toString(), c.text);
        EXPECT_EQ(c.element->getSelf(), c.element);
    }
    const struct {
        const char* in;
        const char* stored;
    } entities[] = {{"1nbsp;2", "1 2"}, {"&nbsp;", "& "}, {"a&nbsp;b", "a& b"}, {"nbsp;nbsp;", "  "}, {"nbsp", "nbsp"}};
    // What is replaced is nbsp; with its semicolon, at each place it occurs. An ampersand before
    // it stays, so a&nbsp;b is stored as a& b, and nbsp alone is left as it is.
    for (const auto& e : entities) {
        text->setText(e.in);
        EXPECT_EQ(text->getText(), e.stored) << e.in;
    }
    EXPECT_EQ(Compound::create()->getBoundingBox(filledContext()), Rectangle());
}

TEST(GraphicElements, LengthsResolveAgainstTheClipExtents)
{
    auto line = Line::create();
    // Percentages go by axis: half of the width 200 is 100 and half of the height 100 is 50. An
    // inch counts as 90 pixels, so p2 becomes (90,10).
    line->p1 = {Unit(50, Unit::PERCENT), Unit(50, Unit::PERCENT)};
    line->p2 = {Unit(1, Unit::INCH), Unit(10, Unit::PIXEL)};
    auto context = StyleRecordingContext::onImage(200, 100);
    context->setStrokeColor(ColorRGBA(0, 0, 0, 1));
    line->draw(context);
    EXPECT_EQ(context->only("moveTo"), (std::vector<std::string>{"moveTo(100,50)"}));
    EXPECT_EQ(context->only("lineTo"), (std::vector<std::string>{"lineTo(90,10)"}));

    // A length resolved on its own refers to the normalised diagonal of the clip.
    auto tall = drawing_test::makeImage(300, 400).context;
    // The diagonal of 300 by 400 is 500, divided by the square root of 2 about 353.55, and half of
    // that about 176.78. The second call names 200 as its reference, so the clip does not enter.
    EXPECT_NEAR(Unit(50, Unit::PERCENT).solve(tall), 50 * 500 / 1.4142135623730951 / 100, 1e-9);
    EXPECT_EQ(Unit(50, Unit::PERCENT).solve(tall, 200), 100);
}

TEST(GraphicElements, RectangleCornersNeedBothRadii)
{
    auto rect = Rect::create();
    rect->setRect(lengths(10, 20, 100, 50));
    // Without ry the corners stay square: a plain rect call is made and no outline is cached.
    rect->setRx(5);
    auto square = filledContext();
    rect->draw(square);
    EXPECT_EQ(square->only("rect"), (std::vector<std::string>{"rect(10,20,100,50)"}));
    EXPECT_FALSE(rect->cachedPath);

    using namespace pathInstruction;
    // Each straight edge stops one radius short of the corner: x runs from 10 + 5 = 15 to 10 + 100
    // - 5 = 105, y from 20 + 4 = 24 to 20 + 50 - 4 = 66, and the last arc returns to the start
    // point.
    EXPECT_EQ(Rect::roundedPathInstructions(10, 20, 100, 50, 5, 4),
              (PathInstructions{{{15, 20}, MOVE_TO_ABS},
                                {{105}, LINE_TO_HORIZONTAL_ABS},
                                {{5, 4, 0, 0, 1, 110, 24}, ARC_ABS},
                                {{66}, LINE_TO_VERTICAL_ABS},
                                {{5, 4, 0, 0, 1, 105, 70}, ARC_ABS},
                                {{15}, LINE_TO_HORIZONTAL_ABS},
                                {{5, 4, 0, 0, 1, 10, 66}, ARC_ABS},
                                {{24}, LINE_TO_VERTICAL_ABS},
                                {{5, 4, 0, 0, 1, 15, 20}, ARC_ABS}}));
    EXPECT_EQ(Rect::roundedPathInstructions(0, 0, 0, 10, 2, 2).size(), 9u);
}

TEST(GraphicElements, RoundedRectangleIsBuiltOnceUntilAValueChanges)
{
    auto rect = Rect::create();
    rect->setRect(lengths(10, 20, 100, 50));
    rect->setRx(5);
    rect->setRy(5);

    auto first = filledContext();
    rect->draw(first);
    EXPECT_EQ(first->only("arc").size(), 4u);
    EXPECT_TRUE(rect->cachedPath);
    const Rectangle extents = [&] {
        auto probe = filledContext();
        rect->shape(probe);
        return probe->pathExtents();
    }();
    EXPECT_EQ(extents, Rectangle(10, 20, 100, 50));

    auto second = filledContext();
    rect->draw(second);
    EXPECT_TRUE(second->only("arc").empty());
    EXPECT_EQ(second->only("appendPath").size(), 1u);

    // A new radius makes the cached outline stale, so the four arcs are issued again. A moved x
    // must have the same effect, or the extents would still begin at 10.
    rect->setRx(8);
    auto third = filledContext();
    rect->draw(third);
    EXPECT_EQ(third->only("arc").size(), 4u);

    rect->setX(Unit(30, Unit::PIXEL));
    auto moved = filledContext();
    rect->shape(moved);
    EXPECT_EQ(moved->pathExtents().getX(), 30);
}

TEST(GraphicElements, BoundingBoxFollowsTheContextTransformation)
{
    auto rect = Rect::create();
    rect->setRect(lengths(10, 10, 20, 10));
    auto plain = filledContext();
    // With no stroke width the box is the bare outline, and the scaled one is exactly double:
    // (10,10) with 20 by 10 turns into (20,20) with 40 by 20.
    plain->setStrokeWidth(0);
    const Rectangle box = rect->getBoundingBox(plain);
    EXPECT_EQ(box, Rectangle(10, 10, 20, 10));

    auto scaled = filledContext();
    scaled->setStrokeWidth(0);
    scaled->scale(Point2D(2, 2));
    const Rectangle doubled = rect->getBoundingBox(scaled);
    EXPECT_EQ(doubled.getWidth(), 2 * box.getWidth());
    EXPECT_EQ(doubled.getHeight(), 2 * box.getHeight());
    EXPECT_EQ(doubled.getOrigin(), Point2D(20, 20));
}

TEST(GraphicElements, ClonesAreSeparate)
{
    auto line = Line::create();
    line->p1 = {Unit(1, Unit::PIXEL), Unit(2, Unit::PIXEL)};
    line->setUserData("knob");
    auto lineCopy = std::dynamic_pointer_cast<Line>(line->clone());
    ASSERT_TRUE(lineCopy);
    // The copy must hand out itself here; a self reference taken over from the source would lead
    // callers back to the original element.
    EXPECT_EQ(lineCopy->getSelf(), lineCopy);
    EXPECT_EQ(lineCopy->getUserData(), "knob");
    lineCopy->p1.x = Unit(9, Unit::PIXEL);
    EXPECT_EQ(line->p1.x, Unit(1, Unit::PIXEL));

    auto text = Text::create();
    text->setText("a");
    auto textCopy = std::dynamic_pointer_cast<Text>(text->clone());
    textCopy->setText("b");
    EXPECT_EQ(text->getText(), "a");
    EXPECT_EQ(textCopy->getSelf(), textCopy);

    auto rect = Rect::create();
    rect->setRx(3);
    rect->setRy(3);
    rect->draw(filledContext());
    auto rectCopy = std::dynamic_pointer_cast<Rect>(rect->clone());
    EXPECT_EQ(rectCopy->cachedPath, rect->cachedPath);  // the immutable outline is shared
    rectCopy->setRx(1);
    EXPECT_EQ(rect->getRx(), 3);
    EXPECT_TRUE(rect->cachedPath);

    auto path = graphicElements::Path::create();
    path->setPathInstructions({{{1, 2}, pathInstruction::MOVE_TO_ABS}});
    auto pathCopy = std::dynamic_pointer_cast<graphicElements::Path>(path->clone());
    EXPECT_EQ(pathCopy->getPathInstructions(), path->getPathInstructions());
    EXPECT_NE(pathCopy, path);
}
