#include <gtest/gtest.h>

#include "drawing/DrawingSupport.h"
#include "vardun/tavik/cairo/CairoLinearPattern.h"
#include "vardun/tavik/cairo/CoverageMask.h"

#include <cairo.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using namespace vardun::tavik;
using drawing_test::makeImage;

namespace {

constexpr int kSize = 120;

/// A context on an image filled with one opaque colour, clipped to a box that cuts the shapes.
drawing_test::ImageContext backdrop()
{
    auto image = makeImage(kSize, kSize);
    cairo_t* cr = image.context->getCairoContext();
    cairo_set_source_rgb(cr, 0.12, 0.25, 0.41);
    cairo_paint(cr);
    image.context->clip(Rectangle(10.5, 12, 78, 70.25));
    return image;
}

/// The number of bytes in which two images of the same size differ.
int differingBytes(const CairoImageSurface::Ptr& a, const CairoImageSurface::Ptr& b)
{
    cairo_surface_t* sa = a->getCairoSurface();
    cairo_surface_t* sb = b->getCairoSurface();
    cairo_surface_flush(sa);
    cairo_surface_flush(sb);
    const int stride = cairo_image_surface_get_stride(sa);
    const unsigned char* pa = cairo_image_surface_get_data(sa);
    const unsigned char* pb = cairo_image_surface_get_data(sb);
    int differing = 0;
    for (int i = 0; i < stride * kSize; ++i)
        differing += pa[i] != pb[i] ? 1 : 0;
    return differing;
}

enum class Op { FILL, FILL_THEN_STROKE, STROKE };

struct ShapeCase {
    const char* name;
    Op op;
    std::function<void(IDrawContext&)> setUp;  // transformation, paints, line
    std::function<void(IDrawContext&)> shape;  // the outline
};

void circle(IDrawContext& c, double x, double y, double r)
{
    c.newSubPath();
    c.arc(Point2D(x, y), r, 0.0, 2 * M_PI);
    c.closePath();
}

/// Draws the case's shape with the plain operations, or through `fill` and `stroke` when given.
void drawCase(IDrawContext& context, const ShapeCase& c, ShapeCoverage* fill, ShapeCoverage* stroke)
{
    context.save();
    c.setUp(context);
    c.shape(context);
    switch (c.op) {
        case Op::FILL:
            fill ? context.fillKept(*fill) : context.fill();
            break;
        case Op::FILL_THEN_STROKE:
            fill ? context.fillPreserveKept(*fill) : context.fillPreserve();
            stroke ? context.strokeKept(*stroke) : context.stroke();
            break;
        case Op::STROKE:
            stroke ? context.strokeKept(*stroke) : context.stroke();
            break;
    }
    context.restore();
}

std::vector<ShapeCase> shapeCases()
{
    auto solid = [](double r, double g, double b, double a) {
        return [=](IDrawContext& c) {
            c.setFillColor(ColorRGBA(r, g, b, a));
            c.setStrokeColor(ColorRGBA(1.0 - r, g, 1.0 - b, a));
        };
    };
    return {
        {"a port's core: a filled and stroked circle at a fractional place", Op::FILL_THEN_STROKE,
         [=](IDrawContext& c) {
             c.translate(Point2D(20.37, 31.81));
             solid(0.85, 0.87, 0.89, 1.0)(c);
             c.setStrokeWidth(2.0);
         },
         [](IDrawContext& c) { circle(c, 12, 12, 8); }},
        {"a translucent ring cut by the clip", Op::STROKE,
         [=](IDrawContext& c) {
             c.translate(Point2D(4.5, 7.25));
             solid(1.0, 0.18, 0.18, 0.6)(c);
             c.setStrokeWidth(3.0);
         },
         [](IDrawContext& c) { circle(c, 12, 12, 6); }},
        {"an ellipse scaled apart, round joins", Op::FILL_THEN_STROKE,
         [=](IDrawContext& c) {
             c.translate(Point2D(60.2, 50.6));
             c.scale(Point2D(1.7, 0.8));
             solid(0.2, 0.7, 0.3, 0.9)(c);
             c.setStrokeWidth(2.5);
             c.setLineJoin(IDrawContext::LineJoin::ROUND);
         },
         [](IDrawContext& c) { circle(c, 0, 0, 18); }},
        {"a star filled even-odd with a gradient", Op::FILL,
         [](IDrawContext& c) {
             c.translate(Point2D(30.5, 40.125));
             auto gradient = std::make_shared<CairoLinearPattern>(Point2D(0, 0), Point2D(40, 30));
             gradient->addColorStop(ColorRGBA(1, 0, 0, 1), 0.0);
             gradient->addColorStop(ColorRGBA(0, 0, 1, 0.5), 1.0);
             c.setFillPattern(gradient);
             c.setFillRule(IDrawContext::FillRule::EVEN_ODD);
         },
         [](IDrawContext& c) {
             for (int i = 0; i < 5; ++i) {
                 const double angle = M_PI / 2 + i * 4 * M_PI / 5;
                 const Point2D p(20 + 18 * std::cos(angle), 20 - 18 * std::sin(angle));
                 i == 0 ? c.moveTo(p) : c.lineTo(p);
             }
             c.closePath();
         }},
    };
}

}  // namespace

