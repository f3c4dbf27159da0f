/*
 * Draws and measures whole scene graphs and checks the results as recorded calls, pixels, pattern
 * matrices and one golden image. The Graph helper files elements, links them below a parent and
 * gives them styles; the scene graph turns the tree into a list of steps that save the context,
 * draw and restore it, so that styles and transformations reach the children and end with their
 * group. On that basis the tests cover hidden elements, gradients fitted to each shape, zero
 * extents, measured boxes, drawings cut in two at an element, and coverage kept between draws.
 */
#include <gtest/gtest.h>

#include "scenegraph/StyleRecordingContext.h"
#include "vardun/math/Transform2D.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/graphicElements/SceneGraph.h"
#include "vardun/tavik/svg/graphicElements/content/Compound.h"
#include "vardun/tavik/svg/graphicElements/content/Text.h"
#include "vardun/tavik/svg/graphicElements/KeptCoverage.h"
#include "vardun/tavik/svg/graphicElements/shapes/Arc.h"
#include "vardun/tavik/svg/graphicElements/shapes/Line.h"
#include "vardun/tavik/svg/graphicElements/shapes/Rect.h"
#include "vardun/tavik/svg/style/StyleDeclarations.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <vector>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace vardun::tavik::svg::graphicElements;
using scenegraph_test::StyleRecordingContext;
using scenegraph_test::styleOf;
using units::Unit;

namespace {

Rect::Ptr rectAt(double x, double y, double w, double h)
{
    auto r = Rect::create();
    r->setRect({{Unit(x, Unit::PIXEL), Unit(y, Unit::PIXEL)}, {Unit(w, Unit::PIXEL), Unit(h, Unit::PIXEL)}});
    return r;
}

// Owns one scene graph and builds it up. add() files an element before linking or styling it and
// hands back its concrete type, so that a test can go on to set p1 or rx. Without a parent the
// element is filed but unlinked, as the root and stray elements are.
struct Graph {
    SceneGraph::Ptr graph = SceneGraph::create();

    template <typename E>
    std::shared_ptr<E> add(std::shared_ptr<E> element, const IDrawable::Ptr& parent = {}, const char* style = nullptr)
    {
        graph->addElement(element);
        if (parent)
            graph->connectElements(parent, element);
        if (style)
            graph->setStyleRef(element, styleOf(style));
        return element;
    }
};

// The calls that show the order of the steps.
std::vector<std::string> stepCalls(const StyleRecordingContext& context)
{
    // Brackets and all but the first coordinate are cut off: save() becomes save and rect(1,0,5,5)
    // becomes rect(1. Rectangles are thus told apart by x alone, so those in one test need
    // different x values. Other calls, such as a line's, are left out.
    std::vector<std::string> out;
    for (const auto& c : context.calls)
        if (c == "save()" || c == "restore()")
            out.push_back(c.substr(0, c.size() - 2));
        else if (c.rfind("rect(", 0) == 0)
            out.push_back(c.substr(0, c.find(',')));
    return out;
}

}  // namespace

TEST(SceneGraphDrawing, ProcessListOfARootWithTwoLeaves)
{
    Graph g;
    auto root = g.add(Compound::create());
    auto a = g.add(rectAt(1, 0, 5, 5), root);
    auto b = g.add(Line::create(), root);
    // The list is worked off from its end: the Compound is drawn first, then Rect, then Line, and
    // the root's state is restored last. A leaf draws and restores in one step, while an element
    // with children needs a separate restore after them.
    EXPECT_EQ(g.graph->processListToString(),
              "{RestoreContextState, DrawAndRestoreContextState(Line), DrawAndRestoreContextState(Rect), Draw(Compound)}");
    EXPECT_EQ(SceneGraph::create()->processListToString(), "{}");

    // Filed but never linked below the root: neither drawn nor measured.
    auto stray = g.add(rectAt(50, 50, 5, 5));
    g.graph->setStyleRef(root, styleOf("fill: red"));
    auto context = StyleRecordingContext::onImage();
    g.graph->draw(context);
    // The outer pair belongs to the root, the first inner pair to a and the empty one to the line,
    // whose own calls stepCalls() leaves out. The stray would show up as rect(50.
    EXPECT_EQ(stepCalls(*context), (std::vector<std::string>{"save", "save", "rect(1", "restore", "save", "restore",
                                                             "restore"}));
    g.graph->updateBoundingBoxes(100, 100);
    EXPECT_EQ(g.graph->getBoundingBox(stray), Rectangle());
    EXPECT_TRUE(g.graph->getBoundingBox(a).isSet());
}

