// An SVG component paints from pictures of its document. A knob's paints what lies below the handle
// from a picture and draws only the handle at each paint: whatever the angle, the place's fraction of
// a pixel and the scale, a full paint and a repaint of the handle's box show the same pixels as a full
// paint of a fresh component, and no more than rounding apart from the document drawn whole; a change
// of the look, the size, the scale, the place or the document after the picture was made shows at the
// next paint. A node's or a port's look keeps a picture of each look it shows: a mark that comes back
// is painted from its picture, and whatever led to a look, it shows as on a fresh component. No
// window: the component paints straight into an image.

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
#include "vardun/tavik/drawing/DevicePicture.h"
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

SvgComponent::Ptr knobComponent(double value, const std::string& document = kKnob, bool fromPictures = false)
{
    auto component = SvgComponent::create();
    component->setSvgString(document);
    component->setBounds(Rectangle(0, 0, 40, 40));
    component->doLayout();
    component->setDrawnFromPictures(fromPictures);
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

std::vector<std::uint32_t> paintedFresh(double value, const Place& place, bool fromPictures = false)
{
    const auto component = knobComponent(value, kKnob, fromPictures);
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
// pixel or scale it, so a picture made for the step before no longer lines up. The same for a knob
// drawn from whole pictures.
TEST(SvgPictureBelow, aTurnAtAnyPlaceShowsWhatAFullPaintShowsAndWhatTheWholeDocumentShows)
{
  for (const bool fromPictures : {false, true}) {
    const std::vector<Turn> turns = {
        {{10, 10, 1}, 0.0},           {{10, 10, 1}, 0.37},         {{10.25, 10.5, 1}, 0.52},
        {{10.25, 10.5, 1}, 0.53},     {{9.75, 10.125, 1}, 0.9},    {{30.5, 12.75, 1}, 0.1},
        {{10.4, 9.6, 1.5}, 0.66},     {{10.4, 9.6, 1.5}, 0.2},     {{11, 31.3, 0.75}, 1.0},
        {{11, 31.3, 1}, 0.75},
    };
    const auto component = knobComponent(0.5, kKnob, fromPictures);
    Picture shown;
    std::vector<std::uint32_t> before;
    for (std::size_t i = 0; i < turns.size(); ++i) {
        const Turn& turn = turns[i];
        const std::string step = std::string(fromPictures ? "whole pictures, " : "") + "step " + std::to_string(i);
        // The handle's box repainted over a full paint of the angle before, at the same place.
        shown.paint(*component, turn.place);
        before = shown.pixels();
        setValue(*component, turn.value);
        const Rectangle area = handleArea(turn.place);
        shown.paint(*component, turn.place, &area);
        const auto repainted = shown.pixels();
        const auto fresh = paintedFresh(turn.value, turn.place, fromPictures);
        EXPECT_EQ(largestDifference(repainted, fresh), 0) << step << ": the handle's box repainted";
        shown.paint(*component, turn.place);
        EXPECT_EQ(largestDifference(shown.pixels(), fresh), 0) << step << ": a full paint";
        EXPECT_LE(largestDifference(fresh, drawnWhole(turn.value, turn.place)), 2) << step;
        if (i > 0 && turns[i - 1].place.x == turn.place.x)
            EXPECT_GT(largestDifference(before, fresh), 40) << step << ": the turn does not show";
    }
  }
}

// A stepped knob drawn from whole pictures: each angle is drawn once, and every later step to it is
// painted from its picture, as a fresh knob shows it.
TEST(SvgPictureBelow, aStepToAnAngleShownBeforeIsPaintedFromItsPicture)
{
    const Place place{10.25, 10.5, 1};
    const auto component = knobComponent(0.0, kKnob, true);
    Picture shown;
    shown.paint(*component, place);
    EXPECT_EQ(component->wholePicturesDrawn(), 1u);
    // The handle's box repainted at each step. The first turn measures the handle, a change of the
    // look: the first four steps reach angles not shown since.
    const std::vector<double> steps = {0.25, 0.5, 0.75, 0.0, 0.25, 0.5, 0.75, 0.5};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const std::uint64_t drawn = component->wholePicturesDrawn();
        setValue(*component, steps[i]);
        const Rectangle area = handleArea(place);
        shown.paint(*component, place, &area);
        EXPECT_EQ(largestDifference(shown.pixels(), paintedFresh(steps[i], place, true)), 0) << "step " << i;
        EXPECT_EQ(component->wholePicturesDrawn() - drawn, i < 4 ? 1u : 0u) << "step " << i;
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

// A port's look: a ring that fades in under the pointer, a core, and the active mark inside a group.
const std::string kPort =
    "<svg xmlns='http://www.w3.org/2000/svg' width='30' height='30'>"
    "<circle id='corona' class='tavik' cx='15' cy='15' r='14' style='fill:#ffd54a; fill-opacity:0.4; stroke:none'/>"
    "<g id='marks' class='tavik'>"
    "<circle id='core' class='tavik' cx='15' cy='15' r='9' style='fill:#30363d; stroke:white; stroke-width:1.5'/>"
    "<circle id='active' class='tavik' cx='15' cy='15' r='5' style='fill:#ff5a3c; stroke:none'/></g></svg>";

SvgComponent::Ptr portComponent(bool fromPictures)
{
    auto component = SvgComponent::create();
    component->setSvgString(kPort);
    component->setBounds(Rectangle(0, 0, 30, 30));
    component->doLayout();
    component->setDrawnFromPictures(fromPictures);
    return component;
}

void show(SvgComponent& component, const char* id, bool shown)
{
    component.getSceneGraph()->setVisible(SvgComponent::getSvgElement(component.getDummyById(id)), shown);
}

// One component goes through every step, each painted in full and, over a full paint of the step
// before, in the port's box alone. It matches a fresh component that took the same steps, the
// document drawn whole within rounding, and draws a picture only for a look it has not kept.
TEST(SvgWholePicture, aLookThatComesBackIsPaintedFromItsPictureAndEveryLookShowsAsOnAFreshComponent)
{
    struct Step {
        const char* name;
        std::function<void(SvgComponent&)> apply;
        Place place;
        bool drawsPicture;
    };
    const Place at{20.25, 30.5, 1};
    const auto colour = [](SvgComponent& c) { c.getDummyById("#core")->setBackgroundColor(ColorRGBA(0, 0.8, 0.2, 1)); };
    const std::vector<Step> steps = {
        {"the first paint", [](SvgComponent&) {}, at, true},
        {"the mark hidden", [](SvgComponent& c) { show(c, "#active", false); }, at, true},
        {"the mark shown again", [](SvgComponent& c) { show(c, "#active", true); }, at, true},
        {"hidden again", [](SvgComponent& c) { show(c, "#active", false); }, at, false},
        {"shown again", [](SvgComponent& c) { show(c, "#active", true); }, at, false},
        {"hidden twice over", [](SvgComponent& c) { show(c, "#active", false), show(c, "#active", false); }, at, false},
        {"the group hidden over the hidden mark", [](SvgComponent& c) { show(c, "#marks", false); }, at, true},
        {"the mark shown in the hidden group", [](SvgComponent& c) { show(c, "#active", true); }, at, true},
        {"the group shown, the mark with it", [](SvgComponent& c) { show(c, "#marks", true); }, at, true},
        {"the group hidden after the mark was shown", [](SvgComponent& c) { show(c, "#active", true), show(c, "#marks", false); }, at, false},
        {"a colour changed while all is hidden", colour, at, true},
        {"the group shown in the new colour", [](SvgComponent& c) { show(c, "#marks", true); }, at, true},
        {"a move by a fraction of a pixel", [](SvgComponent&) {}, {20.75, 30.25, 1}, true},
        {"a zoom", [](SvgComponent&) {}, {20.75, 30.25, 1.5}, true},
        {"back where it was", [](SvgComponent&) {}, {20.75, 30.25, 1}, false},
    };
    const auto component = portComponent(true);
    Picture shown;
    std::vector<std::function<void(SvgComponent&)>> taken;
    Place last = steps.front().place;
    for (const Step& step : steps) {
        const std::uint64_t drawn = component->wholePicturesDrawn();
        shown.paint(*component, last);
        step.apply(*component);
        taken.push_back(step.apply);
        const auto fresh = portComponent(true);
        const auto whole = portComponent(false);
        for (const auto& apply : taken)
            apply(*fresh), apply(*whole);
        Picture expected, direct;
        expected.paint(*fresh, step.place);
        direct.paint(*whole, step.place);
        const Rectangle box(std::floor(step.place.x), std::floor(step.place.y), std::ceil(30 * step.place.scale) + 1,
                            std::ceil(30 * step.place.scale) + 1);
        if (step.place.x == last.x && step.place.scale == last.scale) {
            shown.paint(*component, step.place, &box);
            EXPECT_EQ(largestDifference(shown.pixels(), expected.pixels()), 0) << step.name << ": the box repainted";
        }
        shown.paint(*component, step.place);
        EXPECT_EQ(largestDifference(shown.pixels(), expected.pixels()), 0) << step.name << ": a full paint";
        EXPECT_LE(largestDifference(shown.pixels(), direct.pixels()), 2) << step.name << ": against the document";
        EXPECT_EQ(component->wholePicturesDrawn() - drawn, step.drawsPicture ? 1u : 0u) << step.name;
        last = step.place;
    }
}

// Looks past the kept ones: the one used longest ago makes room, and coming back to it draws it
// again, still as a fresh component shows it.
TEST(SvgWholePicture, aLookPastTheKeptOnesIsDrawnAgainWhenItComesBack)
{
    // Each look hides another set of the four parts, one look more than are kept.
    const std::size_t count = SvgComponent::kWholePictures + 1;
    static_assert(SvgComponent::kWholePictures + 1 <= 16, "four parts give 16 looks");
    const auto set = [](SvgComponent& c, std::size_t look) {
        show(c, "#corona", (look & 1) == 0), show(c, "#marks", (look & 2) == 0);
        show(c, "#active", (look & 4) == 0), show(c, "#core", (look & 8) == 0);
    };
    const Place at{5.5, 5.5, 1};
    const auto component = portComponent(true);
    Picture shown;
    const auto check = [&](std::size_t index, bool drawsPicture, const std::string& name) {
        const std::uint64_t drawn = component->wholePicturesDrawn();
        set(*component, index);
        shown.paint(*component, at);
        const auto fresh = portComponent(true);
        set(*fresh, index);
        Picture expected;
        expected.paint(*fresh, at);
        EXPECT_EQ(largestDifference(shown.pixels(), expected.pixels()), 0) << name;
        EXPECT_EQ(component->wholePicturesDrawn() - drawn, drawsPicture ? 1u : 0u) << name;
    };
    for (std::size_t i = 0; i < count; ++i)
        check(i, true, "look " + std::to_string(i));
    check(0, true, "the first look, put out by the last");
    check(count - 1, false, "the last look again");
    check(count / 2, false, "a look kept all along");
}

// Kept pictures hold at most the process's budget of pixels. Past it, a look is drawn and painted
// all the same, as a fresh component shows it, only drawn again at each paint; what a component
// kept goes back to the budget with it.
TEST(SvgWholePicture, pastTheBudgetALookIsPaintedAllTheSameAndNotKept)
{
    const std::size_t before = PictureBudget::used();
    const Place at{7.25, 3.5, 1};
    Picture expected;
    {
        const auto kept = portComponent(true);
        expected.paint(*kept, at);
        EXPECT_GT(PictureBudget::used(), before) << "a kept picture counts";
    }
    EXPECT_EQ(PictureBudget::used(), before) << "the component's pictures left with it";

    struct Budget {
        std::size_t saved = PictureBudget::get();
        ~Budget() { PictureBudget::set(saved); }
    } restore;
    PictureBudget::set(PictureBudget::used());
    const auto component = portComponent(true);
    Picture shown;
    for (int paint = 1; paint <= 3; ++paint) {
        shown.paint(*component, at);
        EXPECT_EQ(largestDifference(shown.pixels(), expected.pixels()), 0) << "paint " << paint;
        EXPECT_EQ(component->wholePicturesDrawn(), std::uint64_t(paint)) << "drawn again at each paint";
    }
    EXPECT_EQ(PictureBudget::used(), before);
}

}  // namespace
