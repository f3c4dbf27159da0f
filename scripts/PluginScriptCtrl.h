#pragma once
// The script controller of one plug-in instance: it owns the Lua state of the editor's scripts and
// binds the script API (the functions of the global table "kel") into that state and into the state
// of every script plug-in of the instance, each with its own ScriptContext. Restricted controllers
// (the one the plug-in makes) register 24 functions; unrestricted ones 7 more that drive the
// plug-in and its editor.
//
// One lock per state: the controller's script lock is its state's registered mutex, so scripts,
// posted jobs, timer ticks and the listeners of script objects exclude each other. Every entry from
// the program runs under a time budget (the start-up script 10 s, any other 2 s).
//
// Threads: init on the first asker's thread; runInitScript and the user-interface functions on the
// editor's window thread; executeString/executeFile and the API from any thread that holds (or
// takes) the state's lock. The API functions refuse the audio callback of a script plug-in, but for
// exec and the version functions.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "processing/pluginTypes/script/IScriptApi.h"
#include "processing/pluginTypes/script/ScriptContext.h"
#include "scripts/ScriptEvents.h"
#include "vardun/com/events/EventSender.h"
#include "vardun/lua/LuaState.h"

namespace kel::scripts {

class IScriptEditor;
class IScriptPlug;
class LuaKelView;
class LuaUserData;

class PluginScriptCtrl : public vardun::com::events::EventSender<ScriptExeFailedEvent>,
                         public vardun::com::events::EventSender<ScriptEnded>,
                         public processing::IScriptApi,
                         public std::enable_shared_from_this<PluginScriptCtrl> {
public:
    static constexpr std::chrono::milliseconds kInitScriptBudget{10'000};
    static constexpr std::chrono::milliseconds kEntryBudget{2'000};
    /// How long openEditor and closeEditor wait for the editor.
    static constexpr std::chrono::seconds kEditorWait{30};
    static constexpr int kVersionInteger = 172;
    static constexpr const char* kVersionString = "1.0.72";
    static constexpr const char* kBuildHash = "7b53dad:6b8b5a5";

    explicit PluginScriptCtrl(bool restricted);
    ~PluginScriptCtrl() override;
    PluginScriptCtrl(const PluginScriptCtrl&) = delete;
    PluginScriptCtrl& operator=(const PluginScriptCtrl&) = delete;

    /// Binds the controller to `plugin` and the editor the wrapper holds, creates the state and
    /// registers the API with it. A null plug-in: nothing. No editor: IllegalStateException
    /// "CorvaneEditor = NULL", and no state.
    void init(IScriptPlug* plugin);
    /// As init, with the editor given (the editor itself, tests).
    void init(IScriptPlug* plugin, IScriptEditor* editor);

    /// Puts the API into the global table "kel" of the context's state (a non-table "kel" is
    /// replaced), bound to this controller and `context`; `withView` and an editor add the script
    /// view of the circuit as "kel.view". Leaves one value more on the stack (the table, or what
    /// "kel" held before). A closed state: nothing. The caller holds the state.
    void registerApi(const ScriptContext& context, bool restricted, bool withView) override;

    /// Runs code or a file in the controller's state under its lock and a 2 s budget (10 s for
    /// the start-up script). vardun::lua::ExecutionFailed for a Lua failure, DeadLockException
    /// "deadlock exception" after 30 s, IllegalStateException "no Lua state" without a state.
    void executeString(const std::string& code);
    void executeFile(const std::string& path);
    /// Holds the state's lock until the last copy is dropped; DeadLockException
    /// "PluginScriptCtrl: deadlock exception" after 30 s.
    std::shared_ptr<void> getScriptLock();

    /// The start-up script, on the editor's window thread: `path` with the scripts folder `folder`
    /// in front of package.path. Failures are shown in a box "Error"; a missing file runs nothing.
    void runInitScript(const std::string& path, const std::string& folder);

    /// The controller's state (empty until init succeeds).
    std::shared_ptr<lua_State> getLuaState() const { return m_luaState; }
    /// The scripts' persistent data: the plug-in's store once bound, an own store before.
    std::shared_ptr<LuaUserData> getUserData() const;
    IScriptPlug* getPlugin() const noexcept { return m_plugin; }
    IScriptEditor* getEditor() const noexcept { return m_editor; }
    bool isVerbose() const noexcept { return m_verbose.load(); }
    void setVerbose(bool on) noexcept { m_verbose.store(on); }
    bool isRestricted() const noexcept { return m_restricted; }

    /// The script view of the circuit in the controller's state (empty without editor or state).
    std::shared_ptr<LuaKelView> getView() const { return m_view; }

    /// `L` held open while the script API serves it: a call from the program into a state (a menu
    /// action, a listener) holds it so that it cannot close meanwhile. Empty once it has closed.
    static std::shared_ptr<lua_State> holdState(lua_State* L);

    /// The names of the API in registration order; the first kRestrictedCount are the restricted set.
    static constexpr int kRestrictedCount = 24;
    static constexpr int kFunctionCount = 31;
    static const char* functionName(int index);

private:
    void runEntry(const std::function<void(lua_State*)>& body, std::chrono::milliseconds budget);

    std::shared_ptr<LuaUserData> m_ownUserData;  // until bound to a plug-in
    std::atomic<bool> m_verbose{false};
    const bool m_restricted;
    std::shared_ptr<vardun::lua::StateMutex> m_scriptLock;
    IScriptPlug* m_plugin = nullptr;
    IScriptEditor* m_editor = nullptr;
    std::shared_ptr<LuaKelView> m_view;
    std::shared_ptr<lua_State> m_luaState;
};

}  // namespace kel::scripts