TEST(SceneGraphDrawing, HiddenElementsKeepSavesAndRestoresPaired)
{
    Graph g;
    auto root = g.add(Compound::create(), {}, "fill: red");
    auto group = g.add(rectAt(0, 0, 9, 9), root);
    auto child = g.add(rectAt(1, 1, 2, 2), group);
    auto leaf = g.add(rectAt(5, 5, 2, 2), root);

    g.graph->setVisible(group, false);
    g.graph->setVisible(child, true);
    auto hiddenGroup = StyleRecordingContext::onImage();
    g.graph->draw(hiddenGroup);
    // The group's own shape is not drawn, its visible child is; every save has its restore.
    EXPECT_EQ(stepCalls(*hiddenGroup), (std::vector<std::string>{"save", "save", "save", "rect(1", "restore", "restore",
                                                                 "save", "rect(5", "restore", "restore"}));

    g.graph->setVisible(group, true);
    g.graph->setVisible(leaf, false);
    auto hiddenLeaf = StyleRecordingContext::onImage();
    g.graph->draw(hiddenLeaf);
    // A hidden leaf leaves no save and restore behind, since nothing below it needs its state; the
    // hidden group above kept its pair for the sake of its child.
    EXPECT_EQ(stepCalls(*hiddenLeaf), (std::vector<std::string>{"save", "save", "rect(0", "save", "rect(1", "restore",
                                                                "restore", "restore"}));
}

TEST(SceneGraphDrawing, StylesAndTransformationsComposeDownTheTree)
{
    Graph g;
    auto root = g.add(Compound::create(), {}, "fill: #00ff00");
    auto group = g.add(Compound::create(), root, "fill: #0000ff");
    auto inherits = g.add(rectAt(0, 0, 10, 10), group);
    auto own = g.add(rectAt(20, 0, 10, 10), group, "fill: #ff0000");
    auto after = g.add(rectAt(40, 0, 10, 10), root);
    // The group's children move down by 20, so the blue one covers y 20 to 30 and is hit at
    // (5,25), while (5,5), where it would lie unmoved, stays empty.
    g.graph->setTransformation(group, vardun::math::translate2D(0, 20));
    auto image = drawing_test::makeImage(60, 40);
    g.graph->draw(image.context);
    const auto at = [&](int x, int y) { return drawing_test::pixelAt(image.surface, x, y); };
    EXPECT_EQ(at(5, 25).b, 255);
    EXPECT_EQ(at(25, 25).r, 255);
    EXPECT_EQ(at(45, 5).g, 255);  // the group's style and transformation ended with the group
    EXPECT_EQ(at(5, 5).a, 0);
    (void)inherits, (void)own, (void)after;

    // A shape whose context neither fills nor strokes builds no path.
    Graph bare;
    auto r = bare.add(Compound::create());
    bare.add(rectAt(0, 0, 5, 5), r, "fill: none");
    auto context = StyleRecordingContext::onImage();
    bare.graph->draw(context);
    EXPECT_TRUE(context->only("rect").empty());
}

