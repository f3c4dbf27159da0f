// A VST 3 view in a toolkit window on a real X server (the suite runs under xvfb-run): embedded as the
// window's child, kept alive by the frame's run loop, resized through the frame and told its size.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "processing/pluginTypes/vst3/VST3PluginImpl.h"
#include "support/FakeHostInfo.h"
#include "support/Pump.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vst3/Vst3Rig.h"

namespace {

using namespace corvane::test;
using namespace vardun::tavik::components;
using kel::processing::VST3PluginImpl;
namespace vst3 = platform::vst3;

// Holds an open gain plug-in and an open toolkit window; the tests attach the editor themselves.
// Besides the toolkit it keeps an X connection of its own, to look at the windows from outside.
class Vst3View : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        // Skipping leaves SetUp here with impl and window still null. TearDown runs all the same,
        // hence its null checks.
        if (display == nullptr)
            GTEST_SKIP() << "the view tests need a display (xvfb-run -a)";
        RedrawManager::installResolver();
        toolkit()->startTimerPump();
        impl = std::make_shared<VST3PluginImpl>(host, &parameters, testBundle("gain"));
        impl->open();
        window = FramedWindow::create(vardun::tavik::components::Window::Ptr());
        window->setWindowBounds(vardun::tavik::Rectangle(40, 30, 300, 200));
        window->open();
        // The window opens while events are pumped, so the tests start only once it reports itself
        // open.
        ASSERT_TRUE(pumpUntil([&] { return window->isOpen(); })) << "the toolkit window did not open";
    }
    void TearDown() override
    {
        // The view is detached while its window still exists, and the plug-in is closed after
        // that. A test may have closed the editor already, so closeEditor has to bear a second
        // call.
        if (impl) {
            impl->closeEditor(window);
            impl->close();
        }
        if (window)
            window->close();
        window.reset();
        // Lets work queued by the closing window run before the next test begins.
        pumpFor(60);
        if (display != nullptr)
            XCloseDisplay(display);
    }
    static WindowToolkit* toolkit() { return WindowToolkit::getDefaultToolkit(); }
    // The size is cut to whole pixels before it is compared.
    bool windowIs(int width, int height) const
    {
        const auto size = window->getSize();
        return static_cast<int>(size.width) == width && static_cast<int>(size.height) == height;
    }

    Display* display = nullptr;
    std::shared_ptr<FakeHostInfo> host = std::make_shared<FakeHostInfo>();
    // impl is given this list's address; being declared before impl, the list is destroyed after
    // it.
    kel::processing::APluginImpl::ParameterList parameters;
    std::shared_ptr<VST3PluginImpl> impl;
    FramedWindow::Ptr window;
    // Opens the same bundle as impl. dlopen of a file already loaded gives the module that is
    // there, so the counters read are those of the view under test.
    BundleHooks hooks{"gain"};
};

TEST_F(Vst3View, theViewIsTheWindowsChildAndLivesOnTheRunLoopUntilRemoved)
{
    impl->openEditor(window);
    ASSERT_NE(impl->getView(), nullptr);
    // The window was opened at 300 by 200, so reaching 200 by 100 shows that the view's size was
    // applied.
    EXPECT_TRUE(pumpUntil([&] { return windowIs(200, 100); })) << "the window did not take the view's size";
    const auto child = static_cast<::Window>(hooks.query("view-window"));
    // Has to hold before the X calls below, as 0 is no window to ask about.
    ASSERT_NE(child, 0u);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Only the parent is of interest, but the call also allocates the list of children, which has
    // to be freed.
    ASSERT_NE(XQueryTree(display, child, &root, &parent, &children, &count), 0);
    if (children != nullptr)
        XFree(children);
    EXPECT_EQ(parent, reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle()));
    // What the screen shows inside the editor window is the view (its window's background colour).
    const auto editor = reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle());
    EXPECT_TRUE(pumpUntil([&] {
        // Reads one pixel, again on each turn until it matches, since the view is painted some
        // time after it is embedded.
        XImage* image = XGetImage(display, editor, 10, 10, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        // The mask keeps the 24 colour bits and drops whatever a deeper visual holds above them.
        return (pixel & 0xFFFFFF) == 0x336699;
    })) << "the view is not what the editor window shows";

    // Counted from the present value, so three further ticks are needed whatever was counted
    // before.
    const auto ticks = hooks.query("view-ticks");
    EXPECT_TRUE(pumpUntil([&] { return hooks.query("view-ticks") >= ticks + 3; })) << "the view's timer does not tick";
    // One registration while the view is open and none after closeEditor: a removed view leaves
    // nothing behind in the loop.
    EXPECT_EQ(impl->getRunLoop().size(), 1u);
    impl->closeEditor(window);
    EXPECT_EQ(impl->getView(), nullptr);
    EXPECT_EQ(hooks.query("view-window"), 0);
    EXPECT_EQ(impl->getRunLoop().size(), 0u);
    const auto stopped = hooks.query("view-ticks");
    pumpFor(100);
    EXPECT_EQ(hooks.query("view-ticks"), stopped) << "the timer ticks after the view was removed";
}

