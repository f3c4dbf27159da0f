// Hosted plug-ins' editors in our plug-in editor windows on an X server of the test's own: the test
// module's X11 editor (a child of our window, idled only while open), Debian's 3BandEQ drawn in one,
// and an editor whose opening throws.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "editor/Screen.h"
#include "gui/components/editors/KelPluginEditor.h"
#include "gui/components/editors/KelPluginEditorCtrl.h"
#include "hosting/HostingRig.h"
#include "processing/Plugin.h"
#include "processing/model/IPluginAdapter.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/PluginAdapter.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/VSTPluginImpl.h"
#include "support/BridgedModules.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "support/ScriptedDialogs.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowFlags.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

namespace {

using namespace corvane::test;
using kel::gui::components::KelPluginEditor;
using kel::gui::components::KelPluginEditorCtrl;
namespace tc = vardun::tavik::components;
namespace vst2 = platform::vst2;

constexpr vst2::VstInt32 kIdleCount = 11;

/// An adapter whose editor cannot be opened: the plug-in raises while opening it.
class ThrowingAdapter : public kel::processing::IPluginAdapter {
public:
    void setEditorWindow(WindowPtr) override {}
    void openEditor(WindowPtr) override { throw std::runtime_error("the editor refused its window"); }
    void closeEditor(WindowPtr) override { ++closes; }
    bool hasEditor() const override { return true; }
    void idleEditor() override {}
    bool isReady() const override { return true; }
    std::string getName() const override { return "refuser"; }
    std::string getPluginLocation() const override { return {}; }
    std::shared_ptr<tc::AWindowImpl> getBridgeWindow() const override { return {}; }
    bool isBridged() const override { return false; }
    bool isScript() const override { return false; }
    std::string sendMessage(const std::string&) override { return {}; }
    int closes = 0;
};

class PluginEditorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!server.ok())
            GTEST_SKIP() << "no private X server: " << server.error();
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        tc::RedrawManager::installResolver();
        tc::WindowToolkit::getDefaultToolkit()->startTimerPump();
    }
    void TearDown() override
    {
        if (window && window->isOpen())
            window->close();
        window.reset();
        pumpFor(80);
        adapter.reset();
        node.reset();
        if (display != nullptr)
            XCloseDisplay(display);
    }

    /// The module's plug-in node and its adapter, as the circuit makes them.
    void makePlugin(const std::string& module)
    {
        auto info = std::make_shared<KindHostInfo>(0);
        node = kel::processing::ModelFactory::instance().createPlugin<kel::processing::Plugin>(
            "kel.processing.vst2x.Plugin('" + module + "')", info);
        ASSERT_TRUE(node);
        ASSERT_TRUE(node->hasEditor());
        adapter = kel::processing::PluginAdapter::create();
        adapter->setProcessor(node);
    }
    /// A window as the circuit controller makes one for a VST editor, opened.
    void openWindow(const std::shared_ptr<kel::processing::IPluginAdapter>& plugin, int width, int height)
    {
        window = KelPluginEditor::create(tc::Window::Ptr(), true);
        window->setTitle("plug-in editor");
        window->setWindowBounds(vardun::tavik::Rectangle(20, 20, width, height));
        controller = KelPluginEditorCtrl::create();
        controller->setPlugin(plugin);
        window->setEditorCtrl(controller);
        window->open();
    }
    ::Window nativeId() const { return reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle()); }
    vst2::AEffect* effect() const
    {
        return std::dynamic_pointer_cast<kel::processing::VSTPluginImpl>(node->getImpl())->getEffect();
    }
    long idleCount() const { return long(effect()->dispatcher(effect(), vst2::effVendorSpecific, kIdleCount, 0, nullptr, 0.0f)); }

    PrivateXServer server{"800x600x24"};
    DisplayOverride override{server.name()};
    Display* display = nullptr;
    std::shared_ptr<kel::processing::Plugin> node;
    std::shared_ptr<kel::processing::PluginAdapter> adapter;
    KelPluginEditor::Ptr window;
    KelPluginEditorCtrl::Ptr controller;
};

