// The toolkit's native windows on a real X server (the suite runs under xvfb-run): framed and nested
// windows, painting, mouse input through XTest, resizing, the close paths and the loop's end. The
// test keeps its own display connection, as a host does.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "support/SuiteDisplay.h"
#include "vardun/com/dialogs/x11/XErrorScope.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/PrePaint.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowFlags.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"
#include "vardun/tavik/components/windows/x11/X11WindowToolkit.h"

namespace {

using namespace vardun::tavik;
using namespace vardun::tavik::components;
using ToolkitWindow = vardun::tavik::components::Window;

/// Fills itself with its background colour; widgets with look-and-feel delegates do it the same way.
class Filler : public AComponent {
public:
    static std::shared_ptr<Filler> create() { return createComponent<Filler>(); }
    void drawComponent(const ContextPtr& context) override
    {
        context->setFillColor(getBackgroundColor());
        context->rect(Rectangle(0, 0, getWidth(), getHeight()));
        context->fill();
    }
};

class NativeWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        CORVANE_SKIP_WITHOUT_SUITE_DISPLAY("the x11 tests");
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "the x11 tests need a display (xvfb-run -a)";
        RedrawManager::installResolver();
        toolkit()->startTimerPump();
    }
    void TearDown() override
    {
        for (auto& window : windows)
            window.reset();
        pumpFor(60);
        if (display != nullptr)
            XCloseDisplay(display);
    }

    static WindowToolkit* toolkit() { return WindowToolkit::getDefaultToolkit(); }

    /// Pumps the toolkit until `done` holds or two seconds passed; true when it held.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            toolkit()->pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void pumpFor(int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            toolkit()->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    /// An open framed window of 300 x 200 at (40, 30) whose content is painted `background`.
    FramedWindow::Ptr openWindow(ColorRGBA background = ColorRGBA(0.2, 0.4, 0.8, 1.0))
    {
        auto window = FramedWindow::create(ToolkitWindow::Ptr());
        window->setWindowBounds(Rectangle(40, 30, 300, 200));
        window->getContentPane()->setLayout(nullptr);
        auto filler = Filler::create();
        filler->setBackgroundColor(background);
        filler->setBounds(Rectangle(0, 0, 300, 200));
        window->getContentPane()->add(ComponentRef(std::static_pointer_cast<AComponent>(filler)));
        window->open();
        windows.push_back(window);
        EXPECT_TRUE(pumpUntil([&] { return window->isOpen(); }));
        return window;
    }

    static unsigned long nativeId(const ToolkitWindow::Ptr& window)
    {
        return reinterpret_cast<unsigned long>(window->getWindowImpl()->getNativeHandle());
    }

    /// The pixel of our window at (x, y), read through the test's own connection.
    unsigned long pixelAt(unsigned long window, int x, int y)
    {
        XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0xdeadbeef;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
        XDestroyImage(image);
        return pixel;
    }

    /// A mapped top-level window of the test's own, as a host's editor frame.
    unsigned long hostFrame(int width, int height)
    {
        const int screen = DefaultScreen(display);
        const ::Window frame = XCreateSimpleWindow(display, RootWindow(display, screen), 10, 10, unsigned(width),
                                                   unsigned(height), 0, 0, WhitePixel(display, screen));
        XMapWindow(display, frame);
        XSync(display, False);
        return frame;
    }

    Display* display = nullptr;
    std::vector<ToolkitWindow::Ptr> windows;
};

TEST_F(NativeWindows, framedWindowPaintsTheContentPaneBackgroundAtItsCentre)
{
    auto window = openWindow();
    ASSERT_TRUE(window->isOpen());
    const unsigned long id = nativeId(window);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(pumpUntil([&] { return pixelAt(id, 150, 100) == 0x3366cc; })) << std::hex << pixelAt(id, 150, 100);
    EXPECT_TRUE(ToolkitWindow::getOpenWindows().count(window) == 1);
    EXPECT_TRUE(toolkit()->isHeld(window));
}

