// The host closes our editor while windows the editor opened are on the screen: a plug-in's editor
// in our process (the hosting test effect), one in the bridge (Debian's 3BandEQ in the real
// Corvane.bridge) and a script's log (the shipped gain.lua), each opened with its node's (e) button
// pressed through XTest. Once the editor is closed, the X server shows none of them: no window is
// left that neither paints nor closes.

#include <gtest/gtest.h>

// Before Xlib, whose macros (None) would spoil the session headers.
#include "gui/components/circuit/ui/svg/AKelDualUI.h"
#include "gui/components/circuit/ui/svg/KelSvgComponentUI.h"
#include "gui/components/circuit/KelSelection.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/editors/KelPluginEditor.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/hosting/PluginFormat.h"
#include "processing/model/ParameterAdapter.h"
#include "support/BridgedModules.h"
#include "support/EditorCircuit.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "support/SuiteSettings.h"
#include "vardun/tavik/components/scrolling/Viewport.h"
#include "vardun/tavik/components/svgComponents/SvgComponent.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace gc = kel::gui::components;
namespace tc = vardun::tavik::components;
namespace vst2 = platform::vst2;
using corvane::test::pumpFor;
using corvane::test::pumpUntil;

using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;
const std::string kEq = "/usr/lib/vst/3BandEQ-vst.so";
const std::string kInProcess = std::string(CORVANE_TEST_PLUGIN_DIR) + "/hostingTest.so";
const std::string kScript = std::string(CORVANE_DIST_DIR) + "/scripts/gain.lua";

std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

/// The titles of the windows the server shows (mapped and viewable), of every client, at any depth
/// below the root: a window manager would put a frame around them, the bridge nests its own.
void viewableTitles(Display* display, ::Window window, std::vector<std::string>& out)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            out.emplace_back(name);
            XFree(name);
        }
        viewableTitles(display, children[i], out);
    }
    if (children)
        XFree(children);
}

/// Whether `window` is still there and shown; a window already destroyed is neither (its BadWindow
/// error is swallowed here).
bool viewable(Display* display, ::Window window)
{
    XSync(display, False);
    const auto previous = XSetErrorHandler(+[](Display*, XErrorEvent*) { return 0; });
    XWindowAttributes attributes{};
    const bool shown = XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
    XSync(display, False);
    XSetErrorHandler(previous);
    return shown;
}

class EditorClosedWithWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << server.error();
        corvane::test::suiteSettings("corvane_editor_closed");
        tc::RedrawManager::installResolver();
        tc::WindowToolkit::getDefaultToolkit()->startTimerPump();
        display = XOpenDisplay(server.name().c_str());
        ASSERT_NE(display, nullptr);
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 600, 0, 0, 0);
        XStoreName(display, parent, "host window");
        XMapWindow(display, parent);
        XSync(display, False);
    }
    void TearDown() override
    {
        corvane::test::closeOpenPluginEditors();
        pumpFor(100);
        if (editor != nullptr)
            editor->close();
        pumpFor(60);
        instance.reset();
        bridged.reset();
        if (display != nullptr)
            XCloseDisplay(display);
    }

    void openEditor()
    {
        instance = std::make_unique<Instance>(&hostCallback);
        instance->open();
        editor = dynamic_cast<gc::CorvaneEditor*>(instance->getEditor());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(editor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))));
        pumpFor(200);
    }
    /// The node of `location`, added as the scene browser adds one (placed clear of the others).
    gc::KelProcessorNode::Ptr addNode(const std::string& location, int format)
    {
        ::processing::PluginInfo info;
        info.location = location;
        info.plugin_type = format;
        const auto view = editor->getMainView();
        auto node = gc::getComponentFactory(view).getPluginCreator()(view, info);
        if (!node)
            return nullptr;
        kel::gui::getControlForComponent(view)->addNode(view, node);
        view->getSelection()->clear();
        return node;
    }
    /// A left click through XTest on the (e) button of `node`'s document.
    ::testing::AssertionResult pressEditorButton(const gc::KelProcessorNode::Ptr& node)
    {
        std::shared_ptr<tc::ui::AComponentUI> ui = node->getUI();
        if (const auto dual = std::dynamic_pointer_cast<gc::ui::AKelDualUI>(ui))
            ui = dual->getActiveUI();
        const auto drawn = std::dynamic_pointer_cast<gc::ui::KelSvgComponentUI>(ui);
        if (!drawn || !drawn->getImageComponent())
            return ::testing::AssertionFailure() << node->getName() << " is not drawn from its document";
        std::vector<tc::SvgComponent::DummyPtr> buttons;
        drawn->getImageComponent()->getDummiesByClass(".tavik-button", buttons);
        if (buttons.size() != 1)
            return ::testing::AssertionFailure() << node->getName() << " has " << buttons.size() << " buttons";
        const auto at = buttons.front()->convertPointToScreen(
            vardun::tavik::Point2D(buttons.front()->getWidth() * 0.5, buttons.front()->getHeight() * 0.5));
        XTestFakeMotionEvent(display, -1, int(at.x), int(at.y), CurrentTime);
        XFlush(display);
        pumpFor(40);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XFlush(display);
        pumpFor(40);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XFlush(display);
        pumpFor(40);
        return ::testing::AssertionSuccess();
    }
    std::vector<std::string> titlesOnScreen()
    {
        XSync(display, False);
        std::vector<std::string> titles;
        viewableTitles(display, DefaultRootWindow(display), titles);
        return titles;
    }
    /// Our open plug-in editor window titled `title`; empty when there is none.
    static std::shared_ptr<gc::KelPluginEditor> editorNamed(const std::string& title)
    {
        for (const auto& weak : tc::Window::getOpenWindows())
            if (auto window = std::dynamic_pointer_cast<gc::KelPluginEditor>(weak.lock());
                window && window->isOpen() && window->getTitle() == title && window->getWindowImpl())
                return window;
        return nullptr;
    }
    /// Its native window; 0 when there is none.
    static ::Window editorWindow(const std::string& title)
    {
        const auto window = editorNamed(title);
        return window ? reinterpret_cast<::Window>(window->getWindowImpl()->getNativeHandle()) : 0;
    }

    corvane::test::PrivateXServer server{"1280x800x24"};
    corvane::test::DisplayOverride useServer{server.name()};
    Display* display = nullptr;
    ::Window parent = 0;
    std::optional<corvane::test::BridgedModules> bridged;
    std::unique_ptr<Instance> instance;
    gc::CorvaneEditor* editor = nullptr;
};

