// A bridged plug-in's editor on a real X server (the suite runs under xvfb-run): the bridge's window
// is nested in the editor frame of this side, drawn by the bridge's own X connection, follows the
// frame's size, takes the editor's size to the frame, and goes with the frame.
#include <gtest/gtest.h>

#include <signal.h>

// Before Xlib, whose macros (None) would spoil the session headers.
#include "processing/interprocess/WindowSessionClient.h"
#include "support/SessionRegions.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "XWindowTree.h"
#include "processing/hosting/APluginImpl.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/PluginFactory.h"
#include "support/FakeHostInfo.h"
#include "support/Pump.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowFlags.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/geometry/Dimension.h"
#include "vardun/tavik/geometry/Rectangle.h"

namespace {

namespace fs = std::filesystem;
namespace tc = vardun::tavik::components;
using corvane::test::childrenOf;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using kel::processing::PluginFactory;
using kel::processing::interprocess::BridgeSessionManager;

int ignoreXError(Display*, XErrorEvent*) { return 0; }

/// Width and height of `window`; zeros when it is gone.
std::pair<unsigned, unsigned> sizeOf(Display* display, ::Window window)
{
    auto previous = XSetErrorHandler(ignoreXError);
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
        width = height = 0;
    XSync(display, False);
    XSetErrorHandler(previous);
    return {width, height};
}

class BridgeEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            GTEST_SKIP() << "the editor tests need a display (xvfb-run -a)";
        tc::RedrawManager::installResolver();
        tc::WindowToolkit::getDefaultToolkit()->startTimerPump();
        BridgeSessionManager::Instance().setProgramPath(CORVANE_BRIDGE_PROGRAM);
        ::setenv("CORVANE_BRIDGE_MODULES", module.c_str(), 1);
        host = std::make_shared<corvane::test::FakeHostInfo>(48000.0f, 512);
        regionsBefore = corvane::test::sessionRegions();
    }
    void TearDown() override
    {
        if (display == nullptr)
            return;
        if (frame && frame->isVisible())
            frame->close();
        frame.reset();
        pumpFor(100);
        plugin.reset();
        if (const int pid = BridgeSessionManager::Instance().getBridgePid()) {
            ::kill(pid, SIGKILL);
            EXPECT_TRUE(pumpUntil([] { return BridgeSessionManager::Instance().getBridgePid() == 0; }, 5000));
        }
        ::unsetenv("CORVANE_BRIDGE_MODULES");
        BridgeSessionManager::Instance().setProgramPath({});
        corvane::test::RegionsLeft left(regionsBefore);
        EXPECT_TRUE(pumpUntil([&left] { return left.gone(); }, 5000)) << "regions left in /dev/shm: " << left.names();
        XCloseDisplay(display);
    }

    /// A frame over the plug-in's window session (the bridged editor's only window), opened.
    void openFrame(bool resizeable = true)
    {
        frame = tc::FramedWindow::create(plugin->getEditorWindow(), tc::Window::Ptr());
        frame->getWindowImpl()->setFlag(tc::WindowFlags::WND_RESIZEABLE, resizeable);
        frame->setWindowBounds(vardun::tavik::Rectangle(40, 30, 300, 200));
        frame->open();
        ASSERT_TRUE(pumpUntil([&] { return frame->isOpen(); })) << "the frame did not open";
    }
    ::Window frameId() const { return reinterpret_cast<::Window>(frame->getWindowImpl()->getNativeHandle()); }
    /// The bridge's window: the frame's only child, once the editor has a window inside it; 0 when
    /// none came within a bound.
    ::Window awaitNested()
    {
        ::Window nested = 0;
        std::size_t frameChildren = 0, nestedChildren = 0;
        pumpUntil([&] {
            const auto children = childrenOf(display, frameId());
            frameChildren = children.size();
            nested = children.size() == 1 ? children[0] : 0;
            nestedChildren = nested != 0 ? childrenOf(display, nested).size() : 0;
            return nested != 0 && nestedChildren != 0;
        }, 15000);  // the whole suite shares one X server: under its load a bridge's editor takes seconds
        seen = "the frame had " + std::to_string(frameChildren) + " children, the bridge's window " +
               std::to_string(nestedChildren) + "; bridge pid " + std::to_string(BridgeSessionManager::Instance().getBridgePid());
        return nested != 0 && nestedChildren != 0 ? nested : 0;
    }
    std::string seen;  // what the last awaitNested saw

    /// Makes the bridged plug-in of `location`, opens its editor in a new frame and returns the
    /// bridge's window nested in the frame (0 when none came).
    ::Window openBridgedEditor(const std::string& location, bool resizeable = true)
    {
        ::setenv("CORVANE_BRIDGE_MODULES", location.c_str(), 1);
        plugin = PluginFactory::instance().create(host, &parameters, location, 0);
        EXPECT_TRUE(plugin->isBridged());
        plugin->open();
        EXPECT_TRUE(plugin->hasEditor());
        openFrame(resizeable);
        plugin->openEditor(frame);
        return awaitNested();
    }

    /// The bridged plug-in resumes and processes a block without an error.
    void expectItStillProcesses()
    {
        plugin->getNumInputs();
        plugin->getNumOutputs();
        std::vector<float> in(512, 0.25f), out(512, 0.0f);
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {out.data(), out.data()};
        EXPECT_NO_THROW(plugin->resume());
        plugin->process(ins, outs, 512);
        EXPECT_EQ(plugin->getErrorText(), "");
    }

    const std::string module = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingTest.so";
    Display* display = nullptr;
    std::shared_ptr<corvane::test::FakeHostInfo> host;
    std::set<std::string> regionsBefore;  // the user's session regions when the test began
    PluginFactory::ParameterList parameters;
    std::shared_ptr<kel::processing::APluginImpl> plugin;
    tc::FramedWindow::Ptr frame;
};

