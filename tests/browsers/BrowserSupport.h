#pragma once
// What the browser tests share: an X server of the test's own with the toolkit on it, a plug-in
// instance whose circuit view sits in a framed window, a scene browser over that view driven by the
// real controller, and a stand-in for the circuit controller that builds real view components and
// places them in the view. Clicks and drags go through XTest.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cairo.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "com/Settings.h"
#include "gui/ViewFactory.h"
#include "gui/components/BgPane.h"
#include "gui/components/IBrowserCircuit.h"
#include "gui/components/KelCircuidView.h"
#include "gui/components/KelMainBrowser.h"
#include "gui/components/KelMainBrowserCtrl.h"
#include "gui/components/KelProcessorNode.h"
#include "gui/components/KelStatusBar.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/ModelObject.h"
#include "processing/ShellPluginException.h"
#include "support/PrivateXServer.h"
#include "support/ScriptedDialogs.h"
#include "support/SuiteSettings.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/BorderLayout.h"
#include "vardun/tavik/components/FramedWindow.h"
#include "vardun/tavik/components/Panel.h"
#include "vardun/tavik/components/RedrawManager.h"
#include "vardun/tavik/components/WindowToolkit.h"
#include "vardun/tavik/components/windowImpl/X11WindowImpl.h"

namespace browsers_test {

namespace fs = std::filesystem;
namespace vtc = vardun::tavik::components;
namespace gc = kel::gui::components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

/// The circuit controller's part, as the browser sees it: components from the view factory, placed
/// in the view; every call written down.
class RecordingCircuit : public gc::IBrowserCircuit {
public:
    ComponentPtr createProcessor(const ViewPtr&, const std::string& typeName) override
    {
        calls.push_back("processor " + typeName);
        return kel::gui::ViewFactory::instance().createView("kel.gui." + typeName);
    }
    ComponentPtr createRemoteReceiver(const ViewPtr&, const std::string& channel) override
    {
        calls.push_back("receiver " + channel);
        return kel::gui::ViewFactory::instance().createView("kel.gui.internal.RemoteChReceiver");
    }
    ComponentPtr createFreeKnob(const ViewPtr&) override
    {
        calls.push_back("free knob");
        return node("Free Parameter");
    }
    ComponentPtr createHostKnob(const ViewPtr&, int n) override
    {
        calls.push_back("host knob " + std::to_string(n));
        return node("Host Parameter: " + std::to_string(n));
    }
    ComponentPtr createPlugin(const ViewPtr&, const ::processing::PluginInfo& plugin) override
    {
        calls.push_back("plugin " + plugin.location);
        if (shell && plugin.location == shell->first)
            throw ::processing::ShellPluginException(plugin.location, shell->second);
        if (throwText)
            throw std::runtime_error(*throwText);
        return node(plugin.name);
    }
    void addNode(const ViewPtr& view, const ComponentPtr& node) override
    {
        calls.push_back("addNode " + node->getName());
        view->addAtZOrder(node, 4.0f, true);
    }
    void placeComponent(const ViewPtr& view, const ComponentPtr& component) override
    {
        calls.push_back("place " + component->getName());
        view->addAtZOrder(component, 4.0f, true);
    }
    std::shared_ptr<kel::processing::ModelObject> findModel(const ViewPtr&, const ComponentPtr& component) override
    {
        const auto found = models.find(component.get());
        return found == models.end() ? nullptr : found->second;
    }
    void connectParameter(const ViewPtr&, const ComponentPtr& component,
                          const std::shared_ptr<kel::processing::IParameter>&) override
    {
        calls.push_back("connect " + component->getName());
    }

    std::vector<std::string> calls;
    std::map<const void*, std::shared_ptr<kel::processing::ModelObject>> models;
    std::optional<std::pair<std::string, ::processing::ShellPluginException::Plugins>> shell;
    std::optional<std::string> throwText;

private:
    static ComponentPtr node(const std::string& name)
    {
        auto component = kel::gui::ViewFactory::instance().createView("kel.gui.internal.Volume");
        component->setName(name);
        return component;
    }
};

/// The module's settings in a folder of the suite's own (the collection lives there), with the
/// build's styles linked in.
inline const fs::path& suiteBase()
{
    return corvane::test::suiteSettings("corvane_browsers");
}

class BrowserFixture : public ::testing::Test {
protected:
    using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