TEST_F(NativeWindows, flagsBecomeWindowManagerHintsAndPopupsAreUndecorated)
{
    auto framed = FramedWindow::create(ToolkitWindow::Ptr());
    framed->getWindowImpl()->setFlag(WindowFlags::WND_NO_SYSTEM_MENU | WindowFlags::WND_ALWAYS_ON_TOP, true);
    framed->setTitle("Scan");
    framed->open();
    auto popup = ToolkitWindow::create(ToolkitWindow::Ptr(), 0);
    popup->open();
    windows.push_back(framed);
    windows.push_back(popup);
    ASSERT_TRUE(pumpUntil([&] { return framed->isOpen() && popup->isOpen(); }));

    auto property = [this](unsigned long window, const char* name, std::vector<long>& values) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        values.clear();
        if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 16, False, AnyPropertyType,
                               &type, &format, &count, &after, &data) == Success && data != nullptr) {
            for (unsigned long i = 0; i < count; ++i)
                values.push_back(reinterpret_cast<long*>(data)[i]);
            XFree(data);
        }
    };
    std::vector<long> values;
    property(nativeId(framed), "_MOTIF_WM_HINTS", values);
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[1] & 32, 0);  // no close function
    property(nativeId(framed), "_NET_WM_STATE", values);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(static_cast<Atom>(values[0]), XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    char* name = nullptr;
    XFetchName(display, nativeId(framed), &name);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Scan");
    XFree(name);

    XWindowAttributes attributes;
    XGetWindowAttributes(display, nativeId(popup), &attributes);
    EXPECT_TRUE(attributes.override_redirect);
    XGetWindowAttributes(display, nativeId(framed), &attributes);
    EXPECT_FALSE(attributes.override_redirect);
}

TEST_F(NativeWindows, screenSizeIsTheRootWindowsSize)
{
    const int screen = DefaultScreen(display);
    EXPECT_EQ(toolkit()->getScreenSize(), Dimension(DisplayWidth(display, screen), DisplayHeight(display, screen)));
}

TEST_F(NativeWindows, screenConversionsUseTheClientAreaOrigin)
{
    auto window = openWindow();
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, nativeId(window), DefaultRootWindow(display), 0, 0, &x, &y, &child);
    pumpFor(20);
    EXPECT_EQ(window->convertPointToScreen(Point2D(10, 20)), Point2D(x + 10, y + 20));
    EXPECT_EQ(window->convertPointFromScreen(Point2D(x + 10, y + 20)), Point2D(10, 20));
}

TEST_F(NativeWindows, nestedWindowIsVisibleAtOnceAndClosesWhenItsParentIsDestroyed)
{
    const unsigned long frame = hostFrame(320, 240);
    auto window = toolkit()->createNestedWindow(vardun::com::ArbitraryType::create(frame), Rectangle(0, 0, 320, 240));
    ASSERT_TRUE(window);
    windows.push_back(window);
    EXPECT_TRUE(window->isOpen());
    EXPECT_TRUE(window->getWindowImpl()->testFlag(WindowFlags::WND_NESTED));
    XWindowAttributes attributes;
    ASSERT_NE(XGetWindowAttributes(display, nativeId(window), &attributes), 0);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(window->getWindowBounds().getWidth(), 320);  // the host frame's bounds

    int closes = 0;
    window->addOnCloseListener([&closes](void*, const OnCloseEvent&) { ++closes; });
    window->close();  // a nested window ignores close: its host decides
    pumpFor(80);
    EXPECT_TRUE(window->isOpen());
    const int closesBefore = closes;
    XDestroyWindow(display, frame);
    XSync(display, False);
    EXPECT_TRUE(pumpUntil([&] { return closes > closesBefore; }));
    EXPECT_FALSE(window->isOpen());
}

TEST_F(NativeWindows, nestedWindowInAMissingHostFailsWithoutEndingTheProcess)
{
    EXPECT_THROW(toolkit()->createNestedWindow(vardun::com::ArbitraryType::create(0x7ffffffful), Rectangle(0, 0, 10, 10)),
                 std::runtime_error);
    EXPECT_FALSE(toolkit()->createNestedWindow(vardun::com::ArbitraryType::Ptr(), Rectangle(0, 0, 10, 10))->isOpen());
}

