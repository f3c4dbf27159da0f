/*
 * Lets a test work the scene browser with real pointer input and judge the result by the browser's
 * tree, its status text and a log of circuit calls. The fixture connects the toolkit, builds a
 * plug-in instance with its view in a window, and lays a browser over it whose controller talks to
 * the recording circuit. Input helpers send events to the X server, and pumping the toolkit
 * afterwards lets the windows react, so tests alternate between acting and pumping until a
 * condition holds. Tree and row helpers work through the `browser` member, which a derived fixture
 * may point at another window. Teardown goes from the windows inwards to the instance.
 */
#pragma once
// What the browser tests share: an X server of the test's own with the toolkit on it, a plug-in
// instance whose circuit view sits in a framed window, a scene browser over that view driven by the
// real controller, and a stand-in for the circuit controller that builds real view components and
// places them in the view. Clicks and drags go through XTest.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cairo.h>

#include <algorithm>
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
#include "gui/KelBrowserCircuit.h"
#include "gui/ViewFactory.h"
#include "gui/components/browsers/IBrowserCircuit.h"
#include "gui/components/browsers/KelMainBrowser.h"
#include "gui/components/browsers/KelMainBrowserCtrl.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "gui/components/circuit/view/KelStatusBar.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/graph/Graph.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/model/ModelObject.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/node/ProcessAdapter.h"
#include "support/PrivateXServer.h"
#include "support/ScriptedDialogs.h"
#include "support/SuiteSettings.h"
#include "support/ToolkitServerTest.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

namespace browsers_test {

namespace fs = std::filesystem;
namespace vtc = vardun::tavik::components;
namespace gc = kel::gui::components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

/// The circuit controller's part, as the browser sees it: every call written down. By default
/// components come from the view factory and are only placed in the view; with `real` set, creation,
/// placement and lookup are that circuit's (the circuit controller's own: component factory,
/// view-model map, graph).
class RecordingCircuit : public gc::IBrowserCircuit {
public:
    // The call is logged before a scripted failure is raised, so the attempt shows in `calls` even
    // when nothing was made. Without `real` the type name gets the prefix "kel.gui.":
    // "internal.Pan" asks the view factory for "kel.gui.internal.Pan".
    ComponentPtr createProcessor(const ViewPtr& view, const std::string& typeName) override
    {
        calls.push_back("processor " + typeName);
        throwIfAsked();
        return real ? real->createProcessor(view, typeName)
                    : kel::gui::ViewFactory::instance().createView("kel.gui." + typeName);
    }
    // Without `real` the channel goes into the log and nowhere else; the component made has the
    // same type for any channel. `throwText` has no effect here or on the two knob creators.
    ComponentPtr createRemoteReceiver(const ViewPtr& view, const std::string& channel) override
    {
        calls.push_back("receiver " + channel);
        return real ? real->createRemoteReceiver(view, channel)
                    : kel::gui::ViewFactory::instance().createView("kel.gui.internal.RemoteChReceiver");
    }
    ComponentPtr createFreeKnob(const ViewPtr& view) override
    {
        calls.push_back("free knob");
        return real ? real->createFreeKnob(view) : node("Free Parameter");
    }
    ComponentPtr createHostKnob(const ViewPtr& view, int n) override
    {
        calls.push_back("host knob " + std::to_string(n));
        return real ? real->createHostKnob(view, n) : node("Host Parameter: " + std::to_string(n));
    }
    ComponentPtr createPlugin(const ViewPtr& view, const ::processing::PluginInfo& plugin) override
    {
        calls.push_back("plugin " + plugin.location);
        // The whole location is compared, so the bare module raises the shell exception while the
        // same location with a suffix such as "@5678" passes and yields a node. The check stands
        // before `throwText` and `real`, so it wins over both.
        if (shell && plugin.location == shell->first)
            throw ::processing::ShellPluginException(plugin.location, shell->second);
        throwIfAsked();
        return real ? real->createPlugin(view, plugin) : node(plugin.name);
    }
    void addNode(const ViewPtr& view, const ComponentPtr& node) override
    {
        // The name is read for the log first, so `node` must not be null. Adding a plug-in leaves
        // two entries in order, "plugin <location>" and then "addNode <name>", which tests check
        // by index and count.
        calls.push_back("addNode " + node->getName());
        if (real)
            real->addNode(view, node);
        else
            view->addAtZOrder(node, 4.0f, true);
    }
    void placeComponent(const ViewPtr& view, const ComponentPtr& component) override
    {
        calls.push_back("place " + component->getName());
        if (real)
            real->placeComponent(view, component);
        else
            view->addAtZOrder(component, 4.0f, true);
    }
    // Lookups are not written to `calls`, so tests that count entries see creations, placements
    // and connections alone. A scripted failure comes first, then `real`, then the hand-filled
    // map; a component without a pair gives null.
    std::shared_ptr<kel::processing::ModelObject> findModel(const ViewPtr& view, const ComponentPtr& component) override
    {
        if (findModelThrows)
            throw std::runtime_error(*findModelThrows);
        if (real)
            return real->findModel(view, component);
        const auto found = models.find(component.get());
        return found == models.end() ? nullptr : found->second;
    }
    void connectParameter(const ViewPtr& view, const ComponentPtr& component,
                          const std::shared_ptr<kel::processing::IParameter>& parameter) override
    {
        // The entry names the component and not the parameter, so a test that cares which
        // parameter was chosen needs another sign, such as the status text. Without `real` the log
        // entry is the whole effect.
        calls.push_back("connect " + component->getName());
        if (real)
            real->connectParameter(view, component, parameter);
    }

