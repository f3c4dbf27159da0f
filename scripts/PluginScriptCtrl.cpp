#include "scripts/PluginScriptCtrl.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <optional>
#include <shared_mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include <boost/regex.hpp>

#include "gui/ViewOwnerRegistry.h"
#include "platform/vst2/AEffEditor.h"
#include "processing/base/AudioThread.h"
#include "processing/collection/PluginCollection.h"
#include "processing/model/ModelController.h"
#include "processing/pluginTypes/script/LuaUserData.h"
#include "scripts/IScriptEditor.h"
#include "scripts/IScriptPlug.h"
#include "scripts/LuaTimer.h"
#include "scripts/SceneBrowserSelection.h"
#include "scripts/ScriptEntry.h"
#include "scripts/view/LuaKelView.h"
#include "vardun/com/Process.h"
#include "vardun/com/dialogs/Dialogs.h"
#include "vardun/com/dialogs/MessageBox.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/com/exceptions/SourceName.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/cpsqlite/DataBase.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaException.h"
#include "vardun/lua/RealtimeGuard.h"
#include "vardun/lua/TimeBudget.h"
#include "vardun/lua/detail/StackValue.h"
#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/windows/Window.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"

#ifndef CORVANE_WEB_DOMAIN
#define CORVANE_WEB_DOMAIN "corvane.invalid"
#endif