TEST(SceneGraphDrawing, GradientsAreFittedToEachShape)
{
    Graph g;
    auto root = g.add(Compound::create());
    auto gradient = getTavikFactory()->createLinearPattern(Point2D(0, 0), Point2D(1, 1));
    const auto before = gradient->getMatrix();
    auto style = std::make_shared<Style>();
    style->setFillPattern(gradient);
    auto shape = g.add(rectAt(10, 20, 100, 50), root);
    g.graph->setStyleRef(shape, style);
    g.graph->draw(drawing_test::makeImage(200, 100).context);
    // Read from the right, the product takes a point of the shape into the unit square: (10,20)
    // goes to (0,0), and (110,70) first to (100,50) and then to (1,1). The matrix the gradient had
    // before the drawing is applied last.
    const auto expected = vardun::math::multiply3(
        vardun::math::multiply3(before, vardun::math::scale2D(1.0 / 100, 1.0 / 50)), vardun::math::translate2D(-10, -20));
    const auto fitted = gradient->getMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(fitted(r, c), expected(r, c), 1e-12);
    // The second draw must start from the gradient's original matrix; fitting the fitted one again
    // would multiply 1/100 by 1/100.
    g.graph->draw(drawing_test::makeImage(200, 100).context);
    EXPECT_NEAR(gradient->getMatrix()(0, 0), expected(0, 0), 1e-12);  // not fitted again on top

    // A zero-height box: the fill scale falls back to 1, a stroke paint is only translated.
    Graph flat;
    auto flatRoot = flat.add(Compound::create());
    auto fill = getTavikFactory()->createLinearPattern(Point2D(0, 0), Point2D(1, 0));
    auto stroke = getTavikFactory()->createLinearPattern(Point2D(0, 0), Point2D(1, 0));
    auto flatStyle = std::make_shared<Style>();
    flatStyle->setFillPattern(fill).setStrokePattern(stroke).setStrokeWidth(2);
    auto flatRect = flat.add(rectAt(10, 20, 100, 50), flatRoot);
    flat.graph->setStyleRef(flatRect, flatStyle);
    flat.graph->draw(drawing_test::makeImage(200, 100).context);
    EXPECT_NEAR(fill->getMatrix()(0, 0), 1.0 / 100, 1e-12);
    EXPECT_NEAR(fill->getMatrix()(1, 1), 1.0 / 50, 1e-12);
    EXPECT_EQ(stroke->getMatrix()(0, 0), 1.0);
    // The offset is taken from the outline's x of 10; half the stroke width of 2 does not enter,
    // or it would be -9.
    EXPECT_EQ(stroke->getMatrix()(0, 2), -10.0);
}

TEST(SceneGraphDrawing, ASharedGradientIsFittedPerElementWithoutShiftingTheOthers)
{
    Graph g;
    auto root = g.add(Compound::create());
    auto gradient = getTavikFactory()->createLinearPattern(Point2D(0, 0), Point2D(1, 0));
    gradient->addColorStop(ColorRGBA(1, 0, 0, 1), 0);
    gradient->addColorStop(ColorRGBA(0, 0, 1, 1), 1);
    auto style = std::make_shared<Style>();
    style->setFillPattern(gradient);
    auto left = g.add(rectAt(0, 0, 40, 10), root);
    auto right = g.add(rectAt(60, 0, 20, 10), root);
    g.graph->setStyleRef(left, style);
    g.graph->setStyleRef(right, styleOf(""));
    // Two separate styles now hold one gradient object, so fitting it for one rectangle would
    // spoil the other unless it is fitted anew for each shape drawn.
    g.graph->getStyleRef(right)->setFillPattern(gradient);
    for (int round = 0; round < 2; ++round) {
        auto image = drawing_test::makeImage(100, 10);
        g.graph->draw(image.context);
        // Each rectangle runs from red at its left edge to blue at its right edge.
        for (int x0 : {0, 60}) {
            // The samples sit just inside the edges: x 1 and 38 for the rectangle 40 wide, 61 and
            // 78 for the one 20 wide.
            const int w = x0 == 0 ? 40 : 20;
            EXPECT_GT(drawing_test::pixelAt(image.surface, x0 + 1, 5).r, 200) << x0 << " round " << round;
            EXPECT_GT(drawing_test::pixelAt(image.surface, x0 + w - 2, 5).b, 200) << x0 << " round " << round;
        }
    }
}