    static std::intptr_t hostCallback(platform::vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t,
                                      void*, float)
    {
        return opcode == platform::vst2::audioMasterVersion ? platform::vst2::kVstVersion : 0;
    }

    void SetUp() override
    {
        suiteBase();
        ASSERT_TRUE(server.ok()) << server.error();
        toolkit()->pump();
        ASSERT_LT(vtc::X11WindowImpl::connectionNumber(), 0) << "the toolkit still holds another display";
        useServer.emplace(server.name());
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        vtc::RedrawManager::installResolver();
        toolkit()->startTimerPump();
    }

    void TearDown() override
    {
        for (auto& window : windows)
            if (window)
                window->close();
        windows.clear();
        pumpFor(80);
        if (view)
            kel::processing::CorvanePlug::unregisterView(view);
        browser.reset();
        controller.reset();
        view.reset();
        parent.reset();
        if (instance)
            instance->close();
        instance.reset();
        EXPECT_TRUE(pumpUntil([] { return vtc::X11WindowImpl::connectionNumber() < 0; }))
            << "the toolkit kept its connection after its last window closed";
        if (vtc::X11WindowImpl::connectionNumber() >= 0)
            vtc::X11WindowImpl::closeDisplay();
        if (display)
            XCloseDisplay(display);
        useServer.reset();
    }

