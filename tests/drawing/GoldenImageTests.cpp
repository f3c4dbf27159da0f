// Scenes drawn through the drawing layer and compared with PNG files rendered on this platform
// (golden/). Regenerate them with CORVANE_UPDATE_GOLDEN=1 after a deliberate change, and look at them.

#include <gtest/gtest.h>

#include "drawing/DrawingSupport.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/graphicElements/shapes/Ellipse.h"
#include "vardun/tavik/svg/graphicElements/shapes/Path.h"
#include "vardun/tavik/text/FontCache.h"

using namespace vardun::tavik;
using drawing_test::makeImage;
using drawing_test::matchesGolden;
using Op = svg::graphicElements::pathInstruction::InstructionOp;

namespace {

// The path is drawn with whatever stroke and fill the context holds, so the caller sets colour and
// width first.
void drawPath(const IDrawContext::Ptr& ctx, const svg::graphicElements::PathInstructions& instructions)
{
    auto path = svg::graphicElements::Path::create();
    path->setPathInstructions(instructions);
    path->draw(ctx);
}

// Images start out transparent, so this gives the scene opaque white to blend onto. save() and
// restore() keep the white fill colour from leaking into what is drawn next.
void background(IDrawContext& ctx, int w, int h)
{
    ctx.save();
    ctx.setFillColor(ColorRGBA(1, 1, 1, 1));
    ctx.rect(Rectangle(0, 0, w, h));
    ctx.fill();
    ctx.restore();
}

}  // namespace

TEST(GoldenImages, FillsAndStrokes)
{
    auto image = makeImage(96, 64);
    auto& ctx = *image.context;
    background(ctx, 96, 64);
    ctx.setFillColor(ColorRGBA(0.9, 0.2, 0.1, 1));
    ctx.rect(Rectangle(4, 4, 40, 24));
    ctx.fill();
    ctx.setStrokeColor(ColorRGBA(0.1, 0.3, 0.8, 1));
    ctx.setStrokeWidth(4);
    ctx.setLineJoin(IDrawContext::LineJoin::ROUND);
    ctx.rect(Rectangle(52, 6, 36, 20));
    ctx.stroke();
    ctx.setFillColor(ColorRGBA(0.2, 0.7, 0.2, 0.6));
    ctx.rect(Rectangle(8, 34, 80, 24), 8);
    // fillPreserve() leaves the outline on the path for the stroke below; after a plain fill()
    // there would be nothing left to stroke. The stroke still uses the blue colour and round joins
    // set for the rectangle before.
    ctx.fillPreserve();
    ctx.setStrokeWidth(2);
    ctx.setLineCap(IDrawContext::LineCapStyle::ROUND);
    ctx.stroke();
    EXPECT_TRUE(matchesGolden(image.surface, "fills_strokes"));
}

TEST(GoldenImages, Dashes)
{
    auto image = makeImage(96, 48);
    auto& ctx = *image.context;
    background(ctx, 96, 48);
    ctx.setStrokeColor(ColorRGBA(0, 0, 0, 1));
    ctx.setStrokeWidth(3);
    const double offsets[] = {0, 4, 9};
    for (int i = 0; i < 3; ++i) {
        // One period is 10 on, 5 off, 2 on, 5 off, so 22 units, and each 88-unit line holds four.
        // The offset says how far into the period a line begins: 0 starts with a full dash, 4
        // leaves 6 units of it, 9 leaves 1.
        ctx.setDash(std::make_shared<Dash>(Dash{{10, 5, 2, 5}, offsets[i]}));
        ctx.moveTo(Point2D(4, 8 + i * 14));
        ctx.lineTo(Point2D(92, 8 + i * 14));
        ctx.stroke();
    }
    // The dash is context state and would otherwise carry over to the last line.
    ctx.setDash(nullptr);
    ctx.moveTo(Point2D(4, 44));
    ctx.lineTo(Point2D(92, 44));
    ctx.stroke();
    EXPECT_TRUE(matchesGolden(image.surface, "dashes"));
}

TEST(GoldenImages, EveryPathInstruction)
{
    auto image = makeImage(128, 96);
    background(*image.context, 128, 96);
    image.context->setStrokeColor(ColorRGBA(0, 0, 0.6, 1));
    image.context->setStrokeWidth(2);
    // Order matters, because relative and smooth instructions build on what came before. By SVG's
    // rules the first smooth cubic mirrors the control point (90, 50) about (100, 30) and so
    // starts towards (110, 10). Closing returns the current point to (8, 8), so the relative move
    // lands on (12, 88); counted from the arc's end at (10, 60) it would be (14, 140), below the
    // image.
    drawPath(image.context, {
        {{8, 8}, Op::MOVE_TO_ABS},
        {{20, 0}, Op::LINE_TO_REL},
        {{40}, Op::LINE_TO_HORIZONTAL_ABS},
        {{10}, Op::LINE_TO_HORIZONTAL_REL},
        {{20}, Op::LINE_TO_VERTICAL_ABS},
        {{10}, Op::LINE_TO_VERTICAL_REL},
        {{60, 30}, Op::LINE_TO_ABS},
        {{70, 10, 90, 50, 100, 30}, Op::CURVE_TO_CUBIC_ABS},
        {{120, 10, 120, 40}, Op::CURVE_TO_CUBIC_SMOOTH_ABS},
        {{0, 10, -10, 10, -10, 20}, Op::CURVE_TO_CUBIC_REL},
        {{-10, 10, -20, 0}, Op::CURVE_TO_CUBIC_SMOOTH_REL},
        {{80, 80, 70, 70}, Op::CURVE_TO_QUADRATIC_ABS},
        {{60, 70}, Op::CURVE_TO_QUADRATIC_SMOOTH_ABS},
        {{-5, 10, -10, 0}, Op::CURVE_TO_QUADRATIC_REL},
        {{-10, 0}, Op::CURVE_TO_QUADRATIC_SMOOTH_REL},
        {{10, 10, 0, 0, 1, -20, 0}, Op::ARC_REL},
        {{12, 6, 30, 1, 0, 10, 60}, Op::ARC_ABS},
        {{}, Op::CLOSE_PATH},
        {{4, 80}, Op::MOVE_TO_REL},
        {{10, 0, 0, 10, -10, 0}, Op::LINE_TO_REL},
        {{}, Op::CLOSE_PATH},
    });
    EXPECT_TRUE(matchesGolden(image.surface, "path_instructions"));
}