namespace {

/// The largest difference of any channel between two images, and the bytes that differ by more
/// than `level` away from the backdrop's clip edges that lie between pixels (columns 10 and 88,
/// row 82, and a pixel either side), where cairo cuts an outline and a mask is weighed instead.
struct Difference {
    int largest = 0;
    int beyond = 0;
};
Difference compareImages(const CairoImageSurface::Ptr& a, const CairoImageSurface::Ptr& b, int level)
{
    cairo_surface_t* sa = a->getCairoSurface();
    cairo_surface_t* sb = b->getCairoSurface();
    cairo_surface_flush(sa);
    cairo_surface_flush(sb);
    const int stride = cairo_image_surface_get_stride(sa);
    const unsigned char* pa = cairo_image_surface_get_data(sa);
    const unsigned char* pb = cairo_image_surface_get_data(sb);
    const auto nearClipEdge = [](int x, int y) {
        return std::abs(x - 10) <= 1 || std::abs(x - 88) <= 1 || std::abs(y - 82) <= 1;
    };
    Difference d;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            for (int channel = 0; channel < 4; ++channel) {
                const int i = y * stride + 4 * x + channel;
                const int delta = std::abs(int(pa[i]) - int(pb[i]));
                d.largest = std::max(d.largest, delta);
                d.beyond += delta > level && !nearClipEdge(x, y) ? 1 : 0;
            }
    return d;
}

}  // namespace

// A shape looks the same at every drawing through its coverage, the first (which makes the mask)
// and the later ones (which lay the colour through it): a pane that redraws a live child over its
// picture of the others must get the pixels a full paint gets. And it looks as cairo draws it:
// a level apart at most, except at the pixels that a clip between pixels cuts.
TEST(KeptCoverage, aShapeLooksTheSameAtEveryDrawingAndAsCairoDrawsIt)
{
    for (const auto& c : shapeCases()) {
        ShapeCoverage fill, stroke;
        auto first = backdrop();
        drawCase(*first.context, c, &fill, &stroke);
        for (int drawing = 2; drawing <= 3; ++drawing) {
            auto again = backdrop();
            drawCase(*again.context, c, &fill, &stroke);
            EXPECT_EQ(differingBytes(first.surface, again.surface), 0) << c.name << ", drawing " << drawing;
        }
        auto plain = backdrop();
        drawCase(*plain.context, c, nullptr, nullptr);
        const Difference d = compareImages(plain.surface, first.surface, 1);
        EXPECT_EQ(d.beyond, 0) << c.name << ": more than a level apart away from the clip's edges";
        EXPECT_LT(d.largest, 128) << c.name;
        EXPECT_TRUE(fill.kept() != nullptr || stroke.kept() != nullptr) << c.name;
    }
}

// The kept mask is what is drawn while the state holds: a caller that changed its outline without
// forgetting would see the old one. So the drawing really goes through it, and forget() is what
// makes a changed outline show.
TEST(KeptCoverage, theKeptMaskIsDrawnUntilTheCallerForgetsIt)
{
    auto small = [](IDrawContext& c) { circle(c, 50, 50, 10); };
    auto large = [](IDrawContext& c) { circle(c, 50, 50, 25); };
    const ShapeCase first{"small", Op::FILL, [](IDrawContext& c) { c.setFillColor(ColorRGBA(1, 1, 0, 1)); }, small};
    const ShapeCase second{"large", Op::FILL, first.setUp, large};
    auto reference = [&](const ShapeCase& shape) {
        auto image = backdrop();
        ShapeCoverage fresh;
        drawCase(*image.context, shape, &fresh, nullptr);
        return image;
    };
    ShapeCoverage coverage;
    auto kept = backdrop();
    drawCase(*kept.context, first, &coverage, nullptr);
    auto stale = backdrop();
    drawCase(*stale.context, second, &coverage, nullptr);
    EXPECT_EQ(differingBytes(reference(first).surface, stale.surface), 0) << "the kept small circle is drawn";

    coverage.forget();
    auto forgotten = backdrop();
    drawCase(*forgotten.context, second, &coverage, nullptr);
    EXPECT_EQ(differingBytes(reference(second).surface, forgotten.surface), 0) << "after forget the large one";
}

