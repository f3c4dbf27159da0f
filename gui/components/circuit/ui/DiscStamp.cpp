#include "gui/components/circuit/ui/DiscStamp.h"

#include <array>
#include <cmath>
#include <mutex>

#include "vardun/tavik/drawing/ITavikFactory.h"

namespace kel::gui::components::ui {

using vardun::tavik::ColorRGBA;
using vardun::tavik::IDrawContext;
using vardun::tavik::Point2D;

namespace {

constexpr double kFullCircle = 6.283185307179586;
// Discs of a larger radius (in pixels) are filled: their picture would cost more than it saves.
constexpr double kMaxRadius = 256;

struct Picture {
    double radius = 0;
    ColorRGBA colour;
    Point2D phase;  // the centre's place within its pixel: 0 or 0.5 on each axis
    Point2D centre;  // the centre in the picture
    vardun::tavik::ISurface::Ptr surface;
};

struct Pictures {
    std::array<Picture, DiscStamp::kMaxPictures> kept;
    int next = 0;
};

/// The place of `v` within its pixel when it is a corner (0) or the middle (0.5) of one; -1 otherwise.
double phaseOf(double v)
{
    const double twice = 2 * v;
    if (!(std::abs(twice) < 1e9) || twice != std::floor(twice))
        return -1;
    return v - std::floor(v);
}

void fillDirectly(const IDrawContext::Ptr& context, const Point2D& centre, double radius, const ColorRGBA& colour)
{
    context->arc(centre, radius, 0, kFullCircle);
    context->setFillColor(colour);
    context->fill();
}

/// The kept picture for the disc (made now if there is none), copied out; no surface when none can
/// be made.
Picture pictureFor(double radius, const ColorRGBA& colour, const Point2D& phase)
{
    // One set for every window (a thread_local one would keep the module from unloading until each
    // thread that drew had ended).
    static std::mutex guard;
    static Pictures pictures;
    std::lock_guard lock(guard);
    for (const Picture& p : pictures.kept)
        if (p.surface && p.radius == radius && p.colour == colour && p.phase.x == phase.x && p.phase.y == phase.y)
            return p;
    auto* factory = vardun::tavik::getTavikFactory();
    // A pixel of margin around the disc's box, for its antialiased edge.
    const int side = int(std::ceil(2 * radius)) + 4;
    auto surface = factory ? factory->createImageSurface(side, side) : nullptr;
    auto drawing = surface ? factory->createContext(surface) : nullptr;
    if (!drawing)
        return {};
    Picture& p = pictures.kept[pictures.next];
    pictures.next = (pictures.next + 1) % DiscStamp::kMaxPictures;
    p.radius = radius;
    p.colour = colour;
    p.phase = phase;
    p.centre = Point2D(side / 2 + phase.x, side / 2 + phase.y);
    fillDirectly(drawing, p.centre, radius, colour);
    p.surface = surface;
    return p;
}

}  // namespace

void DiscStamp::fill(const IDrawContext::Ptr& context, const Point2D& centre, double radius, const ColorRGBA& colour)
{
    if (!context)
        return;
    // The picture is copied pixel for pixel only where the user space is the device's, moved.
    Point2D across(1, 0), down(0, 1), device = centre;
    context->userToDeviceDistance(across);
    context->userToDeviceDistance(down);
    context->userToDevice(device);
    const Point2D phase(phaseOf(device.x), phaseOf(device.y));
    const bool moved = across.x == 1 && across.y == 0 && down.x == 0 && down.y == 1;
    const Picture picture = moved && phase.x >= 0 && phase.y >= 0 && radius > 0 && radius <= kMaxRadius
                                ? pictureFor(radius, colour, phase)
                                : Picture{};
    if (!picture.surface) {
        fillDirectly(context, centre, radius, colour);
        return;
    }
    context->save();
    context->translate(centre - picture.centre);
    context->drawSurface(picture.surface, 1.0);
    context->restore();
    context->setFillColor(colour);
}

}  // namespace kel::gui::components::ui