    static vtc::WindowToolkit* toolkit() { return vtc::WindowToolkit::getDefaultToolkit(); }
    bool pumpUntil(const std::function<bool()>& done, int milliseconds = 3000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            toolkit()->pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    void pumpFor(int milliseconds)
    {
        pumpUntil([] { return false; }, milliseconds);
    }

    /// The plug-in's circuit view in a framed window, open.
    void openCircuit()
    {
        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        parent = vtc::FramedWindow::create(nullptr);
        parent->setTitle("circuit");
        parent->setWindowBounds(Rectangle(0, 0, 800, 600));
        view = gc::KelCircuidView::create();
        instance->registerView(view);
        parent->getContentPane()->add(view, vtc::BorderLayout::CENTER);
        parent->open();
        windows.push_back(parent);
        ASSERT_TRUE(pumpUntil([&] { return parent->isOpen(); })) << "the circuit window did not open";
    }

    /// The circuit window and a scene browser over it, both open.
    void openSceneBrowser()
    {
        openCircuit();
        if (::testing::Test::HasFatalFailure())
            return;

        browser = gc::KelMainBrowser::create(parent);
        browser->setName("KelControl.extraWindow");
        browser->validate();
        browser->pack();
        controller = gc::KelMainBrowserCtrl::create();
        controller->setCircuit(circuit);
        browser->setController(controller);
        browser->setTitle("Scene Browser:");
        browser->setWindowSize(vardun::tavik::Dimension(800, 400));
        browser->centerTo({});
        browser->open();
        windows.push_back(browser);
        browser->setSubject(view);
        ASSERT_TRUE(pumpUntil([&] { return browser->isOpen(); })) << "the scene browser did not open";
        const Point2D inside = browser->getColumnBrowser()->convertPointToScreen(Point2D(10, 10));
        ASSERT_TRUE(pumpUntil([&] { return windowUnder(inside) == capture::nativeWindowId(browser); }))
            << "the scene browser never showed under the pointer";
        pumpFor(80);
    }

    // ---- tree ----------------------------------------------------------------------------------
    std::vector<std::string> childNames(unsigned int node) const
    {
        const auto tree = browser->getColumnBrowser();
        std::vector<unsigned int> children;
        tree->getChildren(node, children);
        std::vector<std::string> names;
        for (const auto child : children)
            names.push_back(tree->getNode(child).name);
        return names;
    }
    unsigned int childNamed(unsigned int node, const std::string& name) const
    {
        const auto tree = browser->getColumnBrowser();
        std::vector<unsigned int> children;
        tree->getChildren(node, children);
        for (const auto child : children)
            if (tree->getNode(child).name == name)
                return child;
        ADD_FAILURE() << "no child " << name;
        return 0;
    }

    // ---- real input ----------------------------------------------------------------------------
    unsigned long windowUnder(const Point2D& screen)
    {
        moveTo(screen);
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return child;
    }
    void moveTo(const Point2D& screen)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), int(screen.x), int(screen.y), CurrentTime);
        XSync(display, False);
    }
    void button(bool down)
    {
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XSync(display, False);
    }
    void clickAt(const Point2D& screen)
    {
        moveTo(screen);
        pumpFor(30);
        button(true);
        button(false);
        pumpFor(60);
    }
    /// The row showing `text` in column `column`, or -1.
    int rowOf(int column, const std::string& text) const
    {
        const auto list = browser->getColumnBrowser()->getColumnView()->getList(column);
        if (!list)
            return -1;
        for (int i = 0; i < list->gc::KelBrowser::ListType::Model::getSize(); ++i)
            if (list->getElementAt(i).data.name == text)
                return i;
        return -1;
    }
    /// True while the browser's columns slide sideways (rows are not where they will be).
    bool scrolling() const
    {
        const auto& animation = browser->getColumnBrowser()->getScrollAnimation();
        return animation && animation->isRunning();
    }
    Point2D rowOnScreen(int column, int row, double x = 30) const
    {
        const auto list = browser->getColumnBrowser()->getColumnView()->getList(column);
        const Rectangle cell = list->getCellBounds(row, row);
        return list->convertPointToScreen(Point2D(cell.getX() + x, cell.getY() + cell.getHeight() / 2));
    }
    /// Clicks the entry `text` of column `column` once it is listed; false when it never was.
    bool clickEntry(int column, const std::string& text)
    {
        if (!pumpUntil([&] { return rowOf(column, text) >= 0 && !scrolling(); }))
            return false;
        clickAt(rowOnScreen(column, rowOf(column, text)));
        return true;
    }
    void clickButton(const vtc::AComponent::Ptr& button)
    {
        clickAt(button->convertPointToScreen(Point2D(button->getWidth() / 2, button->getHeight() / 2)));
    }
    std::string statusText() const { return browser->getStatusBar()->getLabel()->getText(); }

    void screenshot(const vtc::Window::Ptr& window, const std::string& name)
    {
        fs::create_directories(CORVANE_SCREENSHOT_DIR);
        bool settled = false;
        const auto image = capture::settledCapture(display, capture::nativeWindowId(window), [this] { pumpFor(60); },
                                                   settled);
        ASSERT_TRUE(image) << "no capture of " << name;
        const std::string file = std::string(CORVANE_SCREENSHOT_DIR) + "/" + name;
        ASSERT_EQ(cairo_surface_write_to_png(image->getCairoSurface(), file.c_str()), CAIRO_STATUS_SUCCESS);
    }

    corvane::test::PrivateXServer server{"1024x768x24"};
    std::optional<corvane::test::DisplayOverride> useServer;
    Display* display = nullptr;
    std::vector<vtc::Window::Ptr> windows;
    std::unique_ptr<Instance> instance;
    vtc::FramedWindow::Ptr parent;
    gc::KelCircuidView::Ptr view;
    gc::KelMainBrowser::Ptr browser;
    gc::KelMainBrowserCtrl::Ptr controller;
    std::shared_ptr<RecordingCircuit> circuit = std::make_shared<RecordingCircuit>();
};

/// The fixture with the circuit window and a scene browser over it open before the test starts.
class OpenSceneBrowserFixture : public BrowserFixture {
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        if (HasFatalFailure())
            return;
        openSceneBrowser();
    }
};

}  // namespace browsers_test