TEST(SceneGraphDrawing, ZeroExtentsDrawNothingAndKeepTheContextUsable)
{
    Graph g;
    auto root = g.add(Compound::create());
    auto gradient = getTavikFactory()->createLinearPattern(Point2D(0, 0), Point2D(1, 1));
    auto style = std::make_shared<Style>();
    style->setFillPattern(gradient).setStrokePattern(gradient).setStrokeWidth(1);
    // This box has neither width nor height, and that of the horizontal line below has no height,
    // so scaling by one over the extent would divide by zero.
    auto empty = g.add(rectAt(10, 10, 0, 0), root);
    g.graph->setStyleRef(empty, style);
    auto line = g.add(Line::create(), root);
    line->p1 = {Unit(0, Unit::PIXEL), Unit(5, Unit::PIXEL)};
    line->p2 = {Unit(30, Unit::PIXEL), Unit(5, Unit::PIXEL)};
    g.graph->setStyleRef(line, style);
    g.graph->setTransformation(root, vardun::math::scale2D(1, 1));
    auto image = drawing_test::makeImage(40, 20);
    EXPECT_NO_THROW(g.graph->draw(image.context));
    // cairo keeps an error in the context once it has occurred, for instance after a matrix that
    // cannot be inverted, so calls made after the drawing show whether the context is still
    // usable.
    EXPECT_NO_THROW(image.context->save());
    EXPECT_NO_THROW(image.context->restore());
    EXPECT_NO_THROW(g.graph->updateBoundingBoxes(0, 0));
    // A measuring size of zero: nothing fails, the boxes are still in place.
    EXPECT_TRUE(g.graph->getBoundingBox(line).isSet());
}

TEST(SceneGraphDrawing, MeasuredBoxes)
{
    Graph g;
    auto root = g.add(Compound::create(), {}, "fill: black; stroke: black; stroke-width: 1");
    auto leaf = g.add(rectAt(10, 10, 20, 20), root, "stroke-width: 4");
    auto group = g.add(Compound::create(), root, "stroke-width: 0");
    auto a = g.add(rectAt(0, 0, 10, 10), group);
    auto b = g.add(rectAt(20, 5, 10, 10), group);
    auto emptyGroup = g.add(Compound::create(), root);
    g.add(Compound::create(), emptyGroup);
    g.graph->updateBoundingBoxes(100, 100);

    // The leaf's own width of 4 replaces the inherited 1 and adds 2 on each side: 10 - 2 = 8 and
    // 20 + 4 = 24.
    EXPECT_EQ(g.graph->getBoundingBox(leaf), Rectangle(8, 8, 24, 24));
    EXPECT_EQ(g.graph->getBoundingBox(a), Rectangle(0, 0, 10, 10));
    EXPECT_EQ(g.graph->getBoundingBox(b), Rectangle(20, 5, 10, 10));
    // The group's box spans its children: x from 0 to 20 + 10 = 30, y from 0 to 5 + 10 = 15. Both
    // inherit the stroke width 0, so nothing is added around them.
    EXPECT_EQ(g.graph->getBoundingBox(group), Rectangle(0, 0, 30, 15));
    const double hi = std::numeric_limits<double>::max();
    // No shape below the group has lowered the origin from the largest double, so such a box tells
    // no position.
    EXPECT_EQ(g.graph->getBoundingBox(emptyGroup).getOrigin(), Point2D(hi, hi));

    // Not measured again until cleared, even for another size or transformation.
    g.graph->setTransformation(group, vardun::math::scale2D(2, 2));
    g.graph->computeBoundingBoxes(10, 10);
    EXPECT_EQ(g.graph->getBoundingBox(group), Rectangle());  // a new transformation object cleared them
    g.graph->updateBoundingBoxes(100, 100);
    EXPECT_EQ(g.graph->getBoundingBox(b), Rectangle(40, 10, 20, 20));  // doubles under scale(2)
    // The element already has a transformation object, so the values go into it and the boxes stay
    // as measured under scale 2. Code that changes a transformation a second time has to call
    // clearBoundingBoxes() before measuring.
    g.graph->setTransformation(group, vardun::math::scale2D(1, 1));  // copied into the same object
    g.graph->computeBoundingBoxes(100, 100);
    EXPECT_EQ(g.graph->getBoundingBox(b), Rectangle(40, 10, 20, 20));
    g.graph->clearBoundingBoxes();
    g.graph->updateBoundingBoxes(100, 100);
    EXPECT_EQ(g.graph->getBoundingBox(b), Rectangle(20, 5, 10, 10));
}

