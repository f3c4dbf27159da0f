// The About window on an X server of the test's own: size, flags, the nine lines in order, the
// background pattern moving with the stepped clock, and a click closing it.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "com/CorvaneResourceManager.h"
#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "editor/Screen.h"
#include "gui/components/editors/About.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/com/threads/Stopwatch.h"
#include "vardun/tavik/components/controls/Label.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowFlags.h"

namespace {

using namespace corvane::test;
using kel::gui::components::About;
namespace tc = vardun::tavik::components;

// The stepped time in nanoseconds: the tests add 5'000'000 for 5 ms. It moves only when a test
// adds to it.
std::atomic<std::int64_t> g_now{1'000'000'000};
std::int64_t steppedClock()
{
    return g_now.load();
}

class AboutWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip leaves SetUp here, but TearDown still runs, so that has to cope with a display
        // that was never opened and a window that was never made.
        if (!server.ok())
            GTEST_SKIP() << "no private X server: " << server.error();
        // The static initialiser runs once per process, however many tests use the fixture, so the
        // module is set up a single time.
        static const bool started = [] {
            com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
            return true;
        }();
        (void)started;
        tc::RedrawManager::installResolver();
        tc::WindowToolkit::getDefaultToolkit()->startTimerPump();
        auto& images = kel::CorvaneResourceManager::instance();
        images.registerImage("About.logo", "images/logo.png");
        images.registerImage("About.bg", "images/tavik-floor.png");
        // The test has a connection of its own to the X server, used to inspect windows and to
        // send fake input.
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (window && window->isOpen())
            window->close();
        window.reset();
        // Pumping after the window is released lets the toolkit work off what closing it has
        // queued, before the clock is changed and the connection closed.
        pumpFor(80);
        // The clock is process-wide; left in place, the stepped one would stand still for the next
        // test, which waits on normal time.
        vardun::com::Stopwatch::setTestClock(nullptr);
        if (display != nullptr)
            XCloseDisplay(display);
    }

    // Order matters for these members: the override needs the name of the running server, and
    // since members are destroyed in reverse, it ends before the server does.
    PrivateXServer server{"800x600x24"};
    DisplayOverride override{server.name()};
    Display* display = nullptr;
    About::Ptr window;
};

TEST_F(AboutWindow, isATopMostPopupOfItsSizeWithTheNineLinesInOrder)
{
    window = About::create(tc::Window::Ptr());
    const auto impl = window->getWindowImpl();
    EXPECT_TRUE(impl->testFlag(tc::WindowFlags::WND_ALWAYS_ON_TOP));
    EXPECT_FALSE(impl->testFlag(tc::WindowFlags::WND_FRAMED));
    EXPECT_FALSE(impl->testFlag(tc::WindowFlags::WND_RESIZEABLE));
    window->open();
    ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); }, 10000));
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, reinterpret_cast<::Window>(impl->getNativeHandle()), &attributes);
    EXPECT_EQ(attributes.width, 330);
    EXPECT_EQ(attributes.height, 250);
    EXPECT_TRUE(attributes.override_redirect) << "no title bar";
    // Being open does not mean being painted, so the loop runs on for a while before the picture
    // is taken.
    pumpFor(300);
    XSync(display, False);
    // The picture is only for looking at; a failed capture does not fail the test.
    if (const auto image = capture::captureWindow(display, reinterpret_cast<::Window>(impl->getNativeHandle())))
        cairo_surface_write_to_png(image->getCairoSurface(), screenshotPath("about.png").c_str());

    std::vector<std::string> lines;
    window->getTextLines(lines);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[1], "http://www.corvane.invalid/");
    EXPECT_EQ(lines[2], "the Corvane developers");
    EXPECT_EQ(lines[3], "external libs:");
    // Library versions depend on the machine that builds, so just the start of each text is fixed.
    EXPECT_EQ(lines[4].rfind("boost-1.", 0), 0u);
    EXPECT_EQ(lines[5].rfind("cairo-1.", 0), 0u);
    EXPECT_EQ(lines[6].rfind("sqlite-3.", 0), 0u);
    EXPECT_EQ(lines[8].rfind("Lua 5.", 0), 0u);
    // The panel shows the logo, then the lines as white labels in the same order.
    auto panel = window->getContentPane()->getComponent(0);
    auto container = std::dynamic_pointer_cast<tc::AContainer>(panel);
    ASSERT_TRUE(container);
    // Ten components are the logo at index 0 and nine labels, which puts line i at index i + 1
    // below.
    ASSERT_EQ(container->getComponentCount(), 10);
    for (int i = 0; i < 9; ++i) {
        auto label = std::dynamic_pointer_cast<tc::Label>(container->getComponent(i + 1));
        ASSERT_TRUE(label) << i;
        EXPECT_EQ(label->getText(), lines[std::size_t(i)]);
    }
}

