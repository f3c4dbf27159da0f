// A node dragged with real X input in a real window, across the circuit's links: while the button is
// still down and after the release, the window shows what a repaint of the whole window shows for
// the same circuit (the view paints the dragged node and its links over its picture of the rest).

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "OnScreenSupport.h"
#include "drawing/DrawingSupport.h"
#include "gui/components/circuit/KelIO.h"
#include "gui/components/circuit/view/BgPane.h"
#include "support/Pump.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"

namespace {

using corvane::test::CircuitOnScreen;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using vardun::tavik::Point2D;

/// Pixels of two shots of one size whose channels differ by more than `tolerance`, and the largest
/// difference. Antialiased edges of a line come out a few steps apart depending on how far the
/// repainted area reaches; a line drawn twice, missing or left behind differs by tens.
struct Difference {
    int pixels = 0;
    int largest = 0;
};

Difference compare(const vardun::tavik::CairoImageSurface::Ptr& a, const vardun::tavik::CairoImageSurface::Ptr& b,
                   int tolerance)
{
    Difference difference;
    const int width = cairo_image_surface_get_width(a->getCairoSurface());
    const int height = cairo_image_surface_get_height(a->getCairoSurface());
    if (width != cairo_image_surface_get_width(b->getCairoSurface()) ||
        height != cairo_image_surface_get_height(b->getCairoSurface()))
        return Difference{width * height, 255};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto p = drawing_test::pixelAt(a, x, y);
            const auto q = drawing_test::pixelAt(b, x, y);
            const int largest = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            difference.largest = std::max(difference.largest, largest);
            difference.pixels += largest > tolerance;
        }
    return difference;
}

void keepInCircuitFolder(const vardun::tavik::CairoImageSurface::Ptr& shot, const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(CORVANE_SCREENSHOT_DIR).parent_path() / "circuit";
    std::filesystem::create_directories(folder);
    cairo_surface_write_to_png(shot->getCairoSurface(), (folder / (name + ".png")).c_str());
}

TEST_F(CircuitOnScreen, aNodeDraggedAcrossLinksShowsWhatARepaintOfTheWholeWindowShows)
{
    buildCircuit();
    const auto before = settledCapture();
    ASSERT_TRUE(before);
    keepInCircuitFolder(before, "drag_before");

    // The DC Tester, taken by its corona's ring and moved down and left across the links.
    const auto node = circuit.dcTester;
    const Point2D start = node->getLocation();
    const Point2D centre = onScreen(node);
    moveTo(centre);
    const Point2D ring = centre + Point2D(26, 0);
    const Point2D way(-60, 70);
    moveTo(ring);
    button(1, true);
    constexpr int kSteps = 14;
    for (int i = 1; i <= kSteps; ++i)
        moveTo(ring + Point2D(way.x * i / kSteps, way.y * i / kSteps));
    const auto pane = view->getContentPanel();
    EXPECT_TRUE(pane->isLive(*node)) << "the dragged node is not drawn over the view's picture";

    // While the button is down.
    const auto during = settledCapture();
    ASSERT_TRUE(during);
    view->getBackgroundComponent()->redraw();
    const auto duringWhole = settledCapture();
    ASSERT_TRUE(duringWhole);
    keepInCircuitFolder(during, "drag_during");
    keepInCircuitFolder(duringWhole, "drag_during_whole");
    const Difference held = compare(during, duringWhole, 12);
    EXPECT_EQ(held.pixels, 0) << "largest difference " << held.largest;

    // After the release, the node where the pointer left it.
    button(1, false);
    EXPECT_EQ(node->getLocation(), start + way);
    const auto after = settledCapture();
    ASSERT_TRUE(after);
    view->getBackgroundComponent()->redraw();
    const auto afterWhole = settledCapture();
    ASSERT_TRUE(afterWhole);
    keepInCircuitFolder(after, "drag_after");
    const Difference released = compare(after, afterWhole, 12);
    EXPECT_EQ(released.pixels, 0) << "largest difference " << released.largest;
    EXPECT_GT(compare(before, after, 12).pixels, 200) << "the drag changed nothing on screen";
}

void keepInDragFolder(const vardun::tavik::CairoImageSurface::Ptr& shot, const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(CORVANE_SCREENSHOT_DIR).parent_path() / "drag";
    std::filesystem::create_directories(folder);
    cairo_surface_write_to_png(shot->getCairoSurface(), (folder / (name + ".png")).c_str());
}