TEST(SceneGraphDrawing, HandBuiltGraphMatchesItsGoldenImage)
{
    Graph g;
    auto root = g.add(Compound::create(), {}, "stroke: black; stroke-width: 2; font-family: arial; font-size: 14");
    g.graph->setTransformation(root, vardun::math::scale2D(2, 2));
    auto panel = g.add(rectAt(5, 5, 110, 70), root, "fill: #e0e0e0");
    auto knob = g.add(rectAt(15, 15, 40, 25), root, "stroke-dasharray: 4 2");
    knob->setRx(6);
    knob->setRy(6);
    auto gradient = getTavikFactory()->createLinearPattern(Point2D(0, 0), Point2D(0, 1));
    gradient->addColorStop(ColorRGBA(1, 1, 0, 1), 0);
    gradient->addColorStop(ColorRGBA(1, 0, 0, 1), 1);
    g.graph->getStyleRef(knob)->setFillPattern(gradient);
    auto group = g.add(Compound::create(), root, "fill: #3060c0; stroke: none");
    // The group's shift counts in the root's doubled units: its first square lies at (60 + 0, 10 +
    // 5) = (60,15), which is (120,30) in pixels.
    g.graph->setTransformation(group, vardun::math::translate2D(60, 10));
    g.add(rectAt(0, 5, 20, 20), group);
    g.add(rectAt(25, 5, 20, 20), group, "fill: #20a040; fill-opacity: 0.5");
    auto line = g.add(Line::create(), root, "stroke: #c03030; stroke-width: 3; stroke-linecap: round");
    line->p1 = {Unit(10, Unit::PIXEL), Unit(55, Unit::PIXEL)};
    line->p2 = {Unit(50, Unit::PERCENT), Unit(55, Unit::PIXEL)};
    auto text = g.add(Text::create(), root, "fill: black; stroke: none");
    text->setText("Corvane");
    text->pos = {Unit(65, Unit::PIXEL), Unit(65, Unit::PIXEL)};

    auto image = drawing_test::makeImage(240, 160);
    g.graph->draw(image.context);
    EXPECT_TRUE(drawing_test::matchesGolden(image.surface, "scene_graph"));
}

namespace {

/// Every pixel of the image, row by row.
std::vector<std::uint32_t> pixelsOf(const drawing_test::ImageContext& image)
{
    cairo_surface_t* surface = image.surface->getCairoSurface();
    // cairo may still hold drawing that has not reached the memory; a flush is required before the
    // pixels are read directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint32_t> out;
    // The stride is the length of a row in bytes and can be more than width times 4, so y * stride
    // is added to the byte pointer before the cast to 32-bit pixels.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x]);
    return out;
}

int count(const std::vector<std::string>& calls, const std::string& name)
{
    return int(std::count(calls.begin(), calls.end(), name));
}

}  // namespace

