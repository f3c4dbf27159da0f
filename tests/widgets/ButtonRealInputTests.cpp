// A button under real X input (XTest) on an X server of the test's own: a press that leaves the
// button and comes back before the release is no click, and the button looks pressed only while the
// pointer is on it. What the test compares is the button's pixels as the server shows them; the
// states are kept as pictures in the build's screenshots folder.

#include <cairo.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "WidgetSupport.h"
#include "XGeometrySupport.h"
#include "vardun/tavik/cairo/CairoImageSurface.h"

namespace widgets_test {
namespace {

class ButtonUnderRealInput : public PrivateServerWindowFixture {
protected:
    void SetUp() override
    {
        PrivateServerWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        page = openControls();
        // XTest input before the window is mapped would go to the root window.
        ASSERT_TRUE(pumpUntil([&] { return movePointer(display, 45, 45) == gallery::nativeWindowId(page.window); }))
            << "the controls window never showed under the pointer";
        page.ok->addActionListener([this](void*, const events::ActionEvent&) { ++actions; });
    }

    void moveTo(const Point2D& screen)
    {
        movePointer(display, int(screen.x), int(screen.y));
        pumpFor(40);
    }
    void button(bool down)
    {
        pointerButton(display, 1, down);
        pumpFor(40);
    }
    /// The OK button's pixels as the server shows them now; kept as `name`.png.
    std::vector<unsigned char> okPixels(const std::string& name)
    {
        const auto capture = settledCapture(display, page.window, [this] { pumpFor(20); });
        if (!capture)
            return {};
        cairo_surface_t* surface = capture->getCairoSurface();
        std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
        cairo_surface_write_to_png(surface, (std::string(CORVANE_SCREENSHOT_DIR) + "/button-" + name + ".png").c_str());
        const Point2D origin = inWindow(page.window, page.ok, Point2D(0, 0));
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        std::vector<unsigned char> pixels;
        for (int y = int(origin.y); y < int(origin.y + page.ok->getHeight()); ++y)
            pixels.insert(pixels.end(), data + y * stride + int(origin.x) * 4,
                          data + y * stride + int(origin.x + page.ok->getWidth()) * 4);
        return pixels;
    }

    gallery::ControlsPage page;
    int actions = 0;
};

TEST_F(ButtonUnderRealInput, pressLeaveComeBackAndReleaseIsNoClickAndLooksPressedOnlyInside)
{
    const Point2D inside = page.ok->convertPointToScreen(centreOf(page.ok));
    const Point2D outside = inside + Point2D(0, 80);
    moveTo(outside);
    const auto normal = okPixels("normal");
    moveTo(inside);
    const auto rollover = okPixels("rollover");
    button(true);
    EXPECT_TRUE(page.ok->isPressed());
    const auto pressed = okPixels("pressed");
    ASSERT_FALSE(normal.empty());
    EXPECT_NE(pressed, normal);
    EXPECT_NE(pressed, rollover);

    // Held and dragged away: no longer pressed, drawn as a button the pointer is not on.
    moveTo(inside + Point2D(0, 40));
    moveTo(outside);
    EXPECT_FALSE(page.ok->isPressed());
    EXPECT_FALSE(page.ok->isRollover());
    EXPECT_EQ(okPixels("held-outside"), normal);

    // Back on it with the button still held: under the pointer, but not pressed again.
    moveTo(inside);
    EXPECT_TRUE(page.ok->isRollover());
    EXPECT_FALSE(page.ok->isPressed());
    EXPECT_EQ(okPixels("held-back-inside"), rollover);
    button(false);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "action OK"), 0);

    // A plain click still acts, once.
    button(true);
    button(false);
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "action OK"), 1);
}

TEST_F(ButtonUnderRealInput, releasedAwayAfterLeavingTheButtonAndWhatIsUnderThePointerIsEntered)
{
    const Point2D inside = page.ok->convertPointToScreen(centreOf(page.ok));
    const Point2D onCancel = page.cancel->convertPointToScreen(centreOf(page.cancel));
    moveTo(inside);
    button(true);
    moveTo(onCancel);
    EXPECT_FALSE(page.ok->isPressed());
    EXPECT_FALSE(page.cancel->isRollover());  // the drag is OK's: Cancel hears nothing of it
    button(false);
    EXPECT_EQ(actions, 0);
    EXPECT_TRUE(page.cancel->isRollover());  // once released, the pointer is over Cancel
    EXPECT_FALSE(page.ok->isRollover());
    moveTo(inside);
    EXPECT_TRUE(page.ok->isRollover());
    EXPECT_FALSE(page.cancel->isRollover());
}

}  // namespace
}  // namespace widgets_test
