// Drawing under a clip: a leaf whose ink lies wholly outside the clip is left out, and what shows
// inside the clip is always what a drawing that measures nothing in advance (the first drawing of a
// fresh graph) puts there.

#include <gtest/gtest.h>

#include "scenegraph/StyleRecordingContext.h"
#include "vardun/math/Transform2D.h"
#include "vardun/tavik/svg/graphicElements/SceneGraph.h"
#include "vardun/tavik/svg/graphicElements/content/Compound.h"
#include "vardun/tavik/svg/graphicElements/content/Text.h"
#include "vardun/tavik/svg/graphicElements/shapes/Arc.h"
#include "vardun/tavik/svg/graphicElements/shapes/Line.h"
#include "vardun/tavik/svg/graphicElements/shapes/Rect.h"
#include "vardun/tavik/svg/style/StyleDeclarations.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace vardun::tavik::svg::graphicElements;
using scenegraph_test::StyleRecordingContext;
using scenegraph_test::styleOf;
using units::Unit;

namespace {

Unit px(double v) { return Unit(v, Unit::PIXEL); }

Rect::Ptr rectAt(double x, double y, double w, double h)
{
    auto r = Rect::create();
    r->setRect({{px(x), px(y)}, {px(w), px(h)}});
    return r;
}

Arc::Ptr circleAt(double cx, double cy, double r)
{
    auto a = Arc::create();
    a->cx = px(cx), a->cy = px(cy), a->rx = px(r);
    return a;
}

Line::Ptr lineFrom(const units::Point2D& p1, const units::Point2D& p2)
{
    auto l = Line::create();
    l->p1 = p1, l->p2 = p2;
    return l;
}

Text::Ptr textAt(double x, double y, const std::string& words)
{
    auto t = Text::create();
    t->pos = {px(x), px(y)};
    t->setText(words);
    return t;
}

/// A root with one element under it (and what else the case adds).
struct Scene {
    SceneGraph::Ptr graph = SceneGraph::create();
    IDrawable::Ptr root = Compound::create();

    Scene() { graph->addElement(root); }
    template <typename E>
    std::shared_ptr<E> add(std::shared_ptr<E> element, const char* style)
    {
        graph->addElement(element);
        graph->connectElements(root, element);
        graph->setStyleRef(element, styleOf(style));
        return element;
    }
};

/// A clip given on the device, and the drawing moved by a fraction of a pixel, as a child lands in a
/// scrolled circuit.
void enterClip(const IDrawContext::Ptr& context, const Rectangle& clip)
{
    context->clip(clip);
    context->translate(Point2D(0.25, 0.5));
}

std::vector<std::uint32_t> pixelsUnder(SceneGraph& graph, const Rectangle& clip)
{
    auto image = drawing_test::makeImage(60, 60);
    enterClip(image.context, clip);
    graph.draw(image.context);
    cairo_surface_t* surface = image.surface->getCairoSurface();
    cairo_surface_flush(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<std::uint32_t> out;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            out.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x]);
    return out;
}

bool anyInk(const std::vector<std::uint32_t>& pixels)
{
    return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0; });
}

using Build = std::function<void(Scene&)>;

}  // namespace

// Clips beside each kind's ink at the edge of what it reaches: the half line, a square cap, a fraction
// of a pixel. Each drawing of a graph that knows the outline from a whole drawing gives the pixels of
// a fresh graph drawn under the same clip.
TEST(ClippedDrawing, UnderAnyClipAKnownOutlineDrawsWhatAFreshDrawingDraws)
{
    const std::vector<std::pair<const char*, Build>> kinds = {
        {"stroked rectangle", [](Scene& s) { s.add(rectAt(20, 20, 20, 20), "fill: #3060c0; stroke: black; stroke-width: 6"); }},
        {"rounded rectangle",
         [](Scene& s) {
             auto r = s.add(rectAt(20, 20, 20, 20), "fill: none; stroke: red; stroke-width: 4");
             r->setRx(5), r->setRy(5);
         }},
        {"ring", [](Scene& s) { s.add(circleAt(30, 30, 12), "fill: none; stroke: #ff2d2d; stroke-width: 3"); }},
        {"square-capped line",
         [](Scene& s) {
             s.add(lineFrom({px(12), px(30)}, {px(40), px(30)}), "stroke: black; stroke-width: 6; stroke-linecap: square");
         }},
        {"text", [](Scene& s) { s.add(textAt(20, 36, "W8"), "fill: black; stroke: none; font-size: 14; font-family: arial"); }},
    };
    std::vector<Rectangle> clips;
    for (const double at : {2.0, 4.0, 6.0, 7.0, 7.5, 8.0, 9.0, 10.0, 12.0, 14.0, 16.0, 17.0, 17.5, 18.0, 19.0})
        clips.insert(clips.end(), {Rectangle(at, 25, 1.5, 10), Rectangle(25, at, 10, 1.5), Rectangle(59 - at, 25, 1.5, 10),
                                   Rectangle(25, 59 - at, 10, 1.5), Rectangle(at, at, 2, 2)});
    for (const auto& [name, build] : kinds) {
        Scene known;
        build(known);
        pixelsUnder(*known.graph, Rectangle(0, 0, 60, 60));
        int shown = 0;
        for (const auto& clip : clips) {
            Scene fresh;
            build(fresh);
            const auto expected = pixelsUnder(*fresh.graph, clip);
            shown += anyInk(expected) ? 1 : 0;
            EXPECT_EQ(pixelsUnder(*known.graph, clip), expected)
                << name << " under " << clip.getX() << "," << clip.getY() << " " << clip.getWidth() << "x" << clip.getHeight();
        }
        // The table reaches both sides of each edge.
        EXPECT_GT(shown, 0) << name;
        EXPECT_LT(shown, int(clips.size())) << name;
    }
}