TEST_F(NativeWindows, xtestClickOnAChildPanelArrivesAsPressedReleasedClickedInItsCoordinates)
{
    auto window = openWindow();
    auto child = Panel::create();
    child->setBounds(Rectangle(50, 40, 100, 60));
    window->getContentPane()->add(ComponentRef(std::static_pointer_cast<AComponent>(child)), 0);  // above the filler
    std::vector<std::pair<int, Point2D>> seen;
    child->addMouseListener([&seen](void*, const events::MouseEvent& event) {
        if (event.getType() != events::TAVIK_MOUSE_ENTERED && event.getType() != events::TAVIK_MOUSE_EXITED &&
            event.getType() != events::TAVIK_MOUSE_MOVED)
            seen.emplace_back(event.getType(), event.getLocation());
    });
    std::vector<float> wheel;
    window->addMouseListener([&wheel](void*, const events::MouseEvent& event) {
        if (event.getType() == events::TAVIK_MOUSE_WHEEL)
            wheel.push_back(event.getWheelRotation());
    });
    pumpFor(30);

    const Point2D target = window->convertPointToScreen(Point2D(60, 50));
    XTestFakeMotionEvent(display, DefaultScreen(display), int(target.x), int(target.y), CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XTestFakeButtonEvent(display, 4, True, CurrentTime);
    XTestFakeButtonEvent(display, 4, False, CurrentTime);
    XTestFakeButtonEvent(display, 5, True, CurrentTime);
    XTestFakeButtonEvent(display, 5, False, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(pumpUntil([&] { return seen.size() >= 3 && wheel.size() >= 2; }));
    EXPECT_EQ(seen[0].first, events::TAVIK_MOUSE_PRESSED);
    EXPECT_EQ(seen[1].first, events::TAVIK_MOUSE_RELEASED);
    EXPECT_EQ(seen[2].first, events::TAVIK_MOUSE_CLICKED);
    for (const auto& [type, location] : seen)
        EXPECT_EQ(location, Point2D(10, 10)) << type;
    EXPECT_EQ(wheel, (std::vector<float>{-1.0f, 1.0f}));
}

TEST_F(NativeWindows, inputReadAlongWithAnAnswerIsHandledAtTheNextPumpThoughTheSocketIsEmpty)
{
    // An idle pump only asks the socket whether bytes wait. Events that a round trip of ours read in
    // with its answer no longer wait there: the next pump must still hand them out.
    auto window = openWindow();
    int presses = 0;
    window->addMouseListener([&presses](void*, const events::MouseEvent& event) {
        if (event.getType() == events::TAVIK_MOUSE_PRESSED)
            ++presses;
    });
    pumpFor(30);
    const Point2D target = window->convertPointToScreen(Point2D(60, 50));
    XTestFakeMotionEvent(display, DefaultScreen(display), int(target.x), int(target.y), CurrentTime);
    XSync(display, False);
    pumpFor(30);  // the motion handled: the connection is quiet again
    ASSERT_EQ(presses, 0);

    for (int round = 1; round <= 3; ++round) {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);  // the server has sent the press and the release to the toolkit
        XSync(X11WindowImpl::display(), False);  // a round trip of the toolkit's reads them in
        toolkit()->pump();
        EXPECT_EQ(presses, round) << "round " << round << ": the press waited for more input";
        pumpFor(20);
    }
}

TEST_F(NativeWindows, aWindowOpenedUnderThePointerMakesWhatThePointerWasOverHearItLeaveAlsoWhileDisabled)
{
    // As a message box opens over a dialog's pressed button: the dialog is disabled, the pointer
    // now over the box, and the button must not stay lit.
    auto window = openWindow();
    auto child = Panel::create();
    child->setBounds(Rectangle(50, 40, 100, 60));
    window->getContentPane()->add(ComponentRef(std::static_pointer_cast<AComponent>(child)), 0);
    int entered = 0;
    int exited = 0;
    int released = 0;
    child->addMouseListener([&](void*, const events::MouseEvent& event) {
        if (event.getType() == events::TAVIK_MOUSE_ENTERED)
            ++entered;
        else if (event.getType() == events::TAVIK_MOUSE_EXITED)
            ++exited;
        else if (event.getType() == events::TAVIK_MOUSE_RELEASED)
            ++released;
    });
    pumpFor(30);
    const Point2D target = window->convertPointToScreen(Point2D(60, 50));
    XTestFakeMotionEvent(display, DefaultScreen(display), int(target.x), int(target.y), CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(pumpUntil([&] { return entered >= 1; })) << "the pointer did not reach the panel";
    pumpFor(30);
    const int enteredOnce = entered;
    window->setEnabled(false);
    auto box = FramedWindow::create(ToolkitWindow::Ptr());
    box->setWindowBounds(Rectangle(target.x - 20, target.y - 20, 120, 80));
    box->open();
    windows.push_back(box);
    EXPECT_TRUE(pumpUntil([&] { return exited >= 1; })) << "the panel did not hear the pointer leave";
    // Back in the window once the box has gone, the panel is entered again.
    box->close();
    window->setEnabled(true);
    pumpFor(60);
    XTestFakeMotionEvent(display, DefaultScreen(display), int(target.x) + 2, int(target.y), CurrentTime);
    XSync(display, False);
    EXPECT_TRUE(pumpUntil([&] { return entered > enteredOnce; })) << "the panel was not entered again";
    pumpFor(30);

    // A drag that leaves the window stays with the pressed panel: it hears the pointer leave once
    // and gets the release.
    const int before = exited;
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeMotionEvent(display, DefaultScreen(display), int(target.x) + 400, int(target.y) + 300, CurrentTime);
    XSync(display, False);
    pumpFor(60);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    pumpFor(60);
    EXPECT_GE(exited, before + 1) << "the pointer leaving during the drag was not reported";
    EXPECT_EQ(released, 1) << "the release did not reach the panel the drag began on";
}

TEST_F(NativeWindows, leftPressFocusesANestedWindowAndADisabledWindowDropsInput)
{
    const unsigned long frame = hostFrame(200, 100);
    auto window = toolkit()->createNestedWindow(vardun::com::ArbitraryType::create(frame), Rectangle(0, 0, 200, 100));
    windows.push_back(window);
    int presses = 0;
    window->addMouseListener([&presses](void*, const events::MouseEvent& event) {
        if (event.getType() == events::TAVIK_MOUSE_PRESSED)
            ++presses;
    });
    int x = 0;
    int y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, nativeId(window), DefaultRootWindow(display), 20, 20, &x, &y, &child);
    auto click = [&] {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    };
    click();
    ASSERT_TRUE(pumpUntil([&] { return presses == 1; }));
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    EXPECT_EQ(focus, nativeId(window));

    window->setEnabled(false);
    click();
    pumpFor(60);
    EXPECT_EQ(presses, 1);
    XDestroyWindow(display, frame);
}

TEST_F(NativeWindows, resizingSendsTheBoundsEventAndGivesANewBuffer)
{
    auto window = openWindow();
    pumpFor(20);
    auto before = window->getRootPane()->getSurface();
    std::vector<Rectangle> bounds;
    window->addOnOpenListener([](void*, const OnOpenEvent&) {});
    window->getWindowImpl()->BoundsSender::addEventListener(
        [&bounds](void*, const OnBoundsChanged& event) { bounds.push_back(event.bounds); });
    window->setWindowSize(Dimension(400, 200));
    XSync(display, False);
    ASSERT_TRUE(pumpUntil([&] { return !bounds.empty() && bounds.back().getWidth() == 400; }));
    EXPECT_EQ(bounds.back(), Rectangle(0, 0, 400, 200));
    EXPECT_EQ(window->getSize(), Dimension(400, 200));
    auto after = window->getRootPane()->getSurface();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->getSize(), Rectangle(0, 0, 400, 200));
}