TEST_F(EditorClosedWithWindows, closingTheEditorTakesThePluginEditorsAndTheScriptLogItOpenedOffTheScreen)
{
    std::vector<std::pair<std::string, int>> plugins = {{kInProcess, kel::processing::kFormatVst2},
                                                        {kScript, kel::processing::kFormatLua}};
    if (::access(kEq.c_str(), R_OK) == 0) {
        bridged.emplace(kEq);
        plugins.emplace_back(kEq, kel::processing::kFormatVst2);
    }
    openEditor();
    std::vector<gc::KelProcessorNode::Ptr> nodes;
    for (const auto& [location, format] : plugins) {
        nodes.push_back(addNode(location, format));
        ASSERT_NE(nodes.back(), nullptr) << "no node of " << location;
    }
    pumpFor(300);
    std::vector<std::pair<std::string, ::Window>> opened;
    for (const auto& node : nodes) {
        SCOPED_TRACE(node->getName());
        const std::string title = node->getName() + " editor";
        ASSERT_TRUE(pressEditorButton(node));
        ::Window id = 0;
        EXPECT_TRUE(pumpUntil([&] { return (id = editorWindow(title)) != 0 && viewable(display, id); }, 8000))
            << "\"" << title << "\" did not open; the server shows " << ::testing::PrintToString(titlesOnScreen());
        opened.emplace_back(title, id);
        // Beside the editor, so that it covers none of the (e) buttons still to press.
        if (const auto window = editorNamed(title))
            window->setWindowBounds(vardun::tavik::Rectangle(820, 10 + 260 * double(opened.size() - 1), 440, 240));
        pumpFor(300);
    }
    pumpFor(500);
    corvane::test::saveSettledScreenshot(display, DefaultRootWindow(display), CORVANE_SCREENSHOT_DIR,
                                         "editor-with-plugin-windows.png");

    // What a host's effEditClose does.
    editor->close();
    for (const auto& [title, id] : opened)
        EXPECT_TRUE(pumpUntil([&, id = id] { return id == 0 || !viewable(display, id); }, 5000))
            << "\"" << title << "\" is left on the screen; it shows " << ::testing::PrintToString(titlesOnScreen());
    for (const auto& shown : titlesOnScreen())
        EXPECT_EQ(shown.find(" editor"), std::string::npos) << "\"" << shown << "\" is left on the screen";
    corvane::test::saveSettledScreenshot(display, DefaultRootWindow(display), CORVANE_SCREENSHOT_DIR,
                                         "editor-closed-with-plugin-windows.png");

    // Opened again, the editor shows its circuit and the windows stay closed until asked for.
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))));
    pumpFor(300);
    for (const auto& [title, id] : opened)
        EXPECT_EQ(editorWindow(title), 0u) << "\"" << title << "\" came back by itself";
}

}  // namespace