namespace kel::scripts {

namespace {

using vardun::lua::RealtimeGuard;
using vardun::lua::TimeBudget;

constexpr const char* kStateInvalid = "callback failed. luastate invalid";
constexpr const char* kRegistryKey = "corvane.scriptApi";
constexpr const char* kCaption = "Corvane";
constexpr std::chrono::milliseconds kPluginPause{700};
constexpr std::chrono::milliseconds kPollStep{100};
constexpr int kPostDelay = 10;

// ---- the API registry: one entry per registered state -------------------------------------------

struct ApiEntry {
    std::weak_ptr<PluginScriptCtrl> controller;
    ScriptContext context;
    bool restricted = true;
};

// Reached from every thread that runs a registered state while registerApi adds entries for
// another one; a closed state's entry goes with it (its address may come back for a new state).
class ApiRegistry {
public:
    void set(lua_State* L, ApiEntry entry)
    {
        std::unique_lock lock(m_guard);
        std::swap(m_entries[L], entry);
    }
    bool find(lua_State* L, ApiEntry& out) const
    {
        std::shared_lock lock(m_guard);
        auto found = m_entries.find(L);
        if (found == m_entries.end())
            return false;
        out = found->second;
        return true;
    }
    bool contains(lua_State* L) const
    {
        std::shared_lock lock(m_guard);
        return m_entries.count(L) != 0;
    }
    void erase(lua_State* L)
    {
        ApiEntry removed;  // released after the guard
        std::unique_lock lock(m_guard);
        auto found = m_entries.find(L);
        if (found == m_entries.end())
            return;
        removed = std::move(found->second);
        m_entries.erase(found);
    }

private:
    mutable std::shared_mutex m_guard;
    std::unordered_map<lua_State*, ApiEntry> m_entries;
};

ApiRegistry& apiRegistry()
{
    static auto* registry = new ApiRegistry;  // never destroyed: states may close during exit
    return *registry;
}

// Finaliser of the marker each registered state keeps in its Lua registry: runs when the state closes.
int forgetState(lua_State* L)
{
    apiRegistry().erase(L);
    return 0;
}

void markRegistered(lua_State* L)
{
    lua_getfield(L, LUA_REGISTRYINDEX, kRegistryKey);  // marker?
    const bool present = lua_type(L, -1) != LUA_TNIL;
    lua_settop(L, -2);  //
    if (present)
        return;
    lua_newuserdata(L, 1);  // marker
    lua_createtable(L, 0, 1);  // marker meta
    lua_pushcclosure(L, &forgetState, 0);  // marker meta gc
    lua_setfield(L, -2, "__gc");  // marker meta
    lua_setmetatable(L, -2);  // marker
    lua_setfield(L, LUA_REGISTRYINDEX, kRegistryKey);  //
}

// ---- argument reading --------------------------------------------------------------------------

[[noreturn]] void mismatch()
{
    throw vardun::lua::ExecutionFailed(vardun::lua::detail::kArgumentsMismatch);
}

// The declared argument `position` (from 0) of `count`, the last at -1.
int argumentIndex(lua_State* L, int count, int position)
{
    if (count > lua_gettop(L))
        mismatch();
    return -(count - position);
}

std::string textArgument(lua_State* L, int count, int position)
{
    std::string text;
    if (!vardun::lua::detail::Argument<std::string>::read(L, argumentIndex(L, count, position), text))
        mismatch();
    return text;
}

int intArgument(lua_State* L, int count, int position)
{
    int value = 0;
    if (!vardun::lua::detail::Argument<int>::read(L, argumentIndex(L, count, position), value))
        mismatch();
    return value;
}

bool boolArgument(lua_State* L, int count, int position)
{
    bool value = false;
    if (!vardun::lua::detail::Argument<bool>::read(L, argumentIndex(L, count, position), value))
        mismatch();
    return value;
}

void popArguments(lua_State* L, int count)
{
    lua_settop(L, -(count + 1));
}

int pushText(lua_State* L, const std::string& text)
{
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// ---- what the bodies share ---------------------------------------------------------------------

struct Call {
    lua_State* L;
    PluginScriptCtrl* controller;  // null for the functions an audio callback may call
    const ScriptContext* context;
};

/// The native handle of the editor's window when a user-interface function may show something;
/// nothing while the editor shows no view in a window. Off that window's thread: the main-thread
/// error.
std::optional<std::uintptr_t> editorWindow(const Call& call)
{
    IScriptEditor* editor = call.controller->getEditor();
    if (!editor)
        return std::nullopt;
    const auto view = editor->getMainView();
    if (!view)
        return std::nullopt;
    const auto window = view->getFirstContainer<vardun::tavik::components::Window>();
    if (!window)
        return std::nullopt;
    if (window->getThreadId() != std::this_thread::get_id())
        throw std::runtime_error(kMainThreadOnly);
    const auto impl = window->getWindowImpl();
    return impl ? reinterpret_cast<std::uintptr_t>(impl->getNativeHandle()) : std::uintptr_t{0};
}

IScriptPlug& plugin(const Call& call)
{
    IScriptPlug* plug = call.controller->getPlugin();
    if (!plug)
        throw std::runtime_error("no plug-in");
    return *plug;
}

IScriptEditor& editor(const Call& call)
{
    IScriptEditor* found = call.controller->getEditor();
    if (!found)
        throw std::runtime_error("CorvaneEditor = NULL");
    return *found;
}

bool isSet(const std::weak_ptr<void>& owner)
{
    const std::weak_ptr<void> none;
    return owner.owner_before(none) || none.owner_before(owner);
}

/// Polls `done` every 100 ms (at most until the deadline) for at most kEditorWait, one of the
/// product's waits that tests shorten; false when it never came true.
template <class Predicate>
bool waitFor(Predicate done)
{
    const auto wait = vardun::com::LockWaits::effective(
        std::chrono::duration_cast<std::chrono::microseconds>(PluginScriptCtrl::kEditorWait).count());
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kPollStep, deadline - now));
    }
    return true;
}

int showBox(const Call& call, const std::string& text, int kind)
{
    TimeBudget::Pause pause(call.L);
    return vardun::com::showMessageBox(kCaption, text, kind);
}

void runJob(const ScriptContext& context, const std::string& code)
{
    const std::shared_ptr<lua_State> L = context.state.lock();
    if (!L)
        return;
    try {
        const std::shared_ptr<void> holder = context.lock ? context.lock() : nullptr;
        TimeBudget::Scope budget(L.get(), PluginScriptCtrl::kEntryBudget);
        vardun::lua::executeString(L.get(), code);
    } catch (...) {
        // a posted job has no one to tell
    }
}