TEST_F(NativeWindows, aWindowResizedByAnotherClientPaintsAllOfItsNewArea)
{
    // A paint asks the server nothing: the size it paints comes from the server's notices. A window
    // made larger by someone else (a host resizing its editor) must paint the part it gained.
    auto window = openWindow();
    const unsigned long id = nativeId(window);
    ASSERT_TRUE(pumpUntil([&] { return pixelAt(id, 150, 100) == 0x3366cc; }));
    auto filler = std::dynamic_pointer_cast<Filler>(window->getContentPane()->getComponents().front().get());
    ASSERT_NE(filler, nullptr);
    filler->setBounds(Rectangle(0, 0, 600, 400));
    XResizeWindow(display, id, 460, 280);
    XSync(display, False);
    EXPECT_TRUE(pumpUntil([&] { return pixelAt(id, 440, 260) == 0x3366cc; }))
        << std::hex << "the gained corner shows " << pixelAt(id, 440, 260);
    EXPECT_EQ(pixelAt(id, 150, 100), 0x3366cc) << std::hex << pixelAt(id, 150, 100);
}

TEST_F(NativeWindows, workFiledBeforePaintsRunsOnlyInPumpsThatPaintAndWhatItRedrawsIsInThatPaint)
{
    auto window = openWindow();
    const unsigned long id = nativeId(window);
    ASSERT_TRUE(pumpUntil([&] { return pixelAt(id, 150, 100) == 0x3366cc; }));
    pumpFor(100);  // nothing left to paint, and past the redraw manager's throttle
    auto filler = std::dynamic_pointer_cast<Filler>(window->getContentPane()->getComponents().front().get());
    ASSERT_NE(filler, nullptr);
    int runs = 0;
    bool armed = false;
    // A deferred view update: it turns the window's top left corner red when it has been armed.
    auto filing = PrePaint::file([&] {
        ++runs;
        if (!armed)
            return;
        armed = false;
        filler->setBackgroundColor(ColorRGBA(0.8, 0.2, 0.2, 1.0));
        filler->redraw(Rectangle(0, 0, 40, 40));
    });
    pumpFor(60);
    EXPECT_EQ(runs, 0) << "the work ran in pumps that painted nothing";

    armed = true;
    filler->redraw(Rectangle(250, 150, 10, 10));  // another change asks for a paint
    toolkit()->pump();
    EXPECT_EQ(runs, 1);
    XSync(X11WindowImpl::display(), False);
    EXPECT_EQ(pixelAt(id, 10, 10), 0xcc3333u) << std::hex << "the corner the work redrew is not in the paint: "
                                              << pixelAt(id, 10, 10);

    filing.cut();
    pumpFor(40);
    filler->redraw(Rectangle(250, 150, 10, 10));
    pumpFor(60);
    EXPECT_EQ(runs, 1) << "the work ran after its filing was cut";
}

