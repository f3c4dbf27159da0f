#pragma once
// What the script API tests share: a plug-in object, an editor stand-in whose view lies in a real
// toolkit window on a private X server (the test's thread is its window thread), scripted dialogs,
// a settings folder of the test's own (the collection's database), and the instance's controller.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "com/Settings.h"
#include "plugin/instance/CorvanePlug.h"
#include "scripts/IScriptEditor.h"
#include "scripts/PluginScriptCtrl.h"
#include "support/PrivateXServer.h"
#include "support/Pump.h"
#include "support/ScriptedDialogs.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaState.h"
#include "vardun/tavik/components/layout/Panel.h"
#include "vardun/tavik/components/windows/RedrawManager.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/components/windows/x11/X11WindowImpl.h"

namespace corvane::test {

/// The editor as the script functions see it: a view in a window, and flags for the rest.
class EditorStandIn : public kel::scripts::IScriptEditor {
public:
    std::shared_ptr<vardun::tavik::components::AComponent> getMainView() override
    {
        return showsView.load() ? view : nullptr;
    }
    bool isOpen() override { return open.load(); }
    void openMainWindow() override
    {
        if (!stuck)
            open = true;
    }
    bool isMainWindowOpen() override { return open.load(); }
    void close() override
    {
        if (!stuck)
            open = false;
    }
    void setExitOnClose(bool on) override { exitOnClose = on; }
    void openSceneBrowser(const std::string& path) override { browserPath = path; }
    void openSetup() override { ++setups; }
    void openAbout() override { ++abouts; }

    std::shared_ptr<vardun::tavik::components::AComponent> view;
    std::atomic<bool> showsView{true};
    std::atomic<bool> open{false};
    /// An editor that neither opens nor closes when asked.
    std::atomic<bool> stuck{false};
    std::atomic<bool> exitOnClose{false};
    std::string browserPath;
    std::atomic<int> setups{0};
    std::atomic<int> abouts{0};
};

class ScriptApiRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() /
                 ("corvane-scriptapi-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        ::com::Settings::instance().init(folder.string());

        display.emplace(server.name());
        vardun::tavik::components::RedrawManager::installResolver();
        toolkit()->startTimerPump();
        window = vardun::tavik::components::Window::create(nullptr, 0);
        auto panel = vardun::tavik::components::Panel::create();
        window->add(panel);
        window->open();
        ASSERT_TRUE(pumpUntil([this] { return window->isOpen(); })) << "the editor's window did not open";
        editor.view = panel;

        controller = std::make_shared<kel::scripts::PluginScriptCtrl>(true);
        controller->init(&plug, &editor);
        ASSERT_NE(controller->getLuaState(), nullptr);
    }
    void TearDown() override
    {
        controller.reset();
        editor.view.reset();
        if (window)
            window->close();
        window.reset();
        pumpUntil([] { return vardun::tavik::components::X11WindowImpl::connectionNumber() < 0; });
        if (vardun::tavik::components::X11WindowImpl::connectionNumber() >= 0)
            vardun::tavik::components::X11WindowImpl::closeDisplay();
        display.reset();
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    static vardun::tavik::components::WindowToolkit* toolkit()
    {
        return vardun::tavik::components::WindowToolkit::getDefaultToolkit();
    }

    /// Runs `code` in the controller's state as the program does.
    void run(const std::string& code) { controller->executeString(code); }

    /// The global `name` of `L` as text ("nil" for nil), read under the state's lock.
    static std::string global(lua_State* L, const std::string& name)
    {
        auto guard = VARDUN_LOCK_STATE(L);
        lua_getglobal(L, name.c_str());
        std::string text = lua_type(L, -1) == LUA_TNIL ? "nil"
                         : lua_type(L, -1) == LUA_TBOOLEAN ? (lua_toboolean(L, -1) ? "true" : "false")
                         : lua_isstring(L, -1) ? lua_tostring(L, -1)
                                               : lua_typename(L, lua_type(L, -1));
        lua_settop(L, -2);
        return text;
    }
    std::string global(const std::string& name) const { return global(controller->getLuaState().get(), name); }

    std::string write(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path.string();
    }

    PrivateXServer server{"640x480x24"};
    std::optional<DisplayOverride> display;
    ScriptedDialogs::Scope dialogs;
    std::filesystem::path folder;
    kel::processing::CorvanePlug plug;
    EditorStandIn editor;
    vardun::tavik::components::Window::Ptr window;
    std::shared_ptr<kel::scripts::PluginScriptCtrl> controller;
};

}  // namespace corvane::test