const boost::regex& officialSite()
{
    static const boost::regex rule = [] {
        std::string domain;
        for (const char c : std::string(CORVANE_WEB_DOMAIN)) {
            if (c == '.')
                domain += "\\.";
            else
                domain += c;
        }
        return boost::regex("http://[A-Za-z0-9]*\\." + domain + "/.*", boost::regex::perl);
    }();
    return rule;
}

/// A chooser of the editor's window: its answer, or the empty text while there is no window.
int chooser(const Call& call, std::string (*dialog)(const std::string&, const std::string&, std::uintptr_t), const char* title)
{
    const std::string folder = textArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    const auto owner = editorWindow(call);
    if (!owner)
        return pushText(call.L, std::string());
    TimeBudget::Pause pause(call.L);
    return pushText(call.L, dialog(title, folder, *owner));
}

// ---- the bodies, in registration order -----------------------------------------------------------

int apiWait(const Call& call)
{
    const int milliseconds = intArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return 0;
}

int apiGetLastSceneBrowserSelection(const Call& call)
{
    return pushText(call.L, SceneBrowserSelection::get());
}

int apiSerializePlugin(const Call& call)
{
    void* data = nullptr;
    const std::int32_t size = plugin(call).getChunk(&data);
    if (size <= 0 || !data)
        return pushText(call.L, std::string());
    return pushText(call.L, std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)));
}

int apiDeserializePlugin(const Call& call)
{
    const std::string text = textArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    IScriptPlug& plug = plugin(call);
    if (isSet(call.context->owner)) {
        // A script plug-in: the restore replaces the graph that holds the caller, so it runs later
        // on the window thread, while the controller (and so the plug-in object) lives.
        const std::weak_ptr<PluginScriptCtrl> controller = call.controller->weak_from_this();
        auto restore = [controller, text] {
            if (const auto alive = controller.lock()) {
                if (IScriptPlug* target = alive->getPlugin())
                    target->setChunk(text.data(), static_cast<std::int32_t>(text.size()), 3);
            }
        };
        vardun::tavik::components::WindowToolkit::getDefaultToolkit()->invokeLater(restore, 0, controller);
        return 0;
    }
    plug.setChunk(text.data(), static_cast<std::int32_t>(text.size()), 3);
    return 0;
}

int apiMessageBox(const Call& call)
{
    const std::string text = textArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    if (editorWindow(call))
        showBox(call, text, 2);
    return 0;
}

int apiShowSelectDirectory(const Call& call)
{
    return chooser(call, &vardun::com::showSelectDirectoryDialog, "select directory");
}

int apiShowSelectFileDlg(const Call& call)
{
    return chooser(call, &vardun::com::showOpenFileDialog, "select file");
}

int apiGetGraphDelay(const Call& call)
{
    IScriptEditor* found = call.controller->getEditor();
    const auto view = found ? found->getMainView() : nullptr;
    const auto controller = view ? gui::getModelControllerForComponent(view) : nullptr;
    if (!controller)
        throw std::runtime_error("IModelController == NULL");
    lua_pushnumber(call.L, controller->getGraphDelay());
    return 1;
}

int apiOpenSceneBrowser(const Call& call)
{
    const std::string path = textArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    if (editorWindow(call))
        editor(call).openSceneBrowser(path);
    return 0;
}

int apiOpenSetup(const Call& call)
{
    if (editorWindow(call))
        editor(call).openSetup();
    return 0;
}

int apiOpenAbout(const Call& call)
{
    if (editorWindow(call))
        editor(call).openAbout();
    return 0;
}

int apiOpenUrl(const Call& call)
{
    const std::string address = textArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    if (!editorWindow(call))
        return 0;
    if (boost::regex_match(address, officialSite())) {
        vardun::com::shellOpen(address);
        return 0;
    }
    const std::string question = "You are going to visit the url '" + address + "'." +
                                 " Which is not an official Corvane site. Do you want to proceed?";
    if (showBox(call, question, 1) == 1)
        vardun::com::shellOpen(address);
    return 0;
}

int apiGetVersionString(const Call& call)
{
    lua_pushstring(call.L, PluginScriptCtrl::kVersionString);
    return 1;
}