TEST_F(BridgeEditor, theBridgedEditorLivesInTheFrameFollowsItAndGoesWithIt)
{
    // One child of the frame: the bridge's window, made by another X client, with the editor in it.
    const ::Window nested = openBridgedEditor(module);
    ASSERT_NE(nested, 0u) << "no bridged editor in the frame";
    // The connection's resource mask (the same for every client) leaves the bits that name the client:
    // Xlib keeps the base and the mask in its third and fourth private ids.
    const auto base = reinterpret_cast<_XPrivDisplay>(display)->private3;
    const auto mask = reinterpret_cast<_XPrivDisplay>(display)->private4;
    ASSERT_TRUE(mask != 0 && (base & mask) == 0) << "unexpected connection layout";
    EXPECT_NE(nested & ~mask, frameId() & ~mask) << "the nested window belongs to the frame's own client";
    const ::Window editor = childrenOf(display, nested).at(0);
    EXPECT_NE(editor & ~mask, nested & ~mask) << "the plug-in draws through its own connection";

    // The editor's size (200 x 100) comes back and sizes the frame, and with it the bridge's window.
    EXPECT_TRUE(pumpUntil([&] { return sizeOf(display, frameId()) == std::make_pair(200u, 100u); }, 5000))
        << sizeOf(display, frameId()).first << " x " << sizeOf(display, frameId()).second;
    EXPECT_TRUE(pumpUntil([&] { return sizeOf(display, nested) == std::make_pair(200u, 100u); }, 5000));
    // A frame resized here: the bridge's window follows.
    frame->setWindowSize(vardun::tavik::Dimension(420, 260));
    EXPECT_TRUE(pumpUntil([&] { return sizeOf(display, nested) == std::make_pair(420u, 260u); }, 5000))
        << sizeOf(display, nested).first << " x " << sizeOf(display, nested).second;
    EXPECT_EQ(plugin->getEditorWindow()->getNativeHandle(), frame->getWindowImpl()->getNativeHandle());

    // The frame closes: the bridge's window and the editor go with it; the plug-in runs on.
    const ::Window closedFrame = frameId();
    frame->close();
    EXPECT_TRUE(pumpUntil([&] { return sizeOf(display, nested).first == 0 && sizeOf(display, editor).first == 0; }, 5000))
        << "the bridged editor outlived its frame";
    // The frame's own window goes a moment later (a closing is carried out 50 ms after it is asked
    // for). A frame opened again before that is the test below.
    EXPECT_TRUE(pumpUntil([&] { return sizeOf(display, closedFrame).first == 0; }, 5000)) << "the closed frame stayed";
    expectItStillProcesses();

    // A new frame takes a new editor.
    openFrame();
    plugin->openEditor(frame);
    EXPECT_NE(awaitNested(), 0u) << "no editor in the second frame: " << seen;
    plugin->closeEditor(frame);
}

