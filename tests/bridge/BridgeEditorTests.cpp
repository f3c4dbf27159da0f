// A bridged plug-in's editor on a real X server (the suite runs under xvfb-run): the bridge's window
// is nested in the editor frame of this side, drawn by the bridge's own X connection, follows the
// frame's size, takes the editor's size to the frame, and goes with the frame.
#include <gtest/gtest.h>

#include <signal.h>

// Before Xlib, whose macros (None) would spoil the session header.
#include "support/SessionRegions.h"

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "processing/APluginImpl.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/PluginFactory.h"
#include "support/FakeHostInfo.h"
#include "support/Pump.h"
#include "vardun/tavik/Dimension.h"
#include "vardun/tavik/Rectangle.h"
#include "vardun/tavik/components/FramedWindow.h"
#include "vardun/tavik/components/RedrawManager.h"
#include "vardun/tavik/components/WindowToolkit.h"

namespace {

namespace fs = std::filesystem;
namespace tc = vardun::tavik::components;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;
using kel::processing::PluginFactory;
using kel::processing::interprocess::BridgeSessionManager;

int ignoreXError(Display*, XErrorEvent*) { return 0; }

/// The children of `window`; empty when it has none or is gone.
std::vector<::Window> childrenOf(Display* display, ::Window window)
{
    auto previous = XSetErrorHandler(ignoreXError);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<::Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0 && children != nullptr) {
        result.assign(children, children + count);
        XFree(children);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return result;
}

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
        EXPECT_TRUE(pumpUntil([this] { return corvane::test::regionsLeftSince(regionsBefore).empty(); }, 5000))
            << "regions left in /dev/shm";
        XCloseDisplay(display);
    }

    /// A frame over the plug-in's window session (the bridged editor's only window), opened.
    void openFrame()
    {
        frame = tc::FramedWindow::create(plugin->getEditorWindow(), tc::Window::Ptr());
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
        pumpUntil([&] {
            const auto children = childrenOf(display, frameId());
            nested = children.size() == 1 ? children[0] : 0;
            return nested != 0 && !childrenOf(display, nested).empty();
        }, 5000);
        return nested != 0 && !childrenOf(display, nested).empty() ? nested : 0;
    }

    /// Makes the bridged plug-in of `location`, opens its editor in a new frame and returns the
    /// bridge's window nested in the frame (0 when none came).
    ::Window openBridgedEditor(const std::string& location)
    {
        ::setenv("CORVANE_BRIDGE_MODULES", location.c_str(), 1);
        plugin = PluginFactory::instance().create(host, &parameters, location, 0);
        EXPECT_TRUE(plugin->isBridged());
        plugin->open();
        EXPECT_TRUE(plugin->hasEditor());
        openFrame();
        plugin->openEditor(frame);
        return awaitNested();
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
    frame->close();
    EXPECT_TRUE(pumpUntil([&] { return sizeOf(display, nested).first == 0 && sizeOf(display, editor).first == 0; }, 5000))
        << "the bridged editor outlived its frame";
    plugin->getNumInputs();
    plugin->getNumOutputs();
    std::vector<float> in(512, 0.25f), out(512, 0.0f);
    float* ins[2] = {in.data(), in.data()};
    float* outs[2] = {out.data(), out.data()};
    EXPECT_NO_THROW(plugin->resume());
    plugin->process(ins, outs, 512);
    EXPECT_EQ(plugin->getErrorText(), "");

    // A new frame takes a new editor.
    openFrame();
    plugin->openEditor(frame);
    EXPECT_NE(awaitNested(), 0u) << "no editor in the second frame";
    plugin->closeEditor(frame);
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
        EXPECT_NE(std::string(error.what()).find("OPC(0) failed: the bridge has no display"), std::string::npos)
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