TEST_F(NativeWindows, closeReportsAtOnceAndAgainWhenTheNativeWindowGoes)
{
    auto window = openWindow();
    int closes = 0;
    window->addOnCloseListener([&closes](void*, const OnCloseEvent&) { ++closes; });
    window->close();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(pumpUntil([&] { return closes == 2; }));
    EXPECT_FALSE(window->isOpen());
    EXPECT_EQ(ToolkitWindow::getOpenWindows().count(window), 0u);
    // The toolkit lets go of it 50 ms after the close.
    EXPECT_TRUE(pumpUntil([&] { return !toolkit()->isHeld(window); }));
}

TEST_F(NativeWindows, childWindowClosesWithItsParent)
{
    auto parent = openWindow();
    auto child = ToolkitWindow::create(parent, 0);
    child->setWindowBounds(Rectangle(60, 60, 80, 40));
    child->open();
    windows.push_back(child);
    ASSERT_TRUE(pumpUntil([&] { return child->isOpen(); }));
    parent->close();
    EXPECT_TRUE(pumpUntil([&] { return !child->isOpen() && !parent->isOpen(); }));
}

TEST_F(NativeWindows, droppingTheEditorWindowDestroysItsNativeWindowAtOnce)
{
    const unsigned long frame = hostFrame(100, 100);
    auto window = toolkit()->createNestedWindow(vardun::com::ArbitraryType::create(frame), Rectangle(0, 0, 100, 100));
    const unsigned long id = nativeId(window);
    int closes = 0;
    window->addOnCloseListener([&closes](void*, const OnCloseEvent&) { ++closes; });
    window.reset();  // as the editor does when the host closes it; no pump follows
    const unsigned long errorsBefore = vardun::com::x11::XErrorScope::errorCount();
    {
        vardun::com::x11::XErrorScope errors(display, "the test's query of a destroyed window");
        XWindowAttributes attributes;
        EXPECT_EQ(XGetWindowAttributes(display, id, &attributes), 0);
    }
    EXPECT_EQ(vardun::com::x11::XErrorScope::errorCount(), errorsBefore + 1);
    EXPECT_EQ(closes, 0);
    XDestroyWindow(display, frame);
}

TEST_F(NativeWindows, endingTheToolkitTakesItsWindowsAlong)
{
    auto own = std::make_unique<X11WindowToolkit>();
    WindowToolkit::setDefaultToolkit(own.get());
    auto window = FramedWindow::create(ToolkitWindow::Ptr());
    window->setWindowBounds(Rectangle(10, 10, 50, 50));
    window->open();
    ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); }));
    const unsigned long id = nativeId(window);
    std::weak_ptr<ToolkitWindow> weak = window;
    window.reset();  // the toolkit still holds the open window
    EXPECT_FALSE(weak.expired());
    own.reset();  // as at exit or when the module is unloaded
    WindowToolkit::setDefaultToolkit(nullptr);
    EXPECT_TRUE(weak.expired());
    const unsigned long errorsBefore = vardun::com::x11::XErrorScope::errorCount();
    {
        vardun::com::x11::XErrorScope errors(display, "the test's query of a window that is gone");
        XWindowAttributes attributes;
        EXPECT_EQ(XGetWindowAttributes(display, id, &attributes), 0);
    }
    EXPECT_EQ(vardun::com::x11::XErrorScope::errorCount(), errorsBefore + 1);
}

TEST_F(NativeWindows, windowThatEndsTheLoopOnCloseEndsIt)
{
    auto window = openWindow();
    window->setExitOnClose(true);
    auto timedOut = std::make_shared<bool>(false);
    toolkit()->invokeLater([window] { window->close(); }, 30);
    // A safety net, skipped once the test is over.
    toolkit()->invokeLater([flag = timedOut.get()] {
        *flag = true;
        WindowToolkit::getDefaultToolkit()->quit();
    }, 3000, timedOut);
    const auto start = std::chrono::steady_clock::now();
    toolkit()->mainLoop();
    EXPECT_FALSE(*timedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(window->isOpen());
    toolkit()->startTimerPump();
}

}  // namespace