    std::vector<std::string> calls;
    // Keyed by the component's address, which does not keep the component alive. The test has to
    // hold the component as long as the pair is meant to count.
    std::map<const void*, std::shared_ptr<kel::processing::ModelObject>> models;
    // The location that answers as a shell module, and the list of plug-ins its exception carries.
    std::optional<std::pair<std::string, ::processing::ShellPluginException::Plugins>> shell;
    std::optional<std::string> throwText;        // the processor and plug-in creators raise it
    std::optional<std::string> findModelThrows;  // the model lookup raises it
    // Empty by default. Once set it does the work while `calls` goes on recording, so a test can
    // use the real circuit and still read the log.
    std::shared_ptr<gc::IBrowserCircuit> real;

private:
    void throwIfAsked() const
    {
        // The text stays set after a throw: each later call of these creators fails too, until the
        // test clears it.
        if (throwText)
            throw std::runtime_error(*throwText);
    }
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

// Fixtures build on this one in steps: each SetUp calls its base's first and returns if that
// failed fatally, because an ASSERT leaves just the function it stands in and the caller would
// otherwise run on.
class BrowserFixture : public corvane::test::ToolkitServerTest<3000> {
protected:
    void SetUp() override
    {
        // Called for its effect: the settings are pointed at the suite's folder before the toolkit
        // and the plug-in start.
        suiteBase();
        connectToolkit();
        if (HasFatalFailure())
            return;
        toolkit()->startTimerPump();
    }

    // GoogleTest runs this after a SetUp that failed halfway too, so the view and the instance are
    // checked before use and the other pointers are merely reset.
    void TearDown() override
    {
        for (auto& window : windows)
            if (window)
                window->close();
        windows.clear();
        // Gives the toolkit time to work off the closings while the view and the instance still
        // exist.
        pumpFor(80);
        // The registration made in openCircuit is taken back while the view is still held and
        // before its instance is closed.
        if (view)
            kel::processing::CorvanePlug::unregisterView(view);
        browser.reset();
        controller.reset();
        view.reset();
        parent.reset();
        // Closed after the fixture has let go of the browser, the controller and the view, which
        // were set up on top of it.
        if (instance)
            instance->close();
        instance.reset();
        disconnectToolkit();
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
        // Entered before the assertion below, so TearDown closes the window even if it did not
        // open in time.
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
        // The controller has its circuit before the browser has the controller, so whatever it
        // asks for from then on goes through the recorder.
        controller->setCircuit(circuit);
        browser->setController(controller);
        browser->setTitle("Scene Browser:");
        browser->setWindowSize(vardun::tavik::Dimension(800, 400));
        browser->centerTo({});
        browser->open();
        windows.push_back(browser);
        browser->setSubject(view);
        ASSERT_TRUE(pumpUntil([&] { return browser->isOpen(); })) << "the scene browser did not open";
        // Being open in the toolkit does not yet mean being on top on the server. The browser lies
        // over the circuit window, and until it is the window at this point a click would land in
        // the other one. Each poll moves the pointer there again.
        const Point2D inside = browser->getColumnBrowser()->convertPointToScreen(Point2D(10, 10));
        ASSERT_TRUE(pumpUntil([&] { return windowUnder(inside) == capture::nativeWindowId(browser); }))
            << "the scene browser never showed under the pointer";
        pumpFor(80);
    }