// A drawing cut at an element draws in two halves what it draws whole: the steps before the element,
// then the element and what follows in the state its groups set (a moved, blue group here, under a
// hidden sibling). Each half pairs its saves and restores.
TEST(SceneGraphDrawing, ADrawingCutAtAnElementDrawsInTwoHalvesWhatItDrawsWhole)
{
    Graph g;
    auto root = g.add(Compound::create(), {}, "fill: #00ff00");
    auto first = g.add(rectAt(0, 0, 10, 10), root, "fill: #ff0000; fill-opacity: 0.5");
    auto group = g.add(Compound::create(), root, "fill: #0000ff");
    // Once the group is moved by (3,20), under covers x 3 to 33, cut 8 to 18 and over 15 to 25,
    // each overlapping the next. With translucent fills among them, a shape drawn twice or out of
    // order changes the pixels compared below.
    auto under = g.add(rectAt(0, 0, 30, 10), group, "fill-opacity: 0.6");
    auto cut = g.add(rectAt(5, 2, 10, 10), group);
    auto over = g.add(rectAt(12, 4, 10, 10), group, "fill: #ffff00; fill-opacity: 0.5");
    auto hidden = g.add(rectAt(0, 30, 60, 10), root);
    auto last = g.add(rectAt(40, 0, 10, 30), root, "fill-opacity: 0.7");
    g.graph->setTransformation(group, vardun::math::translate2D(3, 20));
    g.graph->setVisible(hidden, false);
    auto stray = rectAt(0, 0, 60, 40);  // not in the graph

    auto whole = drawing_test::makeImage(60, 40);
    g.graph->draw(whole.context);
    const auto expected = pixelsOf(whole);
    for (const auto& [name, at] : std::vector<std::pair<std::string, IDrawable::Ptr>>{
             {"the nested rectangle", cut}, {"the first leaf", first}, {"the group", group}, {"the last leaf", last},
             {"the group's first leaf", under}, {"the group's last leaf", over}, {"an element not drawn", stray}}) {
        auto halves = drawing_test::makeImage(60, 40);
        g.graph->drawPart(halves.context, at, SceneGraph::Part::BELOW);
        g.graph->drawPart(halves.context, at, SceneGraph::Part::FROM);
        EXPECT_EQ(pixelsOf(halves), expected) << name;
        for (const auto part : {SceneGraph::Part::BELOW, SceneGraph::Part::FROM}) {
            auto recorded = StyleRecordingContext::onImage();
            g.graph->drawPart(recorded, at, part);
            const auto steps = stepCalls(*recorded);
            EXPECT_EQ(count(steps, "save"), count(steps, "restore")) << name << ", part " << int(part);
        }
    }
    // The halves at the nested rectangle: below it the first leaf and the group's first, from it on
    // the rectangle blue and moved with its group, and what follows.
    auto below = StyleRecordingContext::onImage();
    g.graph->drawPart(below, cut, SceneGraph::Part::BELOW);
    EXPECT_EQ(below->only("rect"), (std::vector<std::string>{"rect(0,0,10,10)", "rect(0,0,30,10)"}));
    auto from = drawing_test::makeImage(60, 40);
    g.graph->drawPart(from.context, cut, SceneGraph::Part::FROM);
    const auto at = [&](int x, int y) { return drawing_test::pixelAt(from.surface, x, y); };
    // The moved rectangle covers x 8 to 18 and y 22 to 32, and the yellow one starts only at x 15.
    // The group's first leaf also reaches this point but belongs to the other half, so the blue
    // here comes from cut alone.
    EXPECT_EQ(at(9, 23).b, 255);  // the rectangle
    EXPECT_EQ(at(9, 23).g, 0);
    EXPECT_EQ(at(1, 1).a, 0);    // the first leaf is the other half's
    EXPECT_GT(at(45, 5).g, 0);  // the last leaf, back in the root's state
    EXPECT_EQ(at(45, 5).b, 0);
    EXPECT_EQ(at(5, 35).a, 0);   // hidden
}

