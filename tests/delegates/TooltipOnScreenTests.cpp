// The editor's tooltip window outside a circuit view, with real pointer input: it opens beside the
// pointer's tip (not 50 px below it), framed by a thin line, with room between the frame and the
// text.

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <cairo.h>

#include "OnScreenSupport.h"
#include "drawing/DrawingSupport.h"
#include "gui/components/circuit/view/KelTooltipManager.h"
#include "support/Pump.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/tooltips/TooltipWindow.h"

namespace {

using kel::gui::components::KelTooltipManager;
using vardun::tavik::Point2D;
namespace tc = vardun::tavik::components;

// The plain sum of the channels, 0 for black to 765 for white; the margins of 150 and 200 below
// are on that scale.
int brightness(const drawing_test::Pixel& p)
{
    return p.r + p.g + p.b;
}

// The shared fixture under a name of its own, which gives these tests their own suite.
class TooltipOnScreen : public corvane::test::CircuitOnScreen {};

TEST_F(TooltipOnScreen, opensBesideThePointerFramedWithRoomAroundTheText)
{
    // Compares addresses: the manager the toolkit uses must be the editor's single instance, or
    // the offsets and padding checked below would not apply.
    ASSERT_EQ(tc::getTooltipManager(), &KelTooltipManager::getInstance()) << "the editor's manager is not in force";
    auto label = tc::Label::create("Open Setup");
    label->setTooltipText("rescans the plug-in folders");
    window->getContentPane()->add(label, tc::BorderLayout::NORTH);
    window->getContentPane()->revalidate();
    corvane::test::pumpFor(150);
    ASSERT_GT(label->getHeight(), 0) << "the label was not laid out";

    const Point2D pointer = label->convertPointToScreen(Point2D(20, label->getHeight() / 2));
    // Going one pixel off first makes sure the pointer really moves, even if it already stood on
    // the target, so that the label receives motion.
    moveTo(pointer + Point2D(0, 1));
    moveTo(pointer);
    ASSERT_TRUE(corvane::test::pumpUntil(
        [] {
            const auto tip = tc::DefaultTooltipManager::getCurrentTooltipWindow();
            return tip && tip->isOpen();
        },
        3000))
        << "no tooltip window opened";
    const auto tip = tc::DefaultTooltipManager::getCurrentTooltipWindow();
    corvane::test::pumpFor(150);
    XSync(display, False);
    const auto id = capture::nativeWindowId(tip);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(display, id, &attributes), 0);
    int x = 0, y = 0;
    ::Window child = 0;
    // Turns the popup's own origin into root window coordinates, the same space as the pointer
    // position it is compared with.
    XTranslateCoordinates(display, id, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    EXPECT_NEAR(x, pointer.x + KelTooltipManager::kPointerOffsetX, 1.0);
    EXPECT_NEAR(y, pointer.y + KelTooltipManager::kPointerOffsetY, 1.0) << "not beside the pointer's tip";

    const auto shot = capture::captureWindow(display, id);
    ASSERT_TRUE(shot);
    cairo_surface_write_to_png(shot->getCairoSurface(),
                               (std::string(CORVANE_SCREENSHOT_DIR) + "/tooltip.png").c_str());
    const int w = attributes.width;
    const int h = attributes.height;
    // The label's width plus the room on both sides.
    EXPECT_NEAR(w, tip->getLabel()->getWidth() + 2 * KelTooltipManager::kPadding, 1.0);
    // The left room is exact; together with the width checked above this also fixes the room on
    // the right.
    EXPECT_EQ(tip->getLabel()->getX(), KelTooltipManager::kPadding);
    // A frame darker than the inside on all four edges.
    const auto inside = drawing_test::pixelAt(shot, 3, 3);
    // The middle of each edge is sampled, away from the corners.
    for (const auto& [px, py] : {std::pair{0, h / 2}, std::pair{w - 1, h / 2}, std::pair{w / 2, 0}, std::pair{w / 2, h - 1}})
        EXPECT_LT(brightness(drawing_test::pixelAt(shot, px, py)), brightness(inside) - 150) << px << "," << py;
    // The text's ink keeps its distance from the left and right edges.
    int left = w, right = -1;
    // The outer two pixels are left out on all sides, so the dark frame is not taken for text.
    // left starts at w and right at -1, so a tooltip without ink keeps right negative and stops at
    // the ASSERT below.
    for (int row = 2; row < h - 2; ++row)
        for (int column = 2; column < w - 2; ++column)
            if (brightness(drawing_test::pixelAt(shot, column, row)) < brightness(inside) - 200) {
                left = std::min(left, column);
                right = std::max(right, column);
            }
    ASSERT_GE(right, 0) << "no text in the tooltip";
    EXPECT_GE(left, KelTooltipManager::kPadding) << "the text touches the frame";
    // For a width of 100 and a padding of 6, the last inked column may be 93 at most.
    EXPECT_LE(right, w - 1 - KelTooltipManager::kPadding) << "the text touches the frame";

    // 200 px further down lies well outside the label, which must make the tooltip close.
    moveTo(pointer + Point2D(0, 200));
    EXPECT_TRUE(corvane::test::pumpUntil([tip] { return !tip->isOpen(); })) << "leaving the label left the tooltip";
    // The window may still exist here, so the label is taken out again before TearDown closes it.
    window->getContentPane()->remove(label);
}

}  // namespace
