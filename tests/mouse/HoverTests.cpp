// Pointer moves under real X input: a hover marker carries its components under the pointer anywhere
// in the window and the first click sets them down; a node's corona fades in while the pointer is
// over it (the drawn delegates).

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "MouseCircuit.h"
#include "gui/components/circuit/KelHover.h"
#include "gui/components/circuit/ui/KelHoverUI.h"
#include "gui/components/circuit/ui/KelNodeUI.h"
#include "gui/components/circuit/ui/KelProcessorNodeUI.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"

namespace {

using corvane::test::MouseCircuit;
namespace kc = kel::gui::components;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using vardun::tavik::Point2D;

struct Rgb {
    int r, g, b;
};

Rgb rgbAt(const vardun::tavik::CairoImageSurface::Ptr& shot, Point2D at)
{
    cairo_surface_t* surface = shot->getCairoSurface();
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto* pixel = reinterpret_cast<const std::uint32_t*>(data + int(std::lround(at.y)) * stride) +
                        int(std::lround(at.x));
    return {int((*pixel >> 16) & 0xff), int((*pixel >> 8) & 0xff), int(*pixel & 0xff)};
}

int difference(const Rgb& a, const Rgb& b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class Hover : public MouseCircuit {};

TEST_F(Hover, theMarkerCarriesItsNodeUnderThePointerUntilTheFirstClick)
{
    auto node = addVolume("carried", Point2D(100, 100));
    auto hover = kc::KelHover::create();
    hover->add(node, node->getLocation());
    view->addAtZOrder(hover, 1.0f, false);
    ASSERT_NE(std::dynamic_pointer_cast<kc::ui::KelHoverUI>(hover->getUI()), nullptr);
    pumpFor(50);

    for (const Point2D target : {Point2D(400, 300), Point2D(250, 420), Point2D(600, 200)}) {
        // The pointer lands on whole pixels: the marker is expected where it lands.
        const Point2D screen = contentOnScreen(visibleOrigin() + target);
        const Point2D pixel(std::floor(screen.x), std::floor(screen.y));
        const Point2D content = view->getContentPanel()->convertPointFromScreen(pixel);
        moveTo(pixel);
        EXPECT_TRUE(pumpUntil([&] { return centreOf(hover) == content; }))
            << "marker centre " << centreOf(hover).x << ", " << centreOf(hover).y << " for " << content.x << ", "
            << content.y;
        EXPECT_EQ(centreOf(node), content) << "the node did not travel with the marker";
    }
    keep(settledCapture(), "hover_carrying");

    button(1, true);
    button(1, false);
    ASSERT_TRUE(pumpUntil([&] { return hover->getParent() == nullptr; })) << "the click left the marker in the view";
    const Point2D setDown = node->getLocation();
    moveTo(contentOnScreen(visibleOrigin() + Point2D(150, 150)));
    pumpFor(50);
    EXPECT_EQ(node->getLocation(), setDown) << "the node still follows the pointer";
    EXPECT_EQ(node->getParent(), std::static_pointer_cast<vardun::tavik::components::AContainer>(view->getContentPanel()));

    // A marker outside any window has no window to listen to: its delegate installs without one.
    auto loose = kc::KelHover::create();
    EXPECT_NO_THROW(loose->setCustomUI(kc::ui::KelHoverUI::create()));
}

TEST_F(Hover, aCoronaFadesInAroundANodeWhileThePointerIsOverIt)
{
    auto node = addVolume("glowing", Point2D(300, 200));
    // The drawn delegate (the default style would give the node its SVG look).
    node->setCustomUI(kc::ui::KelProcessorNodeUI<Volume>::create());
    auto ui = std::dynamic_pointer_cast<kc::ui::KelNodeUI>(node->getUI());
    ASSERT_NE(ui, nullptr);
    moveTo(contentOnScreen(visibleOrigin() + Point2D(40, 40)));
    pumpFor(100);
    // A point of the ring: between the node's radius and the corona's.
    const Point2D ring = centreOf(node) + Point2D(ui->getRadius(*node) + ui->kCoronaWidth * 0.5, 0);
    const auto plain = settledCapture();
    const Rgb before = rgbAt(plain, inShot(ring));
    const Rgb body = rgbAt(plain, inShot(centreOf(node) + Point2D(0, 5)));
    EXPECT_EQ(ui->getCoronaAlpha(), 0.0);

    moveTo(onScreen(node));
    ASSERT_TRUE(pumpUntil([&] { return ui->getCoronaAlpha() >= 0.5; })) << "alpha " << ui->getCoronaAlpha();
    const auto shot = settledCapture();
    keep(shot, "corona");
    const Rgb after = rgbAt(shot, inShot(ring));
    EXPECT_GT(difference(before, after), 30) << "the ring looks as before";
    // The corona is a ring: the body stays as it was.
    EXPECT_LT(difference(body, rgbAt(shot, inShot(centreOf(node) + Point2D(0, 5)))), 8);

    moveTo(contentOnScreen(visibleOrigin() + Point2D(40, 40)));
    ASSERT_TRUE(pumpUntil([&] { return ui->getCoronaAlpha() == 0.0; })) << "the corona stayed";
    EXPECT_LT(difference(before, rgbAt(settledCapture(), inShot(ring))), 8) << "the ring did not clear";
}

}  // namespace