TEST_F(BridgeEditor, anEditorOpenedAgainAtOnceAfterItsFrameClosedStaysOpen)
{
    // The user closes the editor and opens it again at once: the frame's closing is still under way,
    // and the word that the first window went (the bridge's notice, the frame's own end) comes after
    // the new frame is open. The new editor must stay.
    ASSERT_NE(openBridgedEditor(module), 0u) << "no bridged editor in the frame";
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        frame->close();
        openFrame();
        plugin->openEditor(frame);
        ASSERT_NE(awaitNested(), 0u) << "no editor in the frame opened again: " << seen;
        pumpFor(500);  // ten times the notices' own delay
        EXPECT_TRUE(frame->isOpen()) << "the frame opened again was closed";
        EXPECT_NE(awaitNested(), 0u) << "the editor opened again went: " << seen;
    }
    // Closed for good: the editor goes with the frame, and the plug-in still runs.
    const ::Window last = frameId();
    frame->close();
    EXPECT_TRUE(pumpUntil([&] { return sizeOf(display, last).first == 0; }, 5000)) << "the last frame stayed";
    expectItStillProcesses();
}

TEST_F(BridgeEditor, aFrameNotMadeOverTheWindowSessionIsRefusedAndGetsNoEditor)
{
    plugin = PluginFactory::instance().create(host, &parameters, module, 0);
    ASSERT_TRUE(plugin->isBridged());
    plugin->open();
    ASSERT_TRUE(plugin->hasEditor());
    frame = tc::FramedWindow::create(tc::Window::Ptr());
    frame->setWindowBounds(vardun::tavik::Rectangle(40, 30, 300, 200));
    frame->open();
    ASSERT_TRUE(pumpUntil([&] { return frame->isOpen(); })) << "the frame did not open";
    EXPECT_THROW(plugin->openEditor(frame), std::exception);
    pumpFor(500);
    EXPECT_TRUE(childrenOf(display, frameId()).empty()) << "the bridge nested its window in an outside frame";
}

TEST_F(BridgeEditor, withoutADisplayTheBridgeRunsAudioAndRefusesTheEditorClearly)
{
    // The bridge inherits the environment: started without a display.
    const std::string saved = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    ::unsetenv("DISPLAY");
    plugin = PluginFactory::instance().create(host, &parameters, module, 0);
    ::setenv("DISPLAY", saved.c_str(), 1);
    plugin->open();
    plugin->getNumInputs();
    plugin->getNumOutputs();
    plugin->resume();
    std::vector<float> in(512, 0.25f), out(512, 0.0f);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out.data(), out.data()};
    plugin->process(ins, outs, 512);
    EXPECT_EQ(plugin->getErrorText(), "");
    openFrame();
    try {
        plugin->openEditor(frame);
        ADD_FAILURE() << "an editor opened without a display";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find(" sendFrame OPC(0) failed: the bridge has no display"), std::string::npos)
            << error.what();
    }
    plugin->process(ins, outs, 512);
    EXPECT_EQ(plugin->getErrorText(), "");
}

}  // namespace

namespace {

TEST_F(BridgeEditor, aBridgedVst3ViewLivesInTheFrameAndSizesIt)
{
    const ::Window nested = openBridgedEditor(std::string(CORVANE_TEST_PLUGIN_DIR) + "/gain.vst3");
    ASSERT_NE(nested, 0u) << "no bridged view in the frame";
    const ::Window view = childrenOf(display, nested).at(0);
    // The view's own size (the plug-in set it on the bridge's window) reaches the frame.
    const auto viewSize = sizeOf(display, view);
    ASSERT_GT(viewSize.first, 0u);
    EXPECT_TRUE(pumpUntil([&] { return sizeOf(display, frameId()) == viewSize; }, 5000))
        << sizeOf(display, frameId()).first << " x " << sizeOf(display, frameId()).second << " for a view of "
        << viewSize.first << " x " << viewSize.second;
    plugin->closeEditor(frame);
    EXPECT_TRUE(pumpUntil([&] { return sizeOf(display, view).first == 0; }, 5000)) << "the view stayed";
}

}  // namespace