TEST_F(CircuitOnScreen, aNodeThatLayStillAndIsDraggedAgainShowsWhatARepaintOfTheWholeWindowShows)
{
    buildCircuit();
    ASSERT_TRUE(settledCapture());
    const auto node = circuit.dcTester;
    const auto pane = view->getContentPanel();
    // Three drags by its corona's ring, the second and third after the node lay still long enough
    // to go back into the view's picture of the rest, each starting where the one before ended.
    const Point2D ways[] = {Point2D(-60, 70), Point2D(45, -20), Point2D(-15, -50)};
    Point2D at = node->getLocation();
    vardun::tavik::CairoImageSurface::Ptr after;
    int round = 0;
    for (const Point2D& way : ways) {
        const std::string name = "restart" + std::to_string(++round);
        if (after) {
            // Still for longer than the settle time, then a paint (a corner of the view redrawn):
            // the node goes back into the picture, which shows the same.
            pumpFor(int(kel::gui::components::BgPane::kSettleMilliseconds) + 100);
            const auto visible = pane->getVisibleArea();
            pane->redraw(vardun::tavik::Rectangle(visible.getX(), visible.getY(), 4, 4));
            EXPECT_TRUE(pumpUntil([&] { return !pane->isLive(*node); }))
                << name << ": the still node is still drawn over the picture";
            const auto settled = settledCapture();
            ASSERT_TRUE(settled);
            keepInDragFolder(settled, name + "_settled");
            const Difference still = compare(after, settled, 0);
            EXPECT_EQ(still.pixels, 0) << name << ": settling changed the picture, largest difference "
                                       << still.largest;
        }
        const Point2D ring = onScreen(node) + Point2D(26, 0);
        moveTo(ring);
        button(1, true);
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i)
            moveTo(ring + Point2D(way.x * i / kSteps, way.y * i / kSteps));
        EXPECT_TRUE(pane->isLive(*node)) << name << ": the dragged node is not drawn over the view's picture";
        // While the button is down, then the whole window repainted (after the shot: the next drag
        // starts from a picture built in pieces again).
        const auto during = settledCapture();
        ASSERT_TRUE(during);
        view->getBackgroundComponent()->redraw();
        const auto duringWhole = settledCapture();
        ASSERT_TRUE(duringWhole);
        keepInDragFolder(during, name + "_during");
        keepInDragFolder(duringWhole, name + "_during_whole");
        const Difference held = compare(during, duringWhole, 0);
        EXPECT_EQ(held.pixels, 0) << name << ": while dragging, largest difference " << held.largest;

        button(1, false);
        at = at + way;
        EXPECT_EQ(node->getLocation(), at) << name;
        after = settledCapture();
        ASSERT_TRUE(after);
        keepInDragFolder(after, name + "_after");
        // A repaint of the whole window before the node settles leaves what the settle keeps alone.
        view->getBackgroundComponent()->redraw();
        const auto afterWhole = settledCapture();
        ASSERT_TRUE(afterWhole);
        const Difference released = compare(after, afterWhole, 0);
        EXPECT_EQ(released.pixels, 0) << name << ": after the drag, largest difference " << released.largest;
    }
}

TEST_F(CircuitOnScreen, changesScatteredOverTheViewShowOnTheWindowAsARepaintOfTheWholeWindowShowsThem)
{
    buildCircuit();
    ASSERT_TRUE(settledCapture());
    // Far apart, in one paint: two knobs' texts and a port's mark. Each changes a small area; the
    // window gets those areas, and nothing between them may be left as it was where it changed.
    const auto& ports = circuit.volume->getInputPorts();
    ASSERT_FALSE(ports.empty());
    const auto pane = view->getContentPanel();
    const auto visible = pane->getVisibleArea();
    for (int round = 0; round < 3; ++round) {
        const std::string name = "scattered" + std::to_string(round);
        // What the last round made live (a flag that grew) goes back into the view's picture first:
        // the changes then make the picture stale where they lie, not only the window.
        pumpFor(int(kel::gui::components::BgPane::kSettleMilliseconds) + 100);
        pane->redraw(vardun::tavik::Rectangle(visible.getX(), visible.getY(), 4, 4));
        ASSERT_TRUE(pumpUntil([&] { return !pane->isLive(*circuit.knob1) && !pane->isLive(*circuit.knob2); }))
            << name << ": the knobs are still drawn over the picture";
        circuit.knob1->setLowerFlagText(round % 2 == 0 ? "0.250" : "0.750");
        circuit.knob2->setLowerFlagText(round % 2 == 0 ? "-6 dB" : "12 dB");
        ports.front()->setFlag(kel::gui::components::KelIO::kActiveBit, round % 2 == 0);
        const auto shown = settledCapture();
        ASSERT_TRUE(shown);
        keepInCircuitFolder(shown, name);
        view->getBackgroundComponent()->redraw();
        const auto whole = settledCapture();
        ASSERT_TRUE(whole);
        // A text redrawn within the boxes of its glyphs blends a level or two apart at their edges;
        // one left behind, or a mark not shown, differs by tens.
        const Difference difference = compare(shown, whole, 2);
        EXPECT_EQ(difference.pixels, 0) << name << ": largest difference " << difference.largest;
    }
}

}  // namespace