int apiGetVersionInteger(const Call& call)
{
    lua_pushnumber(call.L, PluginScriptCtrl::kVersionInteger);
    return 1;
}

int apiQueryDB(const Call& call)
{
    const std::string statement = textArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    const auto collection = ::com::PluginCollection::instance();
    const auto database = collection ? collection->getDataBase() : nullptr;
    if (!database)
        throw std::runtime_error("accessing datbase failed");
    vardun::cpsqlite::DataBase::Rows rows;
    database->getExecuter()->query(statement, rows);
    lua_createtable(call.L, static_cast<int>(rows.size()), 0);  // result
    int number = 0;
    for (const auto& row : rows) {
        lua_pushinteger(call.L, ++number);  // result n
        lua_createtable(call.L, 0, static_cast<int>(row->values().size()));  // result n row
        for (const auto& [column, value] : row->values()) {
            pushText(call.L, column);
            pushText(call.L, value);
            lua_settable(call.L, -3);
        }
        lua_settable(call.L, -3);  // result
    }
    return 1;
}

int apiAddTimer(const Call& call)
{
    const std::string code = textArgument(call.L, 3, 0);
    const int interval = intArgument(call.L, 3, 1);
    const int repetitions = intArgument(call.L, 3, 2);
    popArguments(call.L, 3);
    auto timer = LuaTimer::create(call.context->state, call.context->owner, call.context->lock, code, interval, repetitions);
    if (call.context->reportError) {
        const auto report = call.context->reportError;
        timer->addTrackedEventListener([report](void*, const TimerExecFailed& event) { reportTimerFailure(event, report); },
                                       call.context->state);
    }
    return 1;  // the timer's table, left by create
}

int apiSetPersistData(const Call& call)
{
    if (lua_gettop(call.L) < 2)
        throw std::runtime_error("arguments mismatch");
    call.controller->getUserData()->fromLua(call.L);
    popArguments(call.L, 2);
    return 0;
}

int apiGetPersistData(const Call& call)
{
    const std::string key = textArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    std::vector<std::string> values;
    call.controller->getUserData()->getData(key, values);
    lua_createtable(call.L, 0, 0);
    int index = 0;
    for (const std::string& value : values) {
        lua_pushinteger(call.L, ++index);
        pushText(call.L, value);
        lua_settable(call.L, -3);
    }
    return 1;
}

int apiShowInputTextDlg(const Call& call)
{
    const std::string title = textArgument(call.L, 2, 0);
    std::string text = textArgument(call.L, 2, 1);
    popArguments(call.L, 2);
    const auto owner = editorWindow(call);
    if (!owner)
        return pushText(call.L, std::string());
    TimeBudget::Pause pause(call.L);
    vardun::com::showInputDialog(title, text, *owner);
    return pushText(call.L, text);
}

int apiRunOnUIThread(const Call& call)
{
    std::string code = textArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    ScriptContext context = *call.context;
    vardun::tavik::components::WindowToolkit::getDefaultToolkit()->invokeLater(
        [context = std::move(context), code = std::move(code)] { runJob(context, code); }, kPostDelay);
    return 0;
}

// exec runs inside the calling script, under the lock its starter holds, also in an audio callback:
// the chunk is compiled from the argument where it lies and called directly, so its error is the
// caller's error.
int apiExec(const Call& call)
{
    lua_State* L = call.L;
    const int index = lua_absindex(L, argumentIndex(L, 1, 0));
    if (!lua_isstring(L, index))
        mismatch();
    std::size_t length = 0;
    const char* code = lua_tolstring(L, index, &length);
    if (luaL_loadbufferx(L, code, length, code, "t") != LUA_OK)  // code chunk | code message
        lua_error(L);
    lua_callk(L, 0, 0, 0, nullptr);  // code
    popArguments(L, 1);
    return 0;
}

int apiShowSaveFileDlg(const Call& call)
{
    return chooser(call, &vardun::com::showSaveFileDialog, "select file");
}

