/*
 * SetUp builds from the outside in: display connection, plug-in, window, circuit view, entry and
 * exit, then the script controller over them; TearDown starts with the controller and ends with
 * the display. Scripts go in through run(), and results come back as text through global() and
 * eval(), or as error text through failure() and message(). Work a script posts, such as a
 * parameter listener's run, happens once the test pumps. The mouse helpers drive the pointer over
 * a connection separate from the toolkit's.
 */
#pragma once
// What the script view tests share: a plug-in object with its entry and exit in a circuit view that
// lies in a real window (800 x 600 screen of the test's own X server, the circuit look installed),
// the editor as the script functions see it, and the editor's script controller over them. The
// test's thread is the window thread; scripts run on it as the editor runs them.

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "gui/KelControl.h"
#include "gui/ViewModelMap.h"
#include "gui/components/KelLookAndFeel.h"
#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/view/BgPane.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "plugin/instance/CorvanePlug.h"
#include "scripts/IScriptEditor.h"
#include "scripts/PluginScriptCtrl.h"
#include "support/ErrorPlace.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "support/ScriptedDialogs.h"
#include "support/ViewEditor.h"
#include "tools/capture/WindowCapture.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaException.h"
#include "vardun/lua/LuaState.h"
#include "vardun/tavik/components/RootPane.h"
#include "vardun/tavik/components/layout/BorderLayout.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/components/windows/FramedWindow.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"
#include "widgets/XGeometrySupport.h"

namespace corvane::test {

// gtest makes a new object for each test, so server, window, plug-in and Lua globals start afresh
// and nothing a script sets carries over.
class ScriptViewRig : public ::testing::Test {
protected:
    // A failed ASSERT returns from here at once and gtest still calls TearDown, which is why
    // TearDown checks view, window and display before using them.
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << server.error();
        // A function-local static runs its initialiser once, so the module starts with the first
        // test of the process and later tests reuse it.
        static const bool started = [] {
            com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
            return true;
        }();
        (void)started;
        pumpFor(20);
        // A negative number means the toolkit has no connection. One left from an earlier test
        // would lead to that test's server, not to this one.
        ASSERT_LT(vardun::tavik::components::X11WindowImpl::connectionNumber(), 0)
            << "the toolkit still holds a connection to another display";
        useServer.emplace(server.name());
        // A null name makes Xlib take the display from the environment, so the override has to be
        // in place first.
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        vardun::tavik::components::RedrawManager::installResolver();
        vardun::tavik::components::WindowToolkit::getDefaultToolkit()->startTimerPump();

        plug.open();
        window = vardun::tavik::components::FramedWindow::create(nullptr);
        window->setWindowBounds(vardun::tavik::Rectangle(0, 0, 800, 600));
        vardun::tavik::components::ui::UIManager::instance().installLookAndFeel(
            std::static_pointer_cast<vardun::tavik::components::AComponent>(window->getRootPane()),
            kel::gui::components::ui::KelLookAndFeel::create());
        view = kel::gui::components::KelCircuidView::create();
        window->getContentPane()->setLayout(vardun::tavik::components::BorderLayout::create());
        window->getContentPane()->add(view, vardun::tavik::components::BorderLayout::CENTER);
        // This must come before createIOComponents: a view no plug-in has registered has no
        // circuit, hence no entry or exit.
        plug.registerView(view);
        window->open();
        ASSERT_TRUE(pumpUntil([this] { return window->isOpen(); })) << "the window did not open";
        // An open window need not be on the screen yet. The pointer goes to the middle, 400, 300
        // of 800 x 600, until the window found under it is this one.
        ASSERT_TRUE(pumpUntil([this] { return widgets_test::movePointer(display, 400, 300) == capture::nativeWindowId(window); }))
            << "the window never showed under the pointer";
        kel::gui::IKelControl::Components entries, exits;
        control().createIOComponents(view, entries, exits);
        ASSERT_EQ(entries.size(), 1u);
        ASSERT_EQ(exits.size(), 1u);
        const vardun::tavik::Point2D visible(kel::gui::components::KelCircuidView::kStartPosition,
                                             kel::gui::components::KelCircuidView::kStartPosition);
        entries[0]->setLocation(visible + vardun::tavik::Point2D(80, 200));
        exits[0]->setLocation(visible + vardun::tavik::Point2D(680, 200));