namespace {

// The plug-in's own changes reach the node's parameters, as in process: a state the bridged plug-in
// takes sets its parameters there, and the mirror here follows on the window thread without sending
// the values back; the next saved state holds them.
TEST_F(BridgeEditor, theBridgedPluginsOwnParameterChangesReachTheNodesParameters)
{
    ::setenv("CORVANE_BRIDGE_MODULES", module.c_str(), 1);
    plugin = PluginFactory::instance().create(host, &parameters, module, 0);
    ASSERT_TRUE(plugin->isBridged());
    plugin->open();
    ASSERT_GE(parameters.size(), 2u);
    const std::string state = "p0=0.3;p1=0.7";
    plugin->setState(int(state.size()), state.data());
    EXPECT_TRUE(pumpUntil([&] { return parameters[0]->getValue() == 0.3f && parameters[1]->getValue() == 0.7f; }, 5000))
        << parameters[0]->getValue() << " " << parameters[1]->getValue();
    EXPECT_EQ(parameters[0]->getDisplay(), "0.300");
    // A value set here still reaches the plug-in, and the saved state has it.
    parameters[1]->setValue(0.25f);
    pumpFor(200);
    const auto saved = plugin->getState();
    EXPECT_EQ(std::string(static_cast<const char*>(saved.data), std::size_t(saved.size)), "p0=0.3;p1=0.25");
    EXPECT_EQ(parameters[1]->getValue(), 0.25f);
}

}  // namespace

// ---- The window session's requests, as the X server shows them --------------------------------
// While the bridge holds the frame, the editor window's operations are the bridge's: it acts on its
// window and the frame around it on the server, and answers every query from the server, before
// the plug-in side has seen any event of it.

namespace {

using kel::gui::components::interprocess::WindowSessionClient;
using vardun::tavik::Dimension;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

/// "x,y WxH" of `window`'s area relative to the root, as xwininfo gives it; "gone" when it is.
std::string areaOf(Display* display, ::Window window)
{
    auto previous = XSetErrorHandler(ignoreXError);
    ::Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    std::ostringstream text;
    if (XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth) != 0 &&
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child) != 0)
        text << x << "," << y << " " << width << "x" << height;
    else
        text << "gone";
    XSync(display, False);
    XSetErrorHandler(previous);
    return text.str();
}
std::string textOf(const Rectangle& area)
{
    std::ostringstream text;
    text << area.getX() << "," << area.getY() << " " << area.getWidth() << "x" << area.getHeight();
    return text.str();
}

/// The frame's _NET_WM_NAME and WM_NAME, as a window manager reads them: "NET | WM".
std::string titlesOf(Display* display, ::Window window)
{
    std::string net, wm;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        net.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        wm = name;
        XFree(name);
    }
    return net + " | " + wm;
}

/// The least and largest sizes of the frame's size hints, "min WxH max WxH"; "none" without them.
std::string sizeHintsOf(Display* display, ::Window window)
{
    XSizeHints* hints = XAllocSizeHints();
    long supplied = 0;
    std::ostringstream text;
    if (XGetWMNormalHints(display, window, hints, &supplied) != 0 && (hints->flags & PMinSize) && (hints->flags & PMaxSize))
        text << "min " << hints->min_width << "x" << hints->min_height << " max " << hints->max_width << "x"
             << hints->max_height;
    else
        text << "none";
    XFree(hints);
    return text.str();
}

/// IsUnmapped, IsUnviewable or IsViewable; -1 when the window is gone.
int mapStateOf(Display* display, ::Window window)
{
    auto previous = XSetErrorHandler(ignoreXError);
    XWindowAttributes attributes{};
    const int state = XGetWindowAttributes(display, window, &attributes) != 0 ? attributes.map_state : -1;
    XSync(display, False);
    XSetErrorHandler(previous);
    return state;
}

class BridgeWindowRequests : public BridgeEditor {
protected:
    /// The bridged editor open in a frame of fixed size, its own size (200 x 100) taken by frame and
    /// window, the window session's client holding the bridge's window.
    void openSettled()
    {
        nested = openBridgedEditor(module, false);
        ASSERT_NE(nested, 0u) << "no bridged editor in the frame";
        ASSERT_TRUE(pumpUntil([&] { return areaOf(display, frameId()) == "40,30 200x100" &&
                                           areaOf(display, nested) == "40,30 200x100"; }, 5000))
            << "frame " << areaOf(display, frameId()) << ", window " << areaOf(display, nested);
        client = std::dynamic_pointer_cast<WindowSessionClient>(plugin->getEditorWindow());
        ASSERT_TRUE(client && client->isHeldByBridge());
    }
    std::string areas() { return "window " + areaOf(display, nested) + ", frame " + areaOf(display, frameId()); }