int apiShowYesNoDlg(const Call& call)
{
    const std::string question = textArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    const bool yes = editorWindow(call) && showBox(call, question, 1) == 1;
    lua_pushboolean(call.L, yes);
    return 1;
}

int apiGetBuildHash(const Call& call)
{
    lua_pushstring(call.L, PluginScriptCtrl::kBuildHash);
    return 1;
}

int apiOpenPlugin(const Call& call)
{
    plugin(call).open();
    std::this_thread::sleep_for(kPluginPause);
    return 0;
}

int apiClosePlugin(const Call& call)
{
    plugin(call).close();
    std::this_thread::sleep_for(kPluginPause);
    return 0;
}

int apiOpenEditor(const Call& call)
{
    IScriptEditor& target = editor(call);
    target.openMainWindow();
    if (!target.isMainWindowOpen()) {
        if (!waitFor([&target] { return target.isMainWindowOpen(); }))
            throw std::runtime_error("openEditor: the editor did not open within 30 s");
        std::this_thread::sleep_for(kPluginPause);
    }
    return 0;
}

int apiCloseEditor(const Call& call)
{
    IScriptEditor& target = editor(call);
    target.close();
    if (target.isMainWindowOpen()) {
        if (!waitFor([&target] { return !target.isMainWindowOpen(); }))
            throw std::runtime_error("closeEditor: the editor did not close within 30 s");
        std::this_thread::sleep_for(kPluginPause);
    }
    return 0;
}

int apiIsEditorOpen(const Call& call)
{
    IScriptEditor* found = call.controller->getEditor();
    lua_pushboolean(call.L, found != nullptr && found->isOpen());
    return 1;
}

int apiVerbose(const Call& call)
{
    const bool on = boolArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    call.controller->setVerbose(on);
    return 0;
}

int apiSetEditorExitOnClose(const Call& call)
{
    const bool on = boolArgument(call.L, 1, 0);
    popArguments(call.L, 1);
    editor(call).setExitOnClose(on);
    return 0;
}

// ---- the table of functions ----------------------------------------------------------------------

struct Function {
    const char* name;
    int (*body)(const Call&);
    bool realtime;  // may run in a script plug-in's audio callback (no sleep, lock, file or SQL work)
};

constexpr Function kFunctions[PluginScriptCtrl::kFunctionCount] = {
    {"wait", &apiWait, false},
    {"getLastSceneBrowserSelection", &apiGetLastSceneBrowserSelection, false},
    {"serializePlugin", &apiSerializePlugin, false},
    {"deserializePlugin", &apiDeserializePlugin, false},
    {"messageBox", &apiMessageBox, false},
    {"showSelectDirectory", &apiShowSelectDirectory, false},
    {"showSelectFileDlg", &apiShowSelectFileDlg, false},
    {"getGraphDelay", &apiGetGraphDelay, false},
    {"openSceneBrowser", &apiOpenSceneBrowser, false},
    {"openSetup", &apiOpenSetup, false},
    {"openAbout", &apiOpenAbout, false},
    {"openUrl", &apiOpenUrl, false},
    {"getVersionString", &apiGetVersionString, true},
    {"getVersionInteger", &apiGetVersionInteger, true},
    {"queryDB", &apiQueryDB, false},
    {"addTimer", &apiAddTimer, false},
    {"setPersistData", &apiSetPersistData, false},
    {"getPersistData", &apiGetPersistData, false},
    {"showInputTextDlg", &apiShowInputTextDlg, false},
    {"runOnUIThread", &apiRunOnUIThread, false},
    {"exec", &apiExec, true},
    {"showSaveFileDlg", &apiShowSaveFileDlg, false},
    {"showYesNoDlg", &apiShowYesNoDlg, false},
    {"getBuildHash", &apiGetBuildHash, true},
    {"openPlugin", &apiOpenPlugin, false},
    {"closePlugin", &apiClosePlugin, false},
    {"openEditor", &apiOpenEditor, false},
    {"closeEditor", &apiCloseEditor, false},
    {"isEditorOpen", &apiIsEditorOpen, false},
    {"verbose", &apiVerbose, false},
    {"setEditorExitOnClose", &apiSetEditorExitOnClose, false},
};

