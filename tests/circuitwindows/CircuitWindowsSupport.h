#pragma once
// What the circuit-window tests share: an X server of the test's own, a plug-in instance whose
// circuit view (circuit look and feel installed) sits in a framed window, the controller, real
// pointer input through XTest (menus opened and their entries chosen with it) and look-ups among
// the toolkit's open windows.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cairo.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "com/Settings.h"
#include "gui/KelBrowserCircuit.h"
#include "gui/KelControl.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/browsers/KelMainBrowser.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/hosting/PluginInfo.h"
#include "support/PrivateXServer.h"
#include "support/SuiteSettings.h"
#include "support/ToolkitServerTest.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/menus/MenuItem.h"
#include "vardun/tavik/components/menus/PopupMenu.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"
#include "widgets/XGeometrySupport.h"

namespace circuitwindows_test {

namespace tc = vardun::tavik::components;
namespace kc = kel::gui::components;
using vardun::tavik::Point2D;
using vardun::tavik::Rectangle;

/// Nodes made while it lives take the delegates that draw in code: a style name without a folder
/// leaves every kind without its document. Their menus carry the node's own entries (the drawn
/// documents' menus carry none).
class PlainNodes {
public:
    PlainNodes() : m_style(::com::Settings::instance().getStyle()) { ::com::Settings::instance().setString("style", "no-documents"); }
    ~PlainNodes() { ::com::Settings::instance().setString("style", m_style); }
    PlainNodes(const PlainNodes&) = delete;
    PlainNodes& operator=(const PlainNodes&) = delete;

private:
    std::string m_style;
};

class CircuitWindows : public corvane::test::ToolkitServerTest<2000> {
protected:
    void SetUp() override
    {
        corvane::test::suiteSettings("corvane_circuitwindows");
        connectToolkit();
        if (HasFatalFailure())
            return;
        toolkit()->startTimerPump();

        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        frame = tc::FramedWindow::create(nullptr);
        frame->setTitle("circuit");
        frame->setWindowBounds(Rectangle(0, 0, 800, 600));
        tc::ui::UIManager::instance().installLookAndFeel(std::static_pointer_cast<tc::AComponent>(frame->getRootPane()),
                                                         kc::ui::KelLookAndFeel::create());
        view = kc::KelCircuidView::create();
        instance->registerView(view);
        frame->getContentPane()->setLayout(tc::BorderLayout::create());
        frame->getContentPane()->add(view, tc::BorderLayout::CENTER);
        frame->open();
        ASSERT_TRUE(pumpUntil([&] { return frame->isOpen(); }, 3000)) << "the circuit window did not open";
        ASSERT_TRUE(pumpUntil([&] { return windowUnder(Point2D(400, 300)) == capture::nativeWindowId(frame); }, 3000))
            << "the circuit window never showed under the pointer";
    }

    void TearDown() override
    {
        for (const auto& weak : std::vector<std::weak_ptr<tc::Window>>(tc::Window::getOpenWindows().begin(),
                                                                         tc::Window::getOpenWindows().end()))
            if (auto window = weak.lock(); window && window->isOpen())
                window->close();
        pumpFor(100);
        if (view)
            kel::processing::CorvanePlug::unregisterView(view);
        view.reset();
        frame.reset();
        if (instance)
            instance->close();
        instance.reset();
        disconnectToolkit(3000);
    }

    kel::gui::KelControl* control() const { return kel::gui::getControlForComponent(view); }