// Whatever the mask was made under, a drawing under another state is cairo's own: the kept mask
// never shows where it was not made for.
TEST(KeptCoverage, aChangedStateOrAnUnsuitedDrawingIsDrawnByCairo)
{
    struct Change {
        const char* name;
        std::function<void(IDrawContext&)> apply;
    };
    const std::vector<Change> changes = {
        {"moved by a whole pixel", [](IDrawContext& c) { c.translate(Point2D(1, 0)); }},
        {"moved by a fraction", [](IDrawContext& c) { c.translate(Point2D(0, 0.25)); }},
        {"scaled", [](IDrawContext& c) { c.scale(Point2D(1.1, 1.1)); }},
        {"turned", [](IDrawContext& c) { c.rotate(0.3); }},
        {"a wider line", [](IDrawContext& c) { c.setStrokeWidth(4.0); }},
        {"square caps and miter joins",
         [](IDrawContext& c) {
             c.setLineCap(IDrawContext::LineCapStyle::SQUARE);
             c.setLineJoin(IDrawContext::LineJoin::BEVEL);
         }},
        {"a dash", [](IDrawContext& c) { c.setDash(std::make_shared<Dash>(Dash{{3.0, 2.0}, 0.0})); }},
        {"another operator",
         [](IDrawContext& c) {
             cairo_set_operator(dynamic_cast<CairoDrawContext&>(c).getCairoContext(), CAIRO_OPERATOR_XOR);
         }},
    };
    // An open arc, so that caps and joins show.
    auto arc = [](IDrawContext& c) { c.arc(Point2D(50, 45), 20, 0.3, 4.0); };
    auto base = [](IDrawContext& c) {
        c.setStrokeColor(ColorRGBA(0.9, 0.8, 0.1, 0.8));
        c.setStrokeWidth(2.0);
    };
    for (const auto& change : changes) {
        const ShapeCase before{"before", Op::STROKE, base, arc};
        const ShapeCase after{change.name, Op::STROKE,
                              [&](IDrawContext& c) {
                                  base(c);
                                  change.apply(c);
                              },
                              arc};
        ShapeCoverage coverage;
        auto scratch = backdrop();
        drawCase(*scratch.context, before, nullptr, &coverage);
        auto kept = backdrop();
        drawCase(*kept.context, after, nullptr, &coverage);
        ShapeCoverage fresh;
        auto reference = backdrop();
        drawCase(*reference.context, after, nullptr, &fresh);
        EXPECT_EQ(differingBytes(reference.surface, kept.surface), 0) << change.name;
        EXPECT_GT(differingBytes(scratch.surface, kept.surface), 0) << change.name << " changes nothing";
    }
}

// A shape larger than a mask may be is never kept: it is cairo's to draw each time, so an outline
// changed behind the coverage's back shows at once.
TEST(KeptCoverage, aLargeShapeIsNotKept)
{
    const double radius = std::sqrt(double(CoverageMask::kMaxPixels)) / 2 + 2;
    auto kept = makeImage(kSize, kSize);
    auto plain = makeImage(kSize, kSize);
    ShapeCoverage coverage;
    for (int drawing = 0; drawing < 3; ++drawing) {
        kept.context->setFillColor(ColorRGBA(0.5, 0.1, 0.9, 0.5));
        circle(*kept.context, 60, 60, radius);
        kept.context->fillKept(coverage);
    }
    kept.context->setFillColor(ColorRGBA(0.1, 0.9, 0.2, 1.0));
    circle(*kept.context, 60, 60, radius - 12);
    kept.context->fillKept(coverage);
    for (int drawing = 0; drawing < 3; ++drawing) {
        plain.context->setFillColor(ColorRGBA(0.5, 0.1, 0.9, 0.5));
        circle(*plain.context, 60, 60, radius);
        plain.context->fill();
    }
    plain.context->setFillColor(ColorRGBA(0.1, 0.9, 0.2, 1.0));
    circle(*plain.context, 60, 60, radius - 12);
    plain.context->fill();
    EXPECT_EQ(differingBytes(plain.surface, kept.surface), 0);
}