TEST_F(AboutWindow, theBackgroundMovesWithTheClockAndAClickClosesTheWindow)
{
    vardun::com::Stopwatch::setTestClock(&steppedClock);
    // The toolkit's timers run on the same clock: every pass of the pump moves it on by 5 ms.
    const auto pass = [] {
        // The clock moves before the pump, so timers that fall due within these 5 ms fire in the
        // same pass.
        g_now += 5'000'000;
        tc::WindowToolkit::getDefaultToolkit()->pump();
    };
    const auto passes = [&pass](int count) {
        for (int i = 0; i < count; ++i)
            pass();
    };
    // What the X server answers (the window mapped, a click) comes in real time, later when another
    // program keeps the server or the machine busy: such a wait is bounded on the real clock, not
    // by a number of passes.
    const auto pumpSteppingUntil = [&pass](const std::function<bool()>& done) {
        // The deadline is read from steady_clock because the stepped clock advances with the
        // number of passes and says nothing about how long the server has really had.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            pass();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    // Taken before the window exists, so the age computed from it can never be less than that of
    // the animation.
    const std::int64_t made = g_now.load();
    window = About::create(tc::Window::Ptr());
    window->open();
    ASSERT_TRUE(pumpSteppingUntil([&] { return window->isOpen(); })) << "the window did not open in 10 s";
    auto panel = window->getContentPane()->getComponent(0);
    ASSERT_TRUE(panel->getBackground()) << "no tiled background";
    // Forty passes are 200 ms of stepped time, enough for the pattern to have a first transform to
    // compare with.
    passes(40);
    const auto first = panel->getBackground()->getMatrix();
    g_now += 2'000'000'000;  // two seconds later
    passes(20);
    const auto second = panel->getBackground()->getMatrix();
    // Element (0, 2) is the horizontal shift, which grows by 0.01 per millisecond: the two seconds
    // alone move it by 20.
    EXPECT_NE(first(0, 2), second(0, 2)) << "the pattern did not move";
    // The matrix is the transform of the last tick, at most one period before now.
    const double tick = second(0, 2) / 0.01;
    const double now = double(g_now.load() - made) / 1'000'000.0;
    EXPECT_LE(tick, now);
    // The lower bound leaves room for two periods, as the tick may lag by one and the animation
    // starts a little after the time was taken.
    EXPECT_GE(tick, now - 2 * About::kAnimationMs);
    // The time was recovered from one element; rebuilding the matrix from it checks that the other
    // eight belong to the same moment.
    const auto expected = About::patternTransform(tick);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(second(r, c), expected(r, c), 1e-6) << r << "," << c;

    // A click on a line (its events are off) reaches the panel, which closes the window.
    int x = 0, y = 0;
    ::Window child = 0;
    // XTest moves the pointer in root coordinates, so the point (165, 200) inside the window is
    // translated first. 165 is the middle of the 330 wide window.
    XTranslateCoordinates(display, reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle()),
                          DefaultRootWindow(display), 165, 200, &x, &y, &child);
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XTestFakeButtonEvent(display, 1, True, 0);
    XTestFakeButtonEvent(display, 1, False, 0);
    // The flush only sends the events; the toolkit receives the click while the loop below pumps.
    XFlush(display);
    EXPECT_TRUE(pumpSteppingUntil([&] { return !window->isOpen(); })) << "the click did not close the window in 10 s";
}

// With t = 123456 the scale is sin(0.370) = 0.362, the angle is sin(5.556) = -0.665 degrees and
// the shift is 1234.56. The shift appears unscaled because the translation stands first in the
// product.
TEST(AboutTransform, isTranslationTimesScaleTimesRotation)
{
    const double t = 123456.0;
    const auto m = About::patternTransform(t);
    const double s = std::sin(0.000003 * t);
    // The sine is an angle in degrees, so the pattern sways by at most one degree to either side;
    // the factor turns it into radians.
    const double r = std::sin(0.000045 * t) * 3.14159265358979323846 / 180.0;
    EXPECT_NEAR(m(0, 0), s * std::cos(r), 1e-12);
    EXPECT_NEAR(m(0, 1), -s * std::sin(r), 1e-12);
    EXPECT_NEAR(m(1, 0), s * std::sin(r), 1e-12);
    EXPECT_NEAR(m(0, 2), 0.01 * t, 1e-9);
    EXPECT_NEAR(m(1, 2), 0.01 * t, 1e-9);
    EXPECT_EQ(m(2, 2), 1.0);
}

}  // namespace