    /// The open windows of class T.
    template <class T>
    static std::vector<std::shared_ptr<T>> openWindows()
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& weak : tc::Window::getOpenWindows())
            if (auto window = std::dynamic_pointer_cast<T>(weak.lock()); window && window->isOpen())
                found.push_back(window);
        return found;
    }
    /// The one open window of class T once there is exactly one; empty when none came in time.
    template <class T>
    static std::shared_ptr<T> waitForWindow(int milliseconds = 3000)
    {
        pumpUntil([] { return openWindows<T>().size() == 1; }, milliseconds);
        const auto windows = openWindows<T>();
        return windows.size() == 1 ? windows.front() : nullptr;
    }
    static bool closes(const std::weak_ptr<tc::Window>& window, int milliseconds = 2000)
    {
        return pumpUntil([&] {
            const auto live = window.lock();
            return !live || !live->isOpen();
        }, milliseconds);
    }

    // ---- real input ------------------------------------------------------------------------
    unsigned long windowUnder(const Point2D& screen) { return widgets_test::movePointer(display, int(screen.x), int(screen.y)); }
    void moveTo(const Point2D& screen) { widgets_test::movePointer(display, int(screen.x), int(screen.y)); }
    void button(unsigned number, bool down) { widgets_test::pointerButton(display, number, down); }
    void clickAt(const Point2D& screen, unsigned number = 1)
    {
        moveTo(screen);
        pumpFor(30);
        button(number, true);
        button(number, false);
        pumpFor(60);
    }
    static Point2D centreOnScreen(const std::shared_ptr<tc::AComponent>& component)
    {
        return component->convertPointToScreen(Point2D(component->getWidth() / 2, component->getHeight() / 2));
    }
    /// The menu a real right click at `screen` shows; empty when none showed.
    std::shared_ptr<tc::PopupMenu> openMenuAt(const Point2D& screen)
    {
        clickAt(screen, 3);
        pumpUntil([&] { return control()->getCurrentPopup() && control()->getCurrentPopup()->isPopupVisible(); });
        const auto menu = control()->getCurrentPopup();
        return menu && menu->isPopupVisible() ? menu : nullptr;
    }
    /// A real left click on the shown menu's entry `text`; false when the menu has no such entry.
    bool choose(const std::shared_ptr<tc::PopupMenu>& menu, const std::string& text)
    {
        const auto item = itemNamed(menu, text);
        if (!item)
            return false;
        pumpFor(100);  // the menu's window reaches the server
        clickAt(centreOnScreen(item));
        return true;
    }
    static std::vector<std::string> itemTexts(const std::shared_ptr<tc::PopupMenu>& menu)
    {
        std::vector<std::string> texts;
        for (const auto& child : menu->getComponents())
            if (auto item = std::dynamic_pointer_cast<tc::MenuItem>(child.get()))
                texts.push_back(item->getText());
        return texts;
    }
    static std::shared_ptr<tc::MenuItem> itemNamed(const std::shared_ptr<tc::PopupMenu>& menu, const std::string& text)
    {
        for (const auto& child : menu->getComponents())
            if (auto item = std::dynamic_pointer_cast<tc::MenuItem>(child.get()); item && item->getText() == text)
                return item;
        return nullptr;
    }

    /// "show details..." chosen in the node's menu by real clicks: the window it opens names the
    /// node and lists its parameters; closed again.
    void showDetailsThroughTheMenu(const std::shared_ptr<kc::KelProcessorNode>& node)
    {
        const auto menu = openMenuAt(centreOnScreen(node));
        ASSERT_TRUE(menu) << "no menu after a right click on the node";
        ASSERT_EQ(menu, node->getComponentPopupMenu()) << "the menu is not the node's";
        ASSERT_TRUE(choose(menu, "show details...")) << "the node's menu has no \"show details...\"";
        const auto details = detailsWindowOf(node);
        ASSERT_TRUE(details) << "\"show details...\" opened no details window";
        details->close();
        ASSERT_TRUE(closes(details));
    }
    /// The processor details window once one is open, checked to name `node` and to list its
    /// parameters; empty when none opened.
    static std::shared_ptr<kc::KelProcessorBrowser> detailsWindowOf(const std::shared_ptr<kc::KelProcessorNode>& node)
    {
        const auto details = waitForWindow<kc::KelProcessorBrowser>();
        if (!details)
            return nullptr;
        EXPECT_EQ(details->getTitle(), node->getName() + " details");
        const auto tree = details->getColumnBrowser();
        std::vector<unsigned int> top;
        tree->getChildren(tree->getRootNode(), top);
        EXPECT_EQ(top.size(), 1u);
        if (!top.empty())
            EXPECT_EQ(tree->getNode(top[0]).name, node->getName() + " parameters");
        return details;
    }
    /// "open/close editor..." chosen in the node's menu by real clicks.
    void toggleEditorThroughTheMenu(const std::shared_ptr<kc::KelProcessorNode>& node)
    {
        const auto menu = openMenuAt(centreOnScreen(node));
        ASSERT_TRUE(menu) << "no menu after a right click on the node";
        ASSERT_TRUE(choose(menu, "open/close editor...")) << "the node's menu has no \"open/close editor...\"";
    }

    /// A hosted plug-in's node added through the browsers' road (comes selected); empty when none was made.
    std::shared_ptr<kc::KelProcessorNode> addPluginNode(const std::string& location)
    {
        ::processing::PluginInfo info;
        info.location = location;
        info.plugin_type = kel::processing::kFormatVst2;
        const auto circuit = kel::gui::getBrowserCircuit();
        const auto node = std::dynamic_pointer_cast<kc::KelProcessorNode>(circuit->createPlugin(view, info));
        if (node)
            circuit->addNode(view, node);
        return node;
    }

    /// A point of the empty circuit on the screen.
    Point2D emptyCircuit() const { return view->convertPointToScreen(Point2D(150, 120)); }

    /// Writes the window as the server shows it to build/screenshots/viewstate/NAME.
    void screenshot(unsigned long nativeWindow, const std::string& name)
    {
        std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
        bool settled = false;
        const auto image = capture::settledCapture(display, nativeWindow, [] { pumpFor(60); }, settled);
        ASSERT_TRUE(image) << "no capture of " << name;
        const std::string file = std::string(CORVANE_SCREENSHOT_DIR) + "/" + name;
        ASSERT_EQ(cairo_surface_write_to_png(image->getCairoSurface(), file.c_str()), CAIRO_STATUS_SUCCESS);
    }

    std::unique_ptr<Instance> instance;
    tc::FramedWindow::Ptr frame;
    kc::KelCircuidView::Ptr view;
};

}  // namespace circuitwindows_test