    ::Window nested = 0;
    std::shared_ptr<WindowSessionClient> client;
};

TEST_F(BridgeWindowRequests, eachRequestChangesTheEmbeddedWindowOnTheServer)
{
    openSettled();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(sizeHintsOf(display, frameId()), "min 200x100 max 200x100") << "the editor's size kept the frame fixed";
    const std::string longTitle(200, 't');
    struct Case {
        const char* request;
        std::function<void()> send;
        std::function<std::string()> onServer;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"bounds", [&] { client->setBounds(Rectangle(120, 90, 260, 180)); }, [&] { return areas(); },
         "window 120,90 260x180, frame 120,90 260x180"},
        {"size", [&] { client->setSize(Dimension(310, 140)); }, [&] { return areas(); },
         "window 120,90 310x140, frame 120,90 310x140"},
        {"a fixed frame's size hints follow", [] {}, [&] { return sizeHintsOf(display, frameId()); },
         "min 310x140 max 310x140"},
        {"location", [&] { client->setLocation(Point2D(60, 45)); }, [&] { return areas(); },
         "window 60,45 310x140, frame 60,45 310x140"},
        {"title", [&] { client->setTitle("Equalizer 7"); }, [&] { return titlesOf(display, frameId()); },
         "Equalizer 7 | Equalizer 7"},
        {"a title of 200 characters", [&] { client->setTitle(longTitle); }, [&] { return titlesOf(display, frameId()); },
         longTitle.substr(0, 127) + " | " + longTitle.substr(0, 127)},
        {"close", [&] { client->close(); }, [&] { return std::to_string(mapStateOf(display, nested)); }, "-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        // The bridge has done it on the server when it answers: no event of this side is needed.
        c.send();
        EXPECT_EQ(c.onServer(), c.expected);
    }
    EXPECT_FALSE(client->isHeldByBridge());
    // The frame keeps the title the bridge gave it once the bridge let go.
    EXPECT_EQ(client->getTitle(), longTitle.substr(0, 127));
}

TEST_F(BridgeWindowRequests, eachQueryIsAnsweredFromTheServer)
{
    openSettled();
    ASSERT_FALSE(HasFatalFailure());
    // Another client changes the window on the server; this side's frame has not heard of it when it asks.
    struct Case {
        const char* change;
        std::function<void()> onServer;
        std::function<std::string()> ask;
        std::string expected;
    };
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const std::vector<Case> cases = {
        {"moved and sized",
         [&] {
             XMoveResizeWindow(display, frameId(), 33, 22, 250, 150);
             XResizeWindow(display, nested, 250, 150);
         },
         [&] { return textOf(client->getBounds()); }, "33,22 250x150"},
        {"size", [] {}, [&] { const auto size = client->getSize(); return std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)); },
         "250x150"},
        {"location", [] {}, [&] { const auto at = client->getLocation(); return std::to_string(int(at.x)) + "," + std::to_string(int(at.y)); },
         "33,22"},
        {"the frame's bounds", [&] { XResizeWindow(display, frameId(), 270, 160); }, [&] { return textOf(client->getParentBounds()); },
         "33,22 270x160"},
        {"titled", [&] {
             XStoreName(display, frameId(), "renamed");
             XChangeProperty(display, frameId(), netName, XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                             reinterpret_cast<const unsigned char*>("renamed"), 7);
         },
         [&] { return client->getTitle(); }, "renamed"},
        {"titled without _NET_WM_NAME", [&] { XDeleteProperty(display, frameId(), netName); XStoreName(display, frameId(), "plain"); },
         [&] { return client->getTitle(); }, "plain"},
        {"shown", [] {}, [&] { return std::string(client->isOpen() ? "open" : "closed"); }, "open"},
        {"the window unmapped", [&] { XUnmapWindow(display, nested); }, [&] { return std::string(client->isOpen() ? "open" : "closed"); },
         "closed"},
        {"mapped in an iconified frame",
         [&] {
             XMapWindow(display, nested);
             XUnmapWindow(display, frameId());
         },
         [&] { return std::string(client->isOpen() ? "open" : "closed"); }, "open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.onServer();
        XSync(display, False);
        EXPECT_EQ(c.ask(), c.expected);
    }
    XMapWindow(display, frameId());
    XSync(display, False);
}

