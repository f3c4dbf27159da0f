// Discs painted from kept pictures: the same pixels as arc and fill wherever the picture is used,
// arc and fill where it cannot be, and a disc of another radius or colour drawn as such at once.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include "gui/components/circuit/ui/DiscStamp.h"
#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"

namespace kui = kel::gui::components::ui;
using vardun::tavik::ColorRGBA;
using vardun::tavik::Point2D;

namespace {

constexpr double kFullCircle = 6.283185307179586;
constexpr int kSide = 90;

/// A draw context that counts the pictures it paints.
class CountingContext : public vardun::tavik::CairoDrawContext {
public:
    using CairoDrawContext::CairoDrawContext;
    void drawSurface(const vardun::tavik::ISurface::Ptr& surface, double opacity) override
    {
        ++pictures;
        CairoDrawContext::drawSurface(surface, opacity);
    }
    int pictures = 0;
};

struct Canvas {
    vardun::tavik::CairoImageSurface::Ptr surface = vardun::tavik::createCairoImageSurface(kSide, kSide);
    std::shared_ptr<CountingContext> context = std::make_shared<CountingContext>(surface);

    Canvas()
    {
        // Something to paint over: an opaque half and a translucent band across it.
        context->rect(vardun::tavik::Rectangle(0, 0, kSide / 2, kSide));
        context->setFillColor(ColorRGBA(1, 1, 1, 1));
        context->fill();
        context->rect(vardun::tavik::Rectangle(0, 30, kSide, 25));
        context->setFillColor(ColorRGBA(0.1, 0.3, 0.8, 0.4));
        context->fill();
    }
    std::uint32_t at(int x, int y) const
    {
        cairo_surface_t* s = surface->getCairoSurface();
        cairo_surface_flush(s);
        return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                      y * cairo_image_surface_get_stride(s))[x];
    }
};

/// The largest difference of a channel between two canvases, and how many pixels are inked by the
/// disc in `drawn` (differ from a canvas with nothing on it).
struct Difference {
    int most = 0;
    int inked = 0;
};

Difference compare(const Canvas& drawn, const Canvas& filled)
{
    const Canvas bare;
    Difference d;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const std::uint32_t a = drawn.at(x, y), b = filled.at(x, y);
            for (int shift = 0; shift < 32; shift += 8)
                d.most = std::max(d.most, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
            d.inked += a != bare.at(x, y);
        }
    return d;
}

struct DiscCase {
    const char* name;
    Point2D offset;  // the context's translation
    double scale;
    Point2D centre;
    double radius;
    ColorRGBA colour;
    bool fromPicture;
};

/// The disc through the stamp on one canvas and by arc and fill on another.
void expectSameDisc(const DiscCase& c)
{
    Canvas drawn, filled;
    for (Canvas* canvas : {&drawn, &filled}) {
        canvas->context->translate(c.offset);
        canvas->context->scale(Point2D(c.scale, c.scale));
    }
    kui::DiscStamp::fill(drawn.context, c.centre, c.radius, c.colour);
    filled.context->arc(c.centre, c.radius, 0, kFullCircle);
    filled.context->setFillColor(c.colour);
    filled.context->fill();
    const Difference d = compare(drawn, filled);
    EXPECT_LE(d.most, 1) << c.name;
    EXPECT_GT(d.inked, 0) << c.name;
    EXPECT_EQ(drawn.context->pictures, c.fromPicture ? 1 : 0) << c.name;
    EXPECT_FALSE(drawn.context->hasCurrentPoint()) << c.name << ": no path left behind";
    EXPECT_EQ(drawn.context->getFillColor(), c.colour) << c.name;
}

}  // namespace

TEST(DiscStamp, paintsWhatArcAndFillPaint)
{
    const ColorRGBA black(0, 0, 0, 1), translucent(0.9, 0.2, 0.1, 0.6);
    const DiscCase cases[] = {
        {"centre on a pixel's corner", Point2D(0, 0), 1, Point2D(40, 42), 20, black, true},
        {"centre in a pixel's middle", Point2D(0, 0), 1, Point2D(40.5, 42.5), 20, black, true},
        {"moved by the context onto a middle", Point2D(7.25, 3), 1, Point2D(33.25, 40.5), 17.5, translucent, true},
        {"half off the image", Point2D(0, 0), 1, Point2D(4.5, 80), 20, translucent, true},
        {"centre elsewhere in a pixel", Point2D(0, 0), 1, Point2D(40.3, 42.7), 20, black, false},
        {"scaled", Point2D(0, 0), 1.5, Point2D(30, 30), 20, black, false},
        {"too wide to keep", Point2D(0, 0), 1, Point2D(40, 40), 300, black, false},
    };
    for (const DiscCase& c : cases)
        expectSameDisc(c);
}

TEST(DiscStamp, anotherRadiusOrColourIsDrawnAsSuchAtOnce)
{
    const Point2D centre(45.5, 45.5);
    // Each after the one before at the same place, as a node whose style or value changed; then more
    // pictures than are kept, and the first once more.
    const DiscCase cases[] = {
        {"first", Point2D(0, 0), 1, centre, 20, ColorRGBA(0, 0, 0, 1), true},
        {"smaller", Point2D(0, 0), 1, centre, 15, ColorRGBA(0, 0, 0, 1), true},
        {"another colour", Point2D(0, 0), 1, centre, 15, ColorRGBA(0.2, 0.6, 0.2, 1), true},
        {"another alpha", Point2D(0, 0), 1, centre, 15, ColorRGBA(0.2, 0.6, 0.2, 0.3), true},
    };
    for (const DiscCase& c : cases)
        expectSameDisc(c);
    for (int i = 0; i < kui::DiscStamp::kMaxPictures + 2; ++i)
        expectSameDisc({"one of many", Point2D(0, 0), 1, centre, 10.0 + i, ColorRGBA(0, 0, 1, 1), true});
    expectSameDisc(cases[0]);
}