TEST_F(PluginEditorWindow, aLocalEditorLivesInOurWindowAndIsIdledOnlyWhileOpen)
{
    makePlugin(testPlugin("hostingTest"));
    openWindow(adapter, 300, 200);
    ASSERT_TRUE(pumpUntil([&] { return controller->isEditorOpen(); }, 3000)) << "the editor did not open";
    EXPECT_TRUE(window->doesNotPaint());
    EXPECT_TRUE(window->getWindowImpl()->testFlag(tc::WindowFlags::WND_NO_PAINT));
    const auto editor = static_cast<::Window>(effect()->dispatcher(effect(), vst2::effVendorSpecific, 9, 0, nullptr, 0.0f));
    ASSERT_NE(editor, 0u);
    const auto children = childrenOf(display, nativeId());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0], editor);

    ASSERT_TRUE(controller->getIdleTimer());
    ASSERT_TRUE(pumpUntil([&] { return idleCount() >= 5; }, 3000)) << "no idle calls while open";
    window->close();
    pumpFor(30);
    EXPECT_FALSE(controller->isEditorOpen());
    EXPECT_FALSE(window->getEditorCtrl()) << "a closed window lets its controller go";
    EXPECT_EQ(effect()->dispatcher(effect(), vst2::effVendorSpecific, 9, 0, nullptr, 0.0f), 0) << "the editor stayed open";
    const long afterClose = idleCount();
    pumpFor(100);
    EXPECT_EQ(idleCount(), afterClose) << "idle calls after the close";
}

TEST_F(PluginEditorWindow, theThreeBandEqualiserDrawsItselfInOurWindow)
{
    if (::access(kThreeBandEq.c_str(), R_OK) != 0)
        GTEST_SKIP() << kThreeBandEq << " is not installed (dpf-plugins-vst)";
#if defined(__SANITIZE_ADDRESS__)
    // The equaliser's OpenGL driver keeps strings it never frees and goes with the module, so the
    // leak checker can neither name nor suppress them.
    GTEST_SKIP() << "the equaliser's OpenGL driver leaks when it is unloaded";
#endif
    makePlugin(kThreeBandEq);
    openWindow(adapter, 400, 300);
    ASSERT_TRUE(pumpUntil([&] { return controller->isEditorOpen(); }, 3000));
    ASSERT_TRUE(pumpUntil([&] { return !childrenOf(display, nativeId()).empty(); }, 3000));
    const auto editor = childrenOf(display, nativeId()).front();
    pumpFor(600);
    XSync(display, False);
    const auto size = sizeOf(display, editor);
    ASSERT_GT(size.width, 50);
    const auto image = capture::captureWindow(display, editor);
    ASSERT_TRUE(image);
    const auto path = screenshotPath("three-band-eq.png");
    ASSERT_EQ(cairo_surface_write_to_png(image->getCairoSurface(), path.c_str()), CAIRO_STATUS_SUCCESS);
    Picture picture(path);
    ASSERT_TRUE(picture.ok());
    EXPECT_GT(picture.colours(0, 0, std::min(size.width, picture.width()), std::min(size.height, picture.height())), 8)
        << "the equaliser drew nothing";
}

