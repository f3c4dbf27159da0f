#include "scripts/ScriptEntry.h"

#include <memory>

#include "gui/components/circuit/view/KelCircuidView.h"
#include "scripts/PluginScriptCtrl.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/SourceName.h"
#include "vardun/com/threads/TimedLock.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaException.h"
#include "vardun/lua/LuaState.h"
#include "vardun/lua/TimeBudget.h"
#include "vardun/tavik/components/AComponent.h"
#include "vardun/tavik/components/windows/UILock.h"
#include "vardun/tavik/components/windows/Window.h"

namespace kel::scripts {

void requireWindowThread(const vardun::tavik::components::AComponent& component)
{
    auto window = std::dynamic_pointer_cast<vardun::tavik::components::Window>(component.getPtr());
    if (!window)
        window = component.getFirstContainer<vardun::tavik::components::Window>();
    if (window && window->getThreadId() != std::thread::id() && window->getThreadId() != std::this_thread::get_id())
        throw WindowThreadRequired();
}

void requireWindowThread(std::thread::id windowThread)
{
    if (windowThread != std::thread::id() && windowThread != std::this_thread::get_id())
        throw WindowThreadRequired();
}

bool enterState(lua_State* L, const char* file, int line, const std::function<void()>& body)
{
    const std::shared_ptr<lua_State> held = PluginScriptCtrl::holdState(L);
    if (!held)
        return false;
    // Callbacks run on the window thread, inside its unit of UI work or as one of their own: the UI
    // lock comes before the state's lock, as for every other user of both.
    const vardun::tavik::components::UILock::Guard ui(vardun::tavik::components::UILock::kWindowWait, file, line);
    vardun::lua::StateMutex& mutex = vardun::lua::getMutex(L);
    if (!vardun::com::detail::acquireWithin(mutex, vardun::com::kLockWaitDefault))
        throw vardun::com::DeadLockException("deadlock exception", vardun::com::sourceName(file), std::to_string(line));
    std::unique_lock<vardun::lua::StateMutex> guard(mutex, std::adopt_lock);
    const int height = lua_gettop(L);
    struct Restore {
        lua_State* state;
        int height;
        ~Restore() { lua_settop(state, height); }
    } restore{L, height};
    vardun::lua::TimeBudget::Scope budget(L, kCallbackBudget);
    body();
    return true;
}

void runMenuAction(lua_State* L, const std::string& action, const char* otherFailure, const char* file, int line)
{
    std::string failure;
    enterState(L, file, line, [&] {
        try {
            vardun::lua::executeString(L, action);
        } catch (const vardun::lua::ExecutionFailed& e) {
            failure = action + " failed: " + e.what();
        } catch (...) {
            failure = action + otherFailure;
        }
    });
    if (!failure.empty())
        gui::components::KelCircuidView::showError(failure);
}

}  // namespace kel::scripts
