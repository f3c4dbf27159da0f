// The drawing layer against cairo itself: filling and stroking through the draw context, drawing a
// path element, and drawing a label through the glyph font cache against cairo's own text drawing.

#include <benchmark/benchmark.h>

#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/svg/graphicElements/shapes/Path.h"
#include "vardun/tavik/text/FontCache.h"

#include <cairo.h>

using namespace vardun::tavik;

namespace {

constexpr int kSize = 256;
const char* const kLabel = "out 12 / Gain";

// Each benchmark calls this for a context over its own blank image, so colours, fonts and paths
// set by one never reach the next.
CairoDrawContext::Ptr makeContext()
{
    return std::make_shared<CairoDrawContext>(createCairoImageSurface(kSize, kSize));
}

void BM_FillAndStroke_DrawContext(benchmark::State& state)
{
    auto ctx = makeContext();
    ctx->setFillColor(ColorRGBA(0.2, 0.4, 0.8, 1));
    ctx->setStrokeColor(ColorRGBA(0, 0, 0, 1));
    int i = 0;
    for (auto _ : state) {
        // Steps the left edge through 0 to 199 and starts again. At 199 the 40 wide rectangle ends
        // at 239, still inside the 256 pixel image, so no pass is cheapened by clipping.
        const double x = (i++ % 200);
        ctx->rect(Rectangle(x, 10, 40, 30));
        ctx->fillPreserve();
        ctx->stroke();
    }
}
BENCHMARK(BM_FillAndStroke_DrawContext);

void BM_FillAndStroke_Cairo(benchmark::State& state)
{
    auto ctx = makeContext();
    cairo_t* cr = ctx->getCairoContext();
    // Both patterns are made before the loop, so a pass pays for switching sources but not for
    // creating them.
    cairo_pattern_t* fill = cairo_pattern_create_rgba(0.2, 0.4, 0.8, 1);
    cairo_pattern_t* stroke = cairo_pattern_create_rgba(0, 0, 0, 1);
    int i = 0;
    for (auto _ : state) {
        const double x = (i++ % 200);
        cairo_rectangle(cr, x, 10, 40, 30);
        // A cairo context holds a single source for filling and stroking alike, so it has to be
        // switched before each of the two. The preserving fill keeps the rectangle for the stroke,
        // which then clears it; otherwise rectangles would pile up from pass to pass.
        cairo_set_source(cr, fill);
        cairo_fill_preserve(cr);
        cairo_set_source(cr, stroke);
        cairo_stroke(cr);
    }
    // Drops the references from creation; the context holds its own on the source still set.
    cairo_pattern_destroy(fill);
    cairo_pattern_destroy(stroke);
}
BENCHMARK(BM_FillAndStroke_Cairo);

void BM_PathElement(benchmark::State& state)
{
    using Op = svg::graphicElements::pathInstruction::InstructionOp;
    auto ctx = makeContext();
    ctx->setStrokeColor(ColorRGBA(0, 0, 0, 1));
    auto path = svg::graphicElements::Path::create();
    // The twelve numbers are two cubic segments, ending at (100, 20) and (200, 20). The smooth
    // cubic mirrors the last control point (160, 40) about (200, 20), giving (240, 0); the smooth
    // quadratic likewise gets (50, 50). The arc runs from (50, 100) to (10, 100), and closing
    // returns to (10, 10).
    path->setPathInstructions({{{10, 10}, Op::MOVE_TO_ABS},
                               {{40, 0, 60, 40, 100, 20, 140, 0, 160, 40, 200, 20}, Op::CURVE_TO_CUBIC_ABS},
                               {{240, 60, 200, 100}, Op::CURVE_TO_CUBIC_SMOOTH_ABS},
                               {{150, 150, 100, 100}, Op::CURVE_TO_QUADRATIC_ABS},
                               {{50, 100}, Op::CURVE_TO_QUADRATIC_SMOOTH_ABS},
                               {{30, 30, 0, 0, 1, -40, 0}, Op::ARC_REL},
                               {{}, Op::CLOSE_PATH}});
    for (auto _ : state)
        path->draw(ctx);
}
BENCHMARK(BM_PathElement);

void BM_Text_FontCache(benchmark::State& state)
{
    auto ctx = makeContext();
    ctx->setFont(Font("arial", 11));
    ctx->setFillColor(ColorRGBA(0, 0, 0, 1));
    ctx->setStrokeWidth(0);
    FontCache::instance().drawText(ctx, kLabel);  // builds the glyph map once
    for (auto _ : state) {
        ctx->moveTo(Point2D(10, 10));
        FontCache::instance().drawText(ctx, kLabel);
    }
}
BENCHMARK(BM_Text_FontCache);

void BM_Text_Cairo(benchmark::State& state)
{
    auto ctx = makeContext();
    cairo_t* cr = ctx->getCairoContext();
    cairo_select_font_face(cr, "arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (auto _ : state) {
        // Showing text leaves the current point after the last glyph, so without this the label
        // would wander out of the image. The y of 20 is the baseline.
        cairo_move_to(cr, 10, 20);
        cairo_show_text(cr, kLabel);
    }
}
BENCHMARK(BM_Text_Cairo);

void BM_Text_CairoPath(benchmark::State& state)
{
    auto ctx = makeContext();
    ctx->setFillColor(ColorRGBA(0, 0, 0, 1));
    for (auto _ : state) {
        ctx->moveTo(Point2D(10, 20));
        // Goes by way of the label's outline, filled anew on every pass, where the other two text
        // rows draw glyphs directly.
        ctx->textPath(kLabel);
        ctx->fill();
    }
}
BENCHMARK(BM_Text_CairoPath);

void BM_GlyphMapBuild(benchmark::State& state)
{
    double size = 8.0;
    for (auto _ : state) {
        FontCache::GlyphMapKey key;
        key.font = Font("arial", size);
        size += 0.001;  // a new key each time
        benchmark::DoNotOptimize(FontCache::instance().getGlyphMap(key));
    }
}
// The count is fixed because trial runs of growing length would each start again at size 8.0 and
// ask for keys already built. Fifty passes cover sizes 8.000 to 8.049.
BENCHMARK(BM_GlyphMapBuild)->Iterations(50);

}  // namespace