TEST_F(PluginEditorWindow, aBridgedEditorsWindowIsTheBridgesSessionAndHoldsOnlyTheBridgesWindow)
{
    if (::access(kThreeBandEq.c_str(), R_OK) != 0)
        GTEST_SKIP() << kThreeBandEq << " is not installed (dpf-plugins-vst)";
    corvane::test::BridgedModules bridged(kThreeBandEq);
    makePlugin(kThreeBandEq);
    ASSERT_TRUE(adapter->isBridged());
    auto remote = adapter->getBridgeWindow();
    ASSERT_TRUE(remote);
    window = KelPluginEditor::create(remote, tc::Window::Ptr());
    EXPECT_EQ(window->getWindowImpl(), remote);
    EXPECT_TRUE(window->doesNotPaint());
    window->setTitle("3 Band EQ editor");
    window->setWindowBounds(vardun::tavik::Rectangle(20, 20, 400, 300));
    controller = KelPluginEditorCtrl::create();
    controller->setPlugin(adapter);
    window->setEditorCtrl(controller);
    window->open();
    ASSERT_TRUE(pumpUntil([&] { return controller->isEditorOpen(); }, 5000)) << "the editor did not open";
    EXPECT_FALSE(controller->getIdleTimer()) << "the bridge idles its editors itself";
    // The frame's only child is the bridge's window, and the equaliser is inside it.
    ::Window nested = 0;
    ASSERT_TRUE(pumpUntil([&] {
        const auto children = childrenOf(display, nativeId());
        nested = children.size() == 1 ? children[0] : 0;
        return nested != 0 && !childrenOf(display, nested).empty();
    }, 5000)) << "no bridge window in the frame";
    EXPECT_EQ(childrenOf(display, nativeId()).size(), 1u);
    pumpFor(800);
    // The equaliser's size came through the bridge and the frame took it where it stood; a size
    // change of ours keeps that place too, and the bridge's window follows it.
    const auto frameAt = [&] {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(display, nativeId(), DefaultRootWindow(display), 0, 0, &x, &y, &child);
        return std::make_pair(x, y);
    };
    EXPECT_EQ(frameAt(), std::make_pair(20, 20)) << "the editor's own size moved the frame";
    window->setWindowSize(vardun::tavik::Dimension(500, 350));
    EXPECT_TRUE(pumpUntil([&] {
        const auto size = sizeOf(display, nested);
        return size.width == 500 && size.height == 350;
    }, 3000)) << "the bridge's window did not take the frame's size";
    pumpFor(300);
    EXPECT_EQ(frameAt(), std::make_pair(20, 20)) << "a size change moved the frame";
    // A stored place that differs (a host's automation, a loaded state) still moves it: (100, 60)
    // on the 800 x 600 screen for a 500 x 350 frame.
    node->getEditorX()->setValue(600.0f / 1300.0f);
    node->getEditorY()->setValue(410.0f / 950.0f);
    EXPECT_TRUE(pumpUntil([&] {
        const auto at = frameAt();
        return std::abs(at.first - 100) <= 1 && std::abs(at.second - 60) <= 1;
    }, 3000)) << "the stored place was not applied";
    XSync(display, False);
    // The frame's picture, kept for a person to look at (the bridge's window belongs to another
    // client, so it is read from the screen).
    const auto image = capture::captureWindow(display, DefaultRootWindow(display));
    ASSERT_TRUE(image);
    const auto path = screenshotPath("three-band-eq-bridged.png");
    ASSERT_EQ(cairo_surface_write_to_png(image->getCairoSurface(), path.c_str()), CAIRO_STATUS_SUCCESS);
    {
        // The equaliser draws only in its idle time: drawn in the frame, the bridge idled it.
        Picture picture(path);
        ASSERT_TRUE(picture.ok());
        EXPECT_GT(picture.colours(100, 60, 392, 340), 8) << "the bridged equaliser drew nothing";
    }
    window->close();
    EXPECT_TRUE(pumpUntil([&] { return !controller->isEditorOpen(); }, 2000));
    window.reset();
    pumpFor(100);
    adapter.reset();
    node.reset();
}

TEST_F(PluginEditorWindow, anEditorThatThrowsWhileOpeningGivesOneBoxAndClosesItsWindow)
{
    ScriptedDialogs::Scope dialogs;
    auto refuser = std::make_shared<ThrowingAdapter>();
    openWindow(refuser, 300, 200);
    ASSERT_TRUE(pumpUntil([&] { return !dialogs->requests().empty(); }, 3000)) << "no box";
    EXPECT_TRUE(pumpUntil([&] { return !window->isOpen(); }, 2000)) << "the window stayed open";
    const auto boxes = dialogs->requests();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error:");
    EXPECT_EQ(boxes[0].text, "opening editor failed: the editor refused its window");
    EXPECT_FALSE(controller->isEditorOpen());
    EXPECT_EQ(refuser->closes, 0) << "an editor that never opened was closed";
    EXPECT_FALSE(controller->getIdleTimer());
}

}  // namespace