// The native function of kFunctions[I]. A call finds its state's entry (a coroutine has none); the
// functions that may run in an audio callback only check that the entry exists, without copying it.
template <int I>
int native(lua_State* L)
{
    constexpr const Function& function = kFunctions[I];
    if constexpr (!function.realtime) {
        if (RealtimeGuard::isActive(L) || ::processing::AudioThread::isCurrent())
            RealtimeGuard::raiseUnavailable(L, function.name);
        ApiEntry entry;
        if (!apiRegistry().find(L, entry) || (I >= PluginScriptCtrl::kRestrictedCount && entry.restricted))
            vardun::lua::raiseError(L, kStateInvalid);
        return vardun::lua::guardedCall(L, [&]() -> int {
            const std::shared_ptr<PluginScriptCtrl> controller = entry.controller.lock();
            if (!controller)
                throw std::runtime_error(kStateInvalid);
            return function.body(Call{L, controller.get(), &entry.context});
        });
    } else {
        if (!apiRegistry().contains(L))
            vardun::lua::raiseError(L, kStateInvalid);
        return function.body(Call{L, nullptr, nullptr});
    }
}

template <std::size_t... I>
constexpr std::array<lua_CFunction, sizeof...(I)> makeNatives(std::index_sequence<I...>)
{
    return {&native<static_cast<int>(I)>...};
}

constexpr auto kNatives = makeNatives(std::make_index_sequence<PluginScriptCtrl::kFunctionCount>{});

// Puts the scripts folder pattern (argument 1) in front of package.path.
int prependPackagePath(lua_State* L)
{
    lua_getglobal(L, "package");  // pattern package
    if (lua_type(L, -1) != LUA_TTABLE)
        return 0;
    lua_pushvalue(L, 1);  // pattern package pattern
    lua_getfield(L, -2, "path");  // pattern package pattern old
    if (!lua_isstring(L, -1)) {
        lua_settop(L, -2);
        lua_pushstring(L, "");
    }
    lua_concat(L, 2);  // pattern package path
    lua_setfield(L, -2, "path");  // pattern package
    return 0;
}

}  // namespace

PluginScriptCtrl::PluginScriptCtrl(bool restricted)
    : m_ownUserData(std::make_shared<LuaUserData>()),
      m_restricted(restricted),
      m_scriptLock(std::make_shared<vardun::lua::StateMutex>())
{
}

PluginScriptCtrl::~PluginScriptCtrl() = default;

const char* PluginScriptCtrl::functionName(int index)
{
    return index >= 0 && index < kFunctionCount ? kFunctions[index].name : "";
}

void PluginScriptCtrl::init(IScriptPlug* plugin)
{
    init(plugin, plugin != nullptr ? dynamic_cast<IScriptEditor*>(plugin->getEditor()) : nullptr);
}

void PluginScriptCtrl::init(IScriptPlug* plugin, IScriptEditor* editor)
{
    if (!plugin)
        return;
    m_plugin = plugin;
    m_editor = editor;
    if (!editor) {
        throw vardun::com::exceptions::IllegalStateException("CorvaneEditor = NULL", vardun::com::sourceName(__FILE__),
                                                             std::to_string(__LINE__));
    }
    vardun::lua::StateOptions options;
    options.mutex = m_scriptLock;
    std::shared_ptr<lua_State> state = vardun::lua::createLuaState(options);
    ScriptContext context;
    context.state = state;
    context.lock = [controller = weak_from_this()]() -> std::shared_ptr<void> {
        const auto alive = controller.lock();
        if (!alive)
            throw std::runtime_error("no script controller");
        return alive->getScriptLock();
    };
    {
        auto guard = VARDUN_LOCK_STATE(state.get());
        registerApi(context, m_restricted, true);
        lua_settop(state.get(), -2);
    }
    m_luaState = std::move(state);
}

