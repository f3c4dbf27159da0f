// A knob's SVG component paints what lies below the handle from a picture and draws only the handle
// at each paint. Whatever the angle, the place's fraction of a pixel and the scale, a full paint and a
// repaint of the handle's box show the same pixels as a full paint of a fresh component, and no more
// than rounding apart from the document drawn whole; a change of the look, the size, the scale, the
// place or the document after the picture was made shows at the next paint. No window: the component
// paints straight into an image.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "vardun/tavik/cairo/CairoDrawContext.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"
#include "vardun/tavik/components/models/DefaultBoundedRangeModel.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/drawing/ITavikFactory.h"

namespace {

using namespace vardun::tavik;
using namespace vardun::tavik::components;

// A halo and a core below the knob, translucent and stroked as the circuit's knobs are.
const std::string kKnob =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
    "<circle id='halo' class='tavik' cx='20' cy='20' r='19' style='fill:#ffd54a; fill-opacity:0.5; stroke:none'/>"
    "<path id='half' class='tavik' d='M 20 1 A 19 19 0 0 0 20 39 L 20 34.5 A 14.5 14.5 0 0 1 20 5.5 Z' "
    "style='fill:#ff5a3c; fill-opacity:0.5; stroke:none'/>"
    "<circle id='core' class='tavik' cx='20' cy='20' r='13' style='fill:#30363d; stroke:white; stroke-width:2'/>"
    "<g id='knob' class='tavik tavik-knob' transform='translate(20,20)'>"
    "<g id='handle' class='tavik tavik-knob-handle'>"
    "<circle cx='0' cy='0' r='10' style='fill:#e8eaed; stroke:black; stroke-width:1'/>"
    "<line x1='0' y1='3' x2='0' y2='9' style='stroke:#30363d; stroke-width:3'/></g></g></svg>";

constexpr int kSide = 100;

/// Where the component's origin lies in the image, and its scale.
struct Place {
    double x, y, scale;
};

SvgComponent::Ptr knobComponent(double value, const std::string& document = kKnob)
{
    auto component = SvgComponent::create();
    component->setSvgString(document);
    component->setBounds(Rectangle(0, 0, 40, 40));
    component->doLayout();
    component->getDummyById("#knob")->getModel<DefaultBoundedRangeModel>()->setValue(value);
    return component;
}

void setValue(const SvgComponent& component, double value)
{
    component.getDummyById("#knob")->getModel<DefaultBoundedRangeModel>()->setValue(value);
}

class Picture {
public:
    Picture()
        : m_image(std::make_shared<CairoImageSurface>(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide))),
          m_surface(m_image->getCairoSurface())
    {
    }

    /// The background, then the component, both inside `area` (whole device pixels) when given.
    void paint(SvgComponent& component, const Place& place, const Rectangle* area = nullptr)
    {
        auto context = getTavikFactory()->createContext(m_image);
        if (area != nullptr)
            context->clip(*area);
        context->setFillColor(ColorRGBA(0.16, 0.43, 0.62, 1));
        context->rect(Rectangle(0, 0, kSide, kSide));
        context->fill();
        context->translate(Point2D(place.x, place.y));
        context->scale(Point2D(place.scale, place.scale));
        context->clip(Rectangle(0, 0, component.getWidth(), component.getHeight()));  // as a component draws
        component.drawComponent(context);
        cairo_surface_flush(m_surface);
    }

    std::vector<std::uint32_t> pixels() const
    {
        const int stride = cairo_image_surface_get_stride(m_surface);
        const unsigned char* data = cairo_image_surface_get_data(m_surface);
        std::vector<std::uint32_t> out;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                out.push_back(reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xffffffu);
        return out;
    }

private:
    CairoImageSurface::Ptr m_image;
    cairo_surface_t* m_surface;
};

/// The largest difference of one channel between two pictures.
int largestDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    int largest = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)));
    return largest;
}

/// The document drawn whole at every paint, as it was before pictures.
std::vector<std::uint32_t> drawnWhole(double value, const Place& place, const std::string& document = kKnob)
{
    const auto component = knobComponent(value, document);
    component->setPictureBelow({});
    Picture picture;
    picture.paint(*component, place);
    return picture.pixels();
}

std::vector<std::uint32_t> paintedFresh(double value, const Place& place)
{
    const auto component = knobComponent(value);
    Picture picture;
    picture.paint(*component, place);
    return picture.pixels();
}