namespace {

Arc::Ptr circleAt(double x, double y, double r)
{
    auto arc = Arc::create();
    arc->cx = Unit(x, Unit::PIXEL);
    arc->cy = Unit(y, Unit::PIXEL);
    arc->rx = Unit(r, Unit::PIXEL);
    return arc;
}

}  // namespace

// A port's ring drawn again and again: the coverage the graph keeps for it outlives a rebuild of
// the drawing order (a mark shown or hidden), and a changed outline is drawn as it is now, not as
// it was kept.
TEST(SceneGraphDrawing, AKeptRingFollowsItsOutlineThroughRebuiltDrawingOrders)
{
    Graph g;
    auto root = g.add(Compound::create(), {}, "fill: #d8dde3; stroke: #ffffff; stroke-width: 2");
    auto ring = g.add(circleAt(12.3, 12.7, 8), root);
    auto mark = g.add(circleAt(12.3, 12.7, 5), root, "fill: none; stroke: #ff2d2d; stroke-width: 3");
    auto drawn = [&](const Graph& graph) {
        auto image = drawing_test::makeImage(30, 30);
        // The fractional shift puts the ring's centre at (14.55,14.2), off the pixel grid, so its
        // edges are blended and small differences in coverage show in the pixels.
        image.context->translate(Point2D(2.25, 1.5));
        graph.graph->draw(image.context);
        return pixelsOf(image);
    };
    const auto first = drawn(g);
    for (int step = 0; step < 4; ++step) {
        // Even steps hide the mark and odd ones show it again. clearProcessList() makes the next
        // draw build its order anew; the odd steps must then match the first image to the pixel.
        g.graph->setVisible(mark, step % 2 == 1);
        g.graph->clearProcessList();
        if (step % 2 == 1)
            EXPECT_EQ(drawn(g), first) << "step " << step;
        else
            EXPECT_NE(drawn(g), first) << "step " << step << ": the mark is hidden";
    }
    // The radius is assigned directly, not through a call on the graph, so the kept coverage has
    // to be checked against the outline as it is now. The fresh graph has kept nothing and serves
    // as the reference.
    ring->rx = Unit(10, Unit::PIXEL);
    g.graph->clearProcessList();
    Graph fresh;
    auto freshRoot = fresh.add(Compound::create(), {}, "fill: #d8dde3; stroke: #ffffff; stroke-width: 2");
    fresh.add(circleAt(12.3, 12.7, 10), freshRoot);
    fresh.add(circleAt(12.3, 12.7, 5), freshRoot, "fill: none; stroke: #ff2d2d; stroke-width: 3");
    EXPECT_EQ(drawn(g), drawn(fresh)) << "the ring of the new radius";
}

// The store of one graph: an entry keeps what was kept for as long as its element and outline stay,
// and entries of elements gone are dropped as it grows.
TEST(SceneGraphDrawing, TheCoverageStoreForgetsChangedOutlinesAndElementsGone)
{
    struct Marker : ShapeCoverage::Kept {};
    KeptCoverage store;
    auto element = circleAt(0, 0, 1);
    // An entry is looked up by element and outline text together. The marker is empty, since only
    // its presence is checked.
    store.forElement(element, "r=1").fill.keep(std::make_unique<Marker>());
    EXPECT_NE(store.forElement(element, "r=1").fill.kept(), nullptr);
    EXPECT_EQ(store.forElement(element, "r=2").fill.kept(), nullptr);
    // The loop's pointer to each element ends with its round, which leaves the store with entries
    // for elements that are gone.
    for (int i = 0; i < 1000; ++i) {
        auto passing = circleAt(0, 0, 1);
        store.forElement(passing, "r=1").stroke.keep(std::make_unique<Marker>());
    }
    // If nothing were dropped, the store would hold 1001 elements. The bound is well above one
    // because entries are removed as the store grows, not at the moment an element goes.
    EXPECT_LE(store.size(), 130u);
    EXPECT_EQ(store.forElement(element, "r=2").fill.kept(), nullptr);
}