    // ---- tree ----------------------------------------------------------------------------------
    std::vector<std::string> childNames(unsigned int node) const
    {
        // Reads the tree and not the drawn lists, so it also sees children whose column is not on
        // screen.
        const auto tree = browser->getColumnBrowser();
        std::vector<unsigned int> children;
        tree->getChildren(node, children);
        std::vector<std::string> names;
        for (const auto child : children)
            names.push_back(tree->getNode(child).name);
        return names;
    }
    // With equal names the first child wins. A miss records a non-fatal failure and returns 0, so
    // the test runs on with that value.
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

    /// The components the children of `node` stand for, in order (empty for entries of none).
    std::vector<vtc::AComponent::Ptr> componentsUnder(unsigned int node) const
    {
        // The tree holds components weakly: an entry whose component has been destroyed gives an
        // empty pointer too, and the positions still match childNames.
        const auto tree = browser->getColumnBrowser();
        std::vector<unsigned int> children;
        tree->getChildren(node, children);
        std::vector<vtc::AComponent::Ptr> components;
        for (const auto child : children)
            components.push_back(tree->getNode(child).component.lock());
        return components;
    }
    /// The child of `node` that stands for `component`.
    unsigned int childFor(unsigned int node, const vtc::AComponent::Ptr& component) const
    {
        const auto tree = browser->getColumnBrowser();
        std::vector<unsigned int> children;
        tree->getChildren(node, children);
        // Compares identity, so two nodes with the same name are told apart. An empty `component`
        // matches the first child that stands for none.
        for (const auto child : children)
            if (tree->getNode(child).component.lock() == component)
                return child;
        ADD_FAILURE() << "no child for " << (component ? component->getName() : std::string("nothing"));
        return 0;
    }

    // ---- the circuit ---------------------------------------------------------------------------
    struct ShownProcessor {
        std::shared_ptr<gc::KelProcessorNode> node;
        std::shared_ptr<kel::processing::ProcessorAdapter> model;  // empty when the map pairs none
        bool inGraph = false;                                        // the graph owns the model's processor
    };
    /// The processor nodes the view shows, in the view's order, with what the circuit holds behind them.
    std::vector<ShownProcessor> shownProcessors() const
    {
        std::vector<ShownProcessor> shown;
        const auto& owned = instance->getGraph()->getOwnedObjects();
        for (const auto& child : view->getContentPanel()->getComponents()) {
            const auto node = std::dynamic_pointer_cast<gc::KelProcessorNode>(child.get());
            if (!node)
                continue;
            // Asks the application's circuit and not the recorder, so pairs put into
            // `circuit->models` and a scripted `findModelThrows` have no effect here.
            const auto model = std::dynamic_pointer_cast<kel::processing::ProcessorAdapter>(
                kel::gui::getBrowserCircuit()->findModel(view, node));
            const auto processor = model ? model->getProcessor() : nullptr;
            // A node without a model, or a model without a processor, counts as not in the graph.
            const bool inGraph = processor && std::find(owned.begin(), owned.end(), processor) != owned.end();
            shown.push_back({node, model, inGraph});
        }
        return shown;
    }