namespace {

// Adds the three colour bytes of a pixel, from 0 for black to 765 for white, and ignores the
// fourth. The surface must be an image with four bytes per pixel and the point must lie inside it.
// Rows are stepped by the stride, which may be larger than four times the width.
int brightness(cairo_surface_t* surface, int x, int y)
{
    const unsigned char* p = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + 4 * x;
    return p[0] + p[1] + p[2];
}

TEST_F(AboutWindow, theLogoIsCentredAtItsOwnProportionsAndTheLinesAreDarkOnTheLightTiles)
{
    window = About::create(tc::Window::Ptr());
    window->open();
    ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); }, 3000));
    pumpFor(300);
    XSync(display, False);
    const auto shot =
        capture::captureWindow(display, reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle()));
    ASSERT_TRUE(shot);
    cairo_surface_write_to_png(shot->getCairoSurface(), screenshotPath("about-look.png").c_str());
    cairo_surface_t* pixels = shot->getCairoSurface();

    // The logo's dark plate, found on the row through the middle of the logo's component.
    auto container = std::dynamic_pointer_cast<tc::AContainer>(window->getContentPane()->getComponent(0));
    ASSERT_TRUE(container);
    const auto logo = container->getComponent(0);
    const auto image = kel::CorvaneResourceManager::instance().getImage("About.logo", vardun::tavik::Dimension(0, 0));
    ASSERT_TRUE(image);
    // The difference of two screen positions is the position inside the window, which is also the
    // pixel position in the captured picture.
    const auto origin = logo->convertPointToScreen(vardun::tavik::Point2D(0, 0)) -
                        window->convertPointToScreen(vardun::tavik::Point2D(0, 0));
    const int middle = int(origin.y + logo->getHeight() / 2);
    int left = -1, right = -1;
    for (int x = 0; x < int(About::kWidth); ++x)
        if (brightness(pixels, x, middle) < 200) {
            // The first dark pixel fixes left, while right is overwritten until the last one; both
            // stay -1 on a row with none.
            left = left < 0 ? x : left;
            right = x;
        }
    ASSERT_GE(left, 0) << "no logo on its row";
    // The +1 counts the last pixel in full: dark from 65 to 264 is 200 wide with its centre at
    // 165.
    EXPECT_NEAR((left + right + 1) / 2.0, About::kWidth / 2, 2.0) << "the logo is off-centre";
    EXPECT_NEAR(right - left + 1, image->getSize().getWidth(), 3.0) << "the logo is not at its own width";
    int top = -1, bottom = -1;
    for (int y = int(origin.y); y < int(origin.y + logo->getHeight()); ++y)
        if (brightness(pixels, left + 4, y) < 200) {
            // The same scan runs down a column four pixels inside the left edge found above, to
            // measure the height.
            top = top < 0 ? y : top;
            bottom = y;
        }
    EXPECT_NEAR(bottom - top + 1, image->getSize().getHeight(), 8.0) << "the logo is squashed";

    // Every line shows dark ink on the light tiles, within the window.
    for (int i = 1; i < container->getComponentCount(); ++i) {
        const auto label = std::dynamic_pointer_cast<tc::Label>(container->getComponent(i));
        ASSERT_TRUE(label);
        const auto at = label->convertPointToScreen(vardun::tavik::Point2D(0, 0)) -
                        window->convertPointToScreen(vardun::tavik::Point2D(0, 0));
        // These are fatal checks because the loop below reads pixels at the label's position.
        ASSERT_GE(at.x, 0) << label->getText();
        ASSERT_LE(at.x + label->getWidth(), About::kWidth) << label->getText();
        ASSERT_LE(at.y + label->getHeight(), About::kHeight) << label->getText() << " is cut off";
        int ink = 0;
        // Each pixel darker than 250 of 765 adds one, so ink is a count of pixels; more than 20
        // must be found for each line.
        for (int y = int(at.y); y < int(at.y + label->getHeight()); ++y)
            for (int x = int(at.x); x < int(at.x + label->getWidth()); ++x)
                ink += brightness(pixels, x, y) < 250;
        EXPECT_GT(ink, 20) << label->getText() << " is not readable";
    }
}

}  // namespace