/// The handle's reach (a circle of 11 around the knob's centre), out to whole device pixels.
Rectangle handleArea(const Place& place)
{
    const double x0 = std::floor(place.x + place.scale * 9), y0 = std::floor(place.y + place.scale * 9);
    const double x1 = std::ceil(place.x + place.scale * 31), y1 = std::ceil(place.y + place.scale * 31);
    return Rectangle(x0, y0, x1 - x0, y1 - y0);
}

struct Turn {
    Place place;
    double value;
};

// One component goes through every step: each turns the knob, most also move it by a fraction of a
// pixel or scale it, so a picture made for the step before no longer lines up.
TEST(SvgPictureBelow, aTurnAtAnyPlaceShowsWhatAFullPaintShowsAndWhatTheWholeDocumentShows)
{
    const std::vector<Turn> turns = {
        {{10, 10, 1}, 0.0},           {{10, 10, 1}, 0.37},         {{10.25, 10.5, 1}, 0.52},
        {{10.25, 10.5, 1}, 0.53},     {{9.75, 10.125, 1}, 0.9},    {{30.5, 12.75, 1}, 0.1},
        {{10.4, 9.6, 1.5}, 0.66},     {{10.4, 9.6, 1.5}, 0.2},     {{11, 31.3, 0.75}, 1.0},
        {{11, 31.3, 1}, 0.75},
    };
    const auto component = knobComponent(0.5);
    Picture shown;
    std::vector<std::uint32_t> before;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const Turn& turn = turns[i];
        const std::string step = "step " + std::to_string(i);
        // The handle's box repainted over a full paint of the angle before, at the same place.
        shown.paint(*component, turn.place);
        before = shown.pixels();
        setValue(*component, turn.value);
        const Rectangle area = handleArea(turn.place);
        shown.paint(*component, turn.place, &area);
        const auto repainted = shown.pixels();
        const auto fresh = paintedFresh(turn.value, turn.place);
        EXPECT_EQ(largestDifference(repainted, fresh), 0) << step << ": the handle's box repainted";
        shown.paint(*component, turn.place);
        EXPECT_EQ(largestDifference(shown.pixels(), fresh), 0) << step << ": a full paint";
        EXPECT_LE(largestDifference(fresh, drawnWhole(turn.value, turn.place)), 2) << step;
        if (i > 0 && turns[i - 1].place.x == turn.place.x)
            EXPECT_GT(largestDifference(before, fresh), 40) << step << ": the turn does not show";
    }
}

// The picture is made for one look, size, scale, place and document; each change below shows at the
// next paint.
TEST(SvgPictureBelow, aChangeOfTheLookTheSizeTheScaleOrTheDocumentShowsAtTheNextPaint)
{
    const Place place{10.25, 10.5, 1};
    const auto component = knobComponent(0.3);
    const auto reference = knobComponent(0.3);
    reference->setPictureBelow({});
    Picture shown, expected;
    shown.paint(*component, place);  // the picture is made
    std::vector<std::uint32_t> last = shown.pixels();
    const std::string other = std::string(kKnob).replace(kKnob.find("#30363d"), 7, "#c02020");
    struct Change {
        const char* name;
        std::function<void(SvgComponent&)> apply;
        /// Where the component is painted from this change on.
        Place place;
    };
    const std::vector<Change> changes = {
        {"a colour below the handle", [](SvgComponent& c) { c.getDummyById("#core")->setBackgroundColor(ColorRGBA(0, 1, 0, 1)); }, place},
        {"a part below the handle hidden", [](SvgComponent& c) { c.getDummyById("#halo")->setVisible(false); }, place},
        {"a larger size, stretched",
         [](SvgComponent& c) {
             c.setStretchToFit(true);
             c.setBounds(Rectangle(0, 0, 60, 60));
             c.doLayout();
         },
         place},
        {"a zoom", [](SvgComponent&) {}, {10.25, 10.5, 1.25}},
        {"a move by a fraction of a pixel", [](SvgComponent&) {}, {10.75, 10.25, 1.25}},
        {"another document",
         [&](SvgComponent& c) {
             c.setSvgString(other);
             c.setBounds(Rectangle(0, 0, 40, 40));
             c.doLayout();
             setValue(c, 0.3);
         },
         {10.75, 10.25, 1.25}},
    };
    for (const Change& change : changes) {
        change.apply(*component);
        change.apply(*reference);
        reference->setPictureBelow({});
        shown.paint(*component, change.place);
        expected.paint(*reference, change.place);
        EXPECT_LE(largestDifference(shown.pixels(), expected.pixels()), 2) << change.name;
        EXPECT_GT(largestDifference(shown.pixels(), last), 40) << change.name << " does not show";
        last = shown.pixels();
    }
}

}  // namespace