    // ---- real input ----------------------------------------------------------------------------
    unsigned long windowUnder(const Point2D& screen)
    {
        // XQueryPointer reports the root's child below the pointer, hence the move first. That
        // child equals the toolkit's window id as long as no window manager has wrapped the window
        // in a frame; the result is 0 when the pointer is over the bare root.
        moveTo(screen);
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int mask = 0;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return child;
    }
    void moveTo(const Point2D& screen)
    {
        // Fractions are cut off, so 10.9 becomes 10. XSync returns once the server has processed
        // the request, which says nothing yet about the toolkit having seen the event.
        XTestFakeMotionEvent(display, DefaultScreen(display), int(screen.x), int(screen.y), CurrentTime);
        XSync(display, False);
    }
    // Acts wherever the pointer is now. A press without a release leaves the button held down for
    // whatever follows.
    void button(bool down)
    {
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XSync(display, False);
    }
    void clickAt(const Point2D& screen)
    {
        moveTo(screen);
        // Lets the toolkit handle the motion before the press arrives. Press and release are then
        // sent together and handled in the pump below; effects that may take longer than its 60 ms
        // have to be waited for by the caller.
        pumpFor(30);
        button(true);
        button(false);
        pumpFor(60);
    }
    /// The row showing `text` in column `column`, or -1.
    int rowOf(int column, const std::string& text) const
    {
        // A column that does not exist yet gives -1 like a missing text, so this can be polled
        // while columns are still opening.
        const auto list = browser->getColumnBrowser()->getColumnView()->getList(column);
        if (!list)
            return -1;
        // The qualified call picks the list model's getSize, the number of rows.
        for (int i = 0; i < list->gc::KelBrowser::ListType::Model::getSize(); ++i)
            if (list->getElementAt(i).data.name == text)
                return i;
        return -1;
    }
    /// The row of column `column` that stands for `component`, or -1.
    int rowFor(int column, const vtc::AComponent::Ptr& component) const
    {
        // Finds the row by identity where rowOf goes by text, which matters when two nodes share a
        // name.
        const auto list = browser->getColumnBrowser()->getColumnView()->getList(column);
        if (!list)
            return -1;
        for (int i = 0; i < list->gc::KelBrowser::ListType::Model::getSize(); ++i)
            if (list->getElementAt(i).data.component.lock() == component)
                return i;
        return -1;
    }
    /// True while the browser's columns slide sideways (rows are not where they will be).
    bool scrolling() const
    {
        // The animation may be absent, which counts as standing still.
        const auto& animation = browser->getColumnBrowser()->getScrollAnimation();
        return animation && animation->isRunning();
    }
    // `x` counts from the cell's left edge and the height is halved: a cell at y 40 with height 20
    // is hit at y 50. Column and row are not checked, so ask rowOf or rowFor first.
    Point2D rowOnScreen(int column, int row, double x = 30) const
    {
        const auto list = browser->getColumnBrowser()->getColumnView()->getList(column);
        const Rectangle cell = list->getCellBounds(row, row);
        return list->convertPointToScreen(Point2D(cell.getX() + x, cell.getY() + cell.getHeight() / 2));
    }
    /// Clicks the entry `text` of column `column` once it is listed; false when it never was.
    bool clickEntry(int column, const std::string& text)
    {
        // A row that is listed while the columns still slide would be clicked at its old place, so
        // both conditions must hold. True means that the click was sent, not that the entry got
        // selected.
        if (!pumpUntil([&] { return rowOf(column, text) >= 0 && !scrolling(); }))
            return false;
        clickAt(rowOnScreen(column, rowOf(column, text)));
        return true;
    }
    // Clicks the middle whether or not the button is enabled, so tests that need it armed wait for
    // isEnabled first.
    void clickButton(const vtc::AComponent::Ptr& button)
    {
        clickAt(button->convertPointToScreen(Point2D(button->getWidth() / 2, button->getHeight() / 2)));
    }
    std::string statusText() const { return browser->getStatusBar()->getLabel()->getText(); }

    void screenshot(const vtc::Window::Ptr& window, const std::string& name)
    {
        fs::create_directories(CORVANE_SCREENSHOT_DIR);
        bool settled = false;
        // The callback pumps the toolkit between captures, so the window can finish drawing.
        // `settled` is not asserted: an image that was still changing is written as well.
        const auto image = capture::settledCapture(display, capture::nativeWindowId(window), [this] { pumpFor(60); },
                                                   settled);
        ASSERT_TRUE(image) << "no capture of " << name;
        const std::string file = std::string(CORVANE_SCREENSHOT_DIR) + "/" + name;
        ASSERT_EQ(cairo_surface_write_to_png(image->getCairoSurface(), file.c_str()), CAIRO_STATUS_SUCCESS);
    }

    // Keeps the windows alive until TearDown closes them. A test that creates a window of its own
    // adds it here.
    std::vector<vtc::Window::Ptr> windows;
    std::unique_ptr<Instance> instance;
    vtc::FramedWindow::Ptr parent;
    gc::KelCircuidView::Ptr view;
    gc::KelMainBrowser::Ptr browser;
    gc::KelMainBrowserCtrl::Ptr controller;
    // Made with the fixture object, before SetUp runs, and GoogleTest builds a new fixture for
    // each test, so the log starts out empty every time.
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