void PluginScriptCtrl::registerApi(const ScriptContext& context, bool restricted, bool withView)
{
    const std::shared_ptr<lua_State> state = context.state.lock();
    if (!state)
        return;
    lua_State* L = state.get();
    apiRegistry().set(L, ApiEntry{weak_from_this(), context, restricted});
    markRegistered(L);
    lua_getglobal(L, "kel");  // kel | old
    const bool isTable = lua_type(L, -1) == LUA_TTABLE;
    if (!isTable)
        lua_createtable(L, 0, 0);  // old kel
    const int table = lua_absindex(L, -1);
    const int count = restricted ? kRestrictedCount : kFunctionCount;
    for (int i = 0; i < count; ++i) {
        lua_pushstring(L, kFunctions[i].name);
        lua_pushcclosure(L, kNatives[static_cast<std::size_t>(i)], 0);
        lua_settable(L, table);
    }
    if (withView && m_editor != nullptr) {
        m_view = LuaKelView::create(L, m_editor);  // kel view
        lua_setfield(L, table, "view");  // kel
    }
    if (!isTable)
        lua_setglobal(L, "kel");  // old
}

std::shared_ptr<lua_State> PluginScriptCtrl::holdState(lua_State* L)
{
    ApiEntry entry;
    if (!apiRegistry().find(L, entry))
        return nullptr;
    return entry.context.state.lock();
}

void PluginScriptCtrl::runEntry(const std::function<void(lua_State*)>& body, std::chrono::milliseconds budget)
{
    if (!m_luaState)
        throw vardun::com::exceptions::IllegalStateException("no Lua state", vardun::com::sourceName(__FILE__),
                                                             std::to_string(__LINE__));
    auto guard = VARDUN_TIMED_LOCK(*m_scriptLock, vardun::com::kLockWaitDefault);
    TimeBudget::Scope scope(m_luaState.get(), budget);
    body(m_luaState.get());
}

void PluginScriptCtrl::executeString(const std::string& code)
{
    runEntry([&code](lua_State* L) { vardun::lua::executeString(L, code); }, kEntryBudget);
}

void PluginScriptCtrl::executeFile(const std::string& path)
{
    runEntry([&path](lua_State* L) { vardun::lua::executeFile(L, path); }, kEntryBudget);
}

std::shared_ptr<void> PluginScriptCtrl::getScriptLock()
{
    if (!vardun::com::detail::acquireWithin(*m_scriptLock, vardun::com::kLockWaitDefault))
        throw vardun::com::DeadLockException("PluginScriptCtrl: deadlock exception", vardun::com::sourceName(__FILE__),
                                             std::to_string(__LINE__));
    const std::shared_ptr<vardun::lua::StateMutex> mutex = m_scriptLock;
    return std::shared_ptr<void>(mutex.get(), [mutex](void*) { mutex->unlock(); });
}

std::shared_ptr<LuaUserData> PluginScriptCtrl::getUserData() const
{
    return m_plugin != nullptr ? m_plugin->getScriptData() : m_ownUserData;
}

void PluginScriptCtrl::runInitScript(const std::string& path, const std::string& folder)
{
    std::error_code error;
    if (!m_luaState || !std::filesystem::is_regular_file(path, error))
        return;
    std::string message;
    try {
        const std::string pattern = folder + "/?.lua;";
        runEntry(
            [&](lua_State* L) {
                lua_pushcclosure(L, &prependPackagePath, 0);
                lua_pushlstring(L, pattern.data(), pattern.size());
                vardun::lua::protectedCall(L, 1, 0);
                vardun::lua::executeFile(L, path);
            },
            kInitScriptBudget);
    } catch (const vardun::lua::ExecutionFailed& failure) {
        message = "executing " + path + " failed: " + failure.what();
    } catch (...) {
        message = "executing " + path + " failed: unkown reason";
    }
    if (message.empty()) {
        vardun::com::events::EventSender<ScriptEnded>::fireEvent(static_cast<void*>(this), ScriptEnded{});
        return;
    }
    vardun::com::events::EventSender<ScriptExeFailedEvent>::fireEvent(static_cast<void*>(this), ScriptExeFailedEvent{message});
    int kind = 2;
    vardun::com::showMessageBox("Error", message, kind);
}

}  // namespace kel::scripts