// The window's open and close events are the bridge's notices: the open one comes once the bridge's
// window is in the frame, a close reaches the window once more (its own close said it at once), a
// frame that the window manager closes closes once; with the bridge gone the frame stands in, at once.
TEST_F(BridgeEditor, theBridgesNoticesOpenAndCloseTheWindowAndTheFrameStandsInWithoutIt)
{
    plugin = PluginFactory::instance().create(host, &parameters, module, 0);
    ASSERT_TRUE(plugin->isBridged());
    plugin->open();
    auto client = std::dynamic_pointer_cast<WindowSessionClient>(plugin->getEditorWindow());
    ASSERT_TRUE(client);
    int opens = 0, closes = 0;
    std::vector<bool> nestedAtOpen;
    boost::signals2::scoped_connection opened = static_cast<tc::AWindowImpl::OpenSender&>(*client).addEventListener(
        [&](void*, const tc::OnOpenEvent&) {
            ++opens;
            nestedAtOpen.push_back(childrenOf(display, frameId()).size() == 1);
        });
    boost::signals2::scoped_connection closed = static_cast<tc::AWindowImpl::CloseSender&>(*client).addEventListener(
        [&](void*, const tc::OnCloseEvent&) { ++closes; });
    const auto settledAt = [&](int& counter, int expected) {
        const bool reached = pumpUntil([&] { return counter >= expected; }, 3000);
        pumpFor(300);  // nothing more comes
        return reached && counter == expected;
    };

    openFrame();
    EXPECT_TRUE(settledAt(opens, 1)) << opens << " open events";
    EXPECT_EQ(nestedAtOpen, std::vector<bool>{true}) << "the open event came before the bridge's window";
    frame->close();
    EXPECT_TRUE(settledAt(closes, 2)) << closes << " close events for a closed window";

    // The window manager's close button (WM_DELETE_WINDOW) on a new frame.
    openFrame();
    EXPECT_TRUE(settledAt(opens, 2)) << opens << " open events";
    const ::Window nested = childrenOf(display, frameId()).at(0);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = frameId();
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, frameId(), False, NoEventMask, &message);
    XSync(display, False);
    EXPECT_TRUE(settledAt(closes, 3)) << closes - 2 << " close events for a frame the window manager closed";
    // The bridge ends its window in its own process: bounded, as under load that comes after the events.
    EXPECT_TRUE(pumpUntil([&] { return mapStateOf(display, nested) == -1; }, 5000))
        << "the bridge's window outlived its frame (map state " << mapStateOf(display, nested) << ")";

    // The bridge killed with its window open: the frame answers and closes at once, and says so itself.
    openFrame();
    EXPECT_TRUE(settledAt(opens, 3)) << opens << " open events";
    const int pid = BridgeSessionManager::Instance().getBridgePid();
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
    // The bridge's end reaches the window session with the plug-in session's.
    ASSERT_TRUE(pumpUntil([&] { return !client->isHeldByBridge(); }, 5000)) << "the window session did not hear of the end";
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(textOf(client->getBounds()), areaOf(display, frameId()));
    frame->close();
    EXPECT_TRUE(settledAt(closes, 5)) << closes - 3 << " close events without the bridge";
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(3000))
        << "the window waited for a bridge that is gone";
}

// A plug-in that resizes its own editor (its 20th idle call makes it 320 x 240, as a zoom would)
// resizes the frame on the server, and the bridge's window with it.
TEST_F(BridgeEditor, anEditorThatResizesItselfResizesTheFrame)
{
    ::setenv("CORVANE_TEST_EDITOR_RESIZE", "320:240:20", 1);
    const ::Window nested = openBridgedEditor(module);
    ::unsetenv("CORVANE_TEST_EDITOR_RESIZE");
    ASSERT_NE(nested, 0u) << "no bridged editor in the frame";
    EXPECT_TRUE(pumpUntil([&] { return sizeOf(display, frameId()) == std::make_pair(320u, 240u); }, 5000))
        << sizeOf(display, frameId()).first << " x " << sizeOf(display, frameId()).second;
    EXPECT_TRUE(pumpUntil([&] { return sizeOf(display, nested) == std::make_pair(320u, 240u); }, 5000))
        << sizeOf(display, nested).first << " x " << sizeOf(display, nested).second;
    EXPECT_EQ(sizeOf(display, childrenOf(display, nested).at(0)), std::make_pair(320u, 240u));
    EXPECT_EQ(frame->getWidth(), 320);
    EXPECT_EQ(frame->getHeight(), 240);
}

}  // namespace