TEST(GoldenImages, GradientsWithStopsAndOpacity)
{
    auto image = makeImage(96, 64);
    auto& ctx = *image.context;
    background(ctx, 96, 64);
    ITavikFactory& f = *getTavikFactory();
    // The axis spans the rectangle's own width, x 4 to 44, so red sits on its left edge, yellow at
    // x = 24 and blue on its right edge.
    auto linear = f.createLinearPattern(Point2D(4, 0), Point2D(44, 0));
    linear->addColorStops({{ColorRGBA(1, 0, 0, 1), 0}, {ColorRGBA(1, 1, 0, 1), 0.5}, {ColorRGBA(0, 0, 1, 1), 1}});
    ctx.setFillPattern(linear);
    ctx.rect(Rectangle(4, 4, 40, 24));
    ctx.fill();
    // The upper rectangle is already painted and keeps full strength. The pattern is set again
    // after the change, so the context is sure to be given the new opacity.
    linear->setOpacity(0.4);
    ctx.setFillPattern(linear);
    ctx.rect(Rectangle(4, 34, 40, 24));
    ctx.fill();
    auto radial = f.createRadialPattern(Point2D(70, 30), 2, Point2D(70, 30), 22);
    radial->addColorStop(ColorRGBA(1, 1, 1, 1), 0);
    radial->addColorStop(ColorRGBA(0, 0.5, 0, 1), 1);
    // The corner (92, 60) is about 37 units from the centre, well past the outer radius of 22, so
    // the extend mode decides its colour. Reflected, the gradient runs from green back towards
    // white there.
    radial->setExtend(IPattern::Extend::REFLECT);
    ctx.setFillPattern(radial);
    ctx.rect(Rectangle(50, 4, 42, 56));
    ctx.fill();
    EXPECT_TRUE(matchesGolden(image.surface, "gradients"));
}

TEST(GoldenImages, SurfacePatternClipAndTransform)
{
    ITavikFactory& f = *getTavikFactory();
    auto tile = f.createImageSurface(8, 8);
    auto tileCtx = f.createContext(tile);
    tileCtx->setFillColor(ColorRGBA(0.8, 0.1, 0.6, 1));
    // Two squares on the diagonal, filled as one path; the other two quarters of the tile stay
    // transparent and let the background through.
    tileCtx->rect(Rectangle(0, 0, 4, 4));
    tileCtx->rect(Rectangle(4, 4, 4, 4));
    tileCtx->fill();

    auto image = makeImage(96, 64);
    auto& ctx = *image.context;
    background(ctx, 96, 64);
    auto paint = f.createSurfacePattern(tile);
    paint->setExtend(IPattern::Extend::REPEAT);
    // A clip can only be narrowed, never widened, within one saved state. Without the restore()
    // below, the turned rectangle around x = 70 would fall outside this clip, which ends at x =
    // 44.
    ctx.save();
    ctx.clip(Rectangle(4, 4, 40, 56));
    svg::graphicElements::addEllipsePath(ctx, Point2D(24, 32), 30, 20);
    ctx.setFillPattern(paint);
    ctx.fill();
    ctx.restore();

    ctx.save();
    // The call made last acts on the points first: scale, then turn, then move. The corner (10,
    // 10) becomes (15, 10), then about (8.4, 16), and lands near (78.4, 48). Scaling after the
    // turn would skew the rectangle.
    ctx.translate(Point2D(70, 32));
    ctx.rotate(0.5);
    ctx.scale(Point2D(1.5, 1));
    ctx.setFillColor(ColorRGBA(0.1, 0.4, 0.9, 1));
    ctx.rect(Rectangle(-10, -10, 20, 20));
    ctx.fill();
    ctx.restore();
    EXPECT_TRUE(matchesGolden(image.surface, "pattern_clip_transform"));
}

TEST(GoldenImages, Text)
{
    auto image = makeImage(160, 64);
    auto& ctx = *image.context;
    background(ctx, 160, 64);
    ctx.setFillColor(ColorRGBA(0, 0, 0, 1));
    ctx.setFont(Font("arial", 18, Font::Slant::NORMAL, Font::Weight::BOLD));
    ctx.moveTo(Point2D(4, 24));
    ctx.textPath("Corvane 1.0");
    ctx.fill();
    ctx.setFont(Font("arial", 14));
    ctx.setFillColor(ColorRGBA(0.6, 0, 0, 1));
    ctx.setStrokeWidth(0);
    ctx.moveTo(Point2D(4, 36));
    // Only the context and the string are passed, so font, colour and position must be set
    // beforehand. The line above takes the other route, as outlines on the path that fill()
    // paints.
    FontCache::instance().drawText(image.context, "in 1 / out 2");
    EXPECT_TRUE(matchesGolden(image.surface, "text"));
}