TEST(ClippedDrawing, ALeafOutsideTheClipIsNotBuiltAndOnePartlyInsideIsDrawnWhole)
{
    Scene s;
    s.graph->setStyleRef(s.root, styleOf("fill: #00ff00"));
    s.add(rectAt(40, 40, 10, 10), "stroke: black; stroke-width: 2");
    s.add(rectAt(5, 5, 20, 20), "stroke: black; stroke-width: 2");
    auto after = s.add(rectAt(30, 5, 4, 4), "fill-opacity: 1");
    (void)after;
    const Rectangle clip(0, 0, 36, 12);
    for (int round = 0; round < 2; ++round) {
        auto context = StyleRecordingContext::onImage(60, 60);
        enterClip(context, clip);
        s.graph->draw(context);
        const auto rects = context->only("rect(");
        // The first drawing measures every outline; from then on the one outside is left out.
        if (round == 0)
            EXPECT_EQ(rects.size(), 3u);
        else
            EXPECT_EQ(rects, (std::vector<std::string>{"rect(5,5,20,20)", "rect(30,5,4,4)"}));
        EXPECT_EQ(std::count(context->calls.begin(), context->calls.end(), "save()"),
                  std::count(context->calls.begin(), context->calls.end(), "restore()"));
    }
    // The leaf after the one left out still draws in the root's state.
    Scene fresh;
    fresh.graph->setStyleRef(fresh.root, styleOf("fill: #00ff00"));
    fresh.add(rectAt(40, 40, 10, 10), "stroke: black; stroke-width: 2");
    fresh.add(rectAt(5, 5, 20, 20), "stroke: black; stroke-width: 2");
    fresh.add(rectAt(30, 5, 4, 4), "fill-opacity: 1");
    EXPECT_EQ(pixelsUnder(*s.graph, clip), pixelsUnder(*fresh.graph, clip));
}

// An outline measured outside the clip and then changed in place (moved by its own or its group's
// transformation, given other values, a wider line) into the clip is drawn there at once.
TEST(ClippedDrawing, AChangedOutlineOrTransformationIsNotLeftOutWithAStaleBox)
{
    // Builds the case's element and answers the change that takes it into the clip.
    using Case = std::function<std::function<void()>(Scene&)>;
    const std::vector<std::pair<const char*, Case>> cases = {
        {"own transformation",
         [](Scene& s) -> std::function<void()> {
             auto r = s.add(rectAt(40, 40, 10, 10), "fill: blue");
             s.graph->setTransformation(r, vardun::math::translate2D(0, 0));
             return [&s, r] { s.graph->setTransformation(r, vardun::math::translate2D(-30, -35)); };
         }},
        {"group's transformation",
         [](Scene& s) -> std::function<void()> {
             auto group = Compound::create();
             s.graph->addElement(group);
             s.graph->connectElements(s.root, group);
             s.graph->setTransformation(group, vardun::math::translate2D(0, 0));
             auto r = rectAt(20, 40, 10, 10);
             s.graph->addElement(r);
             s.graph->connectElements(group, r);
             s.graph->setStyleRef(r, styleOf("fill: blue"));
             return [&s, group] { s.graph->setTransformation(group, vardun::math::translate2D(0, -35)); };
         }},
        {"rectangle's values",
         [](Scene& s) -> std::function<void()> {
             auto r = s.add(rectAt(40, 40, 10, 10), "fill: blue");
             return [r] { r->setY(px(2)); };
         }},
        {"circle's centre",
         [](Scene& s) -> std::function<void()> {
             auto c = s.add(circleAt(45, 45, 5), "fill: blue");
             return [c] { c->cy = px(6); };
         }},
        {"line's end",
         [](Scene& s) -> std::function<void()> {
             auto l = s.add(lineFrom({px(40), px(40)}, {px(50), px(50)}), "stroke: blue; stroke-width: 2");
             return [l] { l->p2 = {px(30), px(5)}; };
         }},
        {"text's words",
         [](Scene& s) -> std::function<void()> {
             auto t = s.add(textAt(2, 10, "."), "fill: black; font-size: 12; font-family: arial");
             return [t] { t->setText("................"); };
         }},
        {"line width",
         [](Scene& s) -> std::function<void()> {
             auto r = s.add(rectAt(35, 30, 10, 10), "fill: none; stroke: blue; stroke-width: 2");
             return [&s, r] { s.graph->getStyleRef(r)->setStrokeWidth(50); };
         }},
        // Measured under a clip 8 wide (the end at 4), drawn under one 48 wide (the end at 24).
        {"percentage, which follows the clip",
         [](Scene& s) -> std::function<void()> {
             s.add(lineFrom({px(2), px(6)}, {Unit(50, Unit::PERCENT), px(6)}), "stroke: blue; stroke-width: 2");
             return [] {};
         }},
    };
    const Rectangle clip(12, 0, 48, 12);
    for (const auto& [name, build] : cases) {
        const bool followsClip = std::string(name).rfind("percentage", 0) == 0;
        Scene s;
        const auto change = build(s);
        pixelsUnder(*s.graph, followsClip ? Rectangle(0, 0, 8, 60) : Rectangle(0, 0, 60, 60));
        if (!followsClip)
            EXPECT_FALSE(anyInk(pixelsUnder(*s.graph, clip))) << name;
        change();
        Scene fresh;
        build(fresh)();
        const auto expected = pixelsUnder(*fresh.graph, clip);
        ASSERT_TRUE(anyInk(expected)) << name;
        EXPECT_EQ(pixelsUnder(*s.graph, clip), expected) << name;
    }
}