TEST_F(Vst3View, aResizeRequestResizesTheWindowLaterAndTheViewIsTold)
{
    impl->openEditor(window);
    ASSERT_TRUE(pumpUntil([&] { return windowIs(200, 100); }));
    // Both starting points are taken before the request, so the notice and the delay measured
    // belong to it.
    const auto told = hooks.query("onSize");
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(hooks.command("resize", 320, 240), vst3::kResultOk);
    // No event has been pumped since the command, so a change visible here would have been made
    // inside the call itself.
    EXPECT_TRUE(windowIs(200, 100)) << "the window changed inside the plug-in's call";
    ASSERT_TRUE(pumpUntil([&] { return windowIs(320, 240); })) << "the window did not take the requested size";
    // The resize has to be put off by at least 45 ms, not merely to the next event.
    EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(45));
    // Waited for separately, since the window may have its new size before the view hears of it.
    ASSERT_TRUE(pumpUntil([&] { return hooks.query("onSize") > told; })) << "the view was not told its new size";
    EXPECT_EQ(hooks.query("onSize-width"), 320);
    EXPECT_EQ(hooks.query("onSize-height"), 240);

    // A size the view did not ask for reaches it as well.
    window->setWindowSize(vardun::tavik::Dimension(260, 180));
    ASSERT_TRUE(pumpUntil([&] { return hooks.query("onSize-width") == 260; })) << "the view missed a window resize";
    EXPECT_EQ(hooks.query("onSize-height"), 180);
}

TEST_F(Vst3View, noEmptySizeReachesTheViewAndUnknownViewsChangeNothing)
{
    impl->openEditor(window);
    ASSERT_TRUE(pumpUntil([&] { return windowIs(200, 100); }));
    // An empty width is asked for by the view and an empty height is set on the window, so both
    // ways to a size are tried.
    hooks.command("resize", 0, 80);
    window->setWindowSize(vardun::tavik::Dimension(150, 0));
    // Longer than the delay of a resize request, so a postponed one would have come through by
    // now.
    pumpFor(150);
    // The native window may round an empty side up; the view only ever hears of real sizes.
    EXPECT_EQ(hooks.query("onSize-empty"), 0);

    vst3::ViewRect rect{0, 0, 500, 400};
    window->setWindowSize(vardun::tavik::Dimension(220, 120));
    ASSERT_TRUE(pumpUntil([&] { return windowIs(220, 120); }));
    // The pointer is the address of a rectangle and no view at all, so resizeView may compare it
    // but not call through it. The answer is kResultOk, yet the window has to stay at 220 by 120
    // and not become 500 by 400.
    EXPECT_EQ(impl->resizeView(reinterpret_cast<vst3::IPlugView*>(&rect), &rect), vst3::kResultOk);
    pumpFor(120);
    EXPECT_TRUE(windowIs(220, 120));
}

// Lives on the test's stack with a constant count, so the run loop's references do not decide its
// lifetime.
struct PipeHandler final : vst3::IEventHandler {
    vst3::tresult queryInterface(const vst3::TUID, void** object) override
    {
        *object = nullptr;
        return vst3::kNoInterface;
    }
    vst3::uint32 addRef() override { return 1; }
    vst3::uint32 release() override { return 1; }
    void onFDIsSet(vst3::FileDescriptor fd) override
    {
        char byte = 0;
        // The byte is taken out so that the descriptor stops being readable; left in, it would
        // bring the handler back again. calls therefore counts bytes received.
        if (::read(fd, &byte, 1) == 1)
            ++calls;
    }
    int calls = 0;
};

TEST_F(Vst3View, theRunLoopServesFileDescriptorsOnTheWindowThreadUntilUnregistered)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    PipeHandler handler;
    void* object = nullptr;
    // Goes the way a plug-in does: from the plug frame to the run loop by queryInterface.
    ASSERT_EQ(impl->queryInterface(vst3::IPlugFrame::iid.bytes, &object), vst3::kResultOk);
    auto* frame = static_cast<vst3::IPlugFrame*>(object);
    ASSERT_EQ(frame->queryInterface(vst3::IRunLoop::iid.bytes, &object), vst3::kResultOk);
    auto* loop = static_cast<vst3::IRunLoop*>(object);
    EXPECT_EQ(loop->registerEventHandler(nullptr, fds[0]), vst3::kInvalidArgument);
    EXPECT_EQ(loop->registerTimer(nullptr, 10), vst3::kInvalidArgument);
    ASSERT_EQ(loop->registerEventHandler(&handler, fds[0]), vst3::kResultOk);
    // With the pipe still empty the handler must stay quiet, which shows that registration alone
    // does not call it.
    pumpFor(30);
    EXPECT_EQ(handler.calls, 0);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    EXPECT_TRUE(pumpUntil([&] { return handler.calls == 1; })) << "the handler was not called";
    EXPECT_EQ(loop->unregisterEventHandler(&handler), vst3::kResultOk);
    // The first call removed the handler, so a second one finds nothing and is refused.
    EXPECT_EQ(loop->unregisterEventHandler(&handler), vst3::kInvalidArgument);
    // This byte stays unread in the pipe, so the descriptor is readable during the whole wait and
    // a handler still registered would be called.
    ASSERT_EQ(::write(fds[1], "y", 1), 1);
    pumpFor(60);
    EXPECT_EQ(handler.calls, 1);
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