        editor.view = view;
        controller = std::make_shared<kel::scripts::PluginScriptCtrl>(true);
        controller->init(&plug, &editor);
        ASSERT_NE(controller->getLuaState(), nullptr);
    }
    void TearDown() override
    {
        // The controller was given plain pointers to plug and editor, so it goes while both still
        // exist.
        controller.reset();
        editor.view.reset();
        // A test may have unregistered the view itself, so this can be the second call for it.
        if (view)
            kel::processing::CorvanePlug::unregisterView(view);
        if (window)
            window->close();
        window.reset();
        view.reset();
        // The connection gets time to end by itself and is closed by hand if it stays, because the
        // next SetUp insists on there being none.
        pumpUntil([] { return vardun::tavik::components::X11WindowImpl::connectionNumber() < 0; });
        if (vardun::tavik::components::X11WindowImpl::connectionNumber() >= 0)
            vardun::tavik::components::X11WindowImpl::closeDisplay();
        if (display != nullptr)
            XCloseDisplay(display);
        useServer.reset();
    }

    kel::gui::KelControl& control() { return *kel::gui::getControlForComponent(view); }
    // The controller owns the state; the pointer is good until TearDown resets it.
    lua_State* state() const { return controller->getLuaState().get(); }

    /// Runs `code` as the editor runs a script.
    void run(const std::string& code) { controller->executeString(code); }
    /// The message `code` fails with; "" when it runs.
    std::string failure(const std::string& code)
    {
        // Only ExecutionFailed turns into text. Another exception passes through to the caller,
        // and on a std::thread it would end the process.
        try {
            run(code);
        } catch (const vardun::lua::ExecutionFailed& e) {
            return e.what();
        }
        return "";
    }
    /// The message `code` fails with, without the place of the script line in front of it.
    std::string message(const std::string& code) { return withoutPlace(failure(code)); }
    /// tostring of the Lua expression.
    std::string eval(const std::string& expression)
    {
        // The expression must be valid as an argument of tostring, so nil comes back as "nil" and
        // true as "true". An expression that raises throws from run().
        run("__result = tostring(" + expression + ")");
        return global("__result");
    }
    std::string global(const std::string& name)
    {
        auto guard = VARDUN_LOCK_STATE(state());
        lua_getglobal(state(), name.c_str());
        // lua_isstring also accepts numbers, so 0.5 reads as "0.5". Other values give their type
        // name: a global holding true reads "boolean", which is why eval() applies tostring first.
        std::string text = lua_isstring(state(), -1) ? lua_tostring(state(), -1) : lua_typename(state(), lua_type(state(), -1));
        // Pops the value, after its text has been copied into the std::string.
        lua_settop(state(), -2);
        return text;
    }
    // Compare the height before and after an action to see whether it left something on the stack.
    int stackHeight()
    {
        auto guard = VARDUN_LOCK_STATE(state());
        return lua_gettop(state());
    }

    void moveTo(const vardun::tavik::Point2D& screen)
    {
        widgets_test::movePointer(display, int(screen.x), int(screen.y));
        pumpFor(20);
    }
    void click(const vardun::tavik::Point2D& screen, unsigned button)
    {
        moveTo(screen);
        widgets_test::pointerButton(display, button, true);
        // Pumping between press and release lets the toolkit handle them as separate events.
        pumpFor(10);
        widgets_test::pointerButton(display, button, false);
        pumpFor(20);
    }
    static vardun::tavik::Point2D onScreen(const std::shared_ptr<vardun::tavik::components::AComponent>& component)
    {
        return component->convertPointToScreen(
            vardun::tavik::Point2D(component->getWidth() * 0.5, component->getHeight() * 0.5));
    }
    static std::string screenshotPath(const std::string& name)
    {
        std::filesystem::create_directories(CORVANE_SCREENSHOT_DIR);
        return std::string(CORVANE_SCREENSHOT_DIR) + "/" + name;
    }

    // Declared first and so destroyed last, after everything that may still talk to it.
    PrivateXServer server{"800x600x24"};
    std::optional<DisplayOverride> useServer;
    _XDisplay* display = nullptr;
    ScriptedDialogs::Scope dialogs;
    kel::processing::CorvanePlug plug;
    ViewEditor editor;
    vardun::tavik::components::FramedWindow::Ptr window;
    kel::gui::components::KelCircuidView::Ptr view;
    std::shared_ptr<kel::scripts::PluginScriptCtrl> controller;
};

}  // namespace corvane::test
