#include "vardun/lua/LuaState.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "vardun/com/threads/TimedLock.h"
#include "vardun/lua/DebugGuard.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"
#include "vardun/lua/LuaException.h"
#include "vardun/lua/LuaLibrary.h"
#include "vardun/lua/NativeGuard.h"
#include "vardun/lua/PatternFunctions.h"
#include "vardun/lua/RealtimeGuard.h"
#include "vardun/lua/StatePool.h"
#include "vardun/lua/TimeBudget.h"
#include "vardun/lua/detail/StateControl.h"

namespace vardun::lua {

namespace {

struct MutexRegistry {
    std::mutex guard;  // guards `mutexes`; held only for a lookup or an insertion, never across Lua calls
    std::unordered_map<lua_State*, std::shared_ptr<StateMutex>> mutexes;
};

MutexRegistry& mutexRegistry()
{
    static MutexRegistry* registry = new MutexRegistry;  // never destroyed: states may close during exit
    return *registry;
}

std::shared_ptr<StateMutex> findMutex(lua_State* L)
{
    MutexRegistry& registry = mutexRegistry();
    std::lock_guard lock(registry.guard);
    auto found = registry.mutexes.find(L);
    return found == registry.mutexes.end() ? nullptr : found->second;
}

void registerMutex(lua_State* L, std::shared_ptr<StateMutex> mutex)
{
    MutexRegistry& registry = mutexRegistry();
    std::lock_guard lock(registry.guard);
    registry.mutexes[L] = std::move(mutex);
}

void unregisterMutex(lua_State* L)
{
    MutexRegistry& registry = mutexRegistry();
    std::lock_guard lock(registry.guard);
    registry.mutexes.erase(L);
}

/// Lua calls this for an error raised outside any protected call; by default it would abort the
/// host. With the C++ build of Lua the throw reaches the C++ code that made the API call.
int panic(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    std::string message = std::string("unprotected error in call to Lua API (") + (text ? text : "?") + ")";
    lua_pop(L, 1);
    throw LuaException(std::move(message));
}

int refuseExit(lua_State* L)
{
    lua_pushstring(L, "os.exit is not available");  // args... message
    return lua_error(L);
}

void closeState(lua_State* L) noexcept
{
    try {
        detail::StateControl* control = detail::controlOf(L);
        // Held here so the mutex outlives its registry entry until the guard lets it go.
        const std::shared_ptr<StateMutex> mutex = findMutex(L);
        auto guard = VARDUN_LOCK_STATE(L);
        // Files collected in an audio callback are no longer the collector's to close.
        RealtimeGuard::closeDeferred(L);
        lua_close(L);  // finalises every bound object's table
        // The address may be reused by the next state, which must start with a mutex of its own.
        unregisterMutex(L);
        delete control;  // the pool goes with its last state
    } catch (const std::exception& e) {
        // Another thread is still inside the state: leaking it is the only safe answer.
        std::fprintf(stderr, "vardun::lua: state %p not closed: %s\n", static_cast<void*>(L), e.what());
    }
}

}  // namespace

std::shared_ptr<lua_State> createLuaState(bool openLibs)
{
    StateOptions options;
    options.openLibs = openLibs;
    return createLuaState(options);
}

std::shared_ptr<lua_State> createLuaState(const StateOptions& options)
{
    const LuaLibrary& library = LuaLibrary::instance();
    if (!library.available())
        throw LuaException(library.failure());
    auto control = std::make_unique<detail::StateControl>();
    control->mutex = options.mutex ? options.mutex : std::make_shared<StateMutex>();
    control->pool = options.pool;
    lua_State* L = lua_newstate(detail::controlAlloc, control.get());
    if (!L)
        throw LuaException("not enough memory for a Lua state");
    registerMutex(L, control->mutex);
    control.release();  // closeState deletes it after lua_close
    lua_atpanic(L, panic);
    detail::controlOf(L)->running.store(L, std::memory_order_relaxed);
    std::shared_ptr<lua_State> state(L, closeState);
    if (options.timeBudget)
        TimeBudget::installHook(L);
    if (options.openLibs) {
        auto guard = VARDUN_LOCK_STATE(L);
        luaL_openlibs(L);
        lua_getglobal(L, "os");  // os
        if (lua_type(L, -1) == LUA_TTABLE) {
            lua_pushcfunction(L, refuseExit);  // os refuseExit
            lua_setfield(L, -2, "exit");  // os
        }
        lua_pop(L, 1);  //
        NativeGuard::install(L);
        PatternFunctions::install(L);
        DebugGuard::install(L);
    }
    return state;
}

namespace {

/// Notes where the running thread asked for memory it does not get. Reads the thread's frames
/// only (lua_getinfo "Sl" allocates nothing), into the control's own room.
void noteRefusal(detail::StateControl* control) noexcept
{
    control->refusedAt[0] = '\0';
    lua_State* running = control->running.load(std::memory_order_relaxed);
    lua_Debug frame{};
    if (running && detail::innermostLuaFrame(running, frame))
        std::snprintf(control->refusedAt, sizeof control->refusedAt, "%s:%d", frame.short_src, frame.currentline);
}

}  // namespace

void* detail::controlAlloc(void* ud, void* ptr, std::size_t oldSize, std::size_t newSize) noexcept
{
    auto* control = static_cast<StateControl*>(ud);
    void* block = nullptr;
    if (control->pool) {
        block = StatePool::luaAlloc(control->pool.get(), ptr, oldSize, newSize);
    } else if (newSize == 0) {
        std::free(ptr);
        return nullptr;
    } else {
        block = std::realloc(ptr, newSize);
    }
    if (!block && newSize > 0)
        noteRefusal(control);
    return block;
}

const char* refusedAllocationPlace(lua_State* L) noexcept
{
    const detail::StateControl* control = detail::controlOf(L);
    return control && control->refusedAt[0] ? control->refusedAt : nullptr;
}

detail::StateControl* detail::controlOf(lua_State* L) noexcept
{
    void* ud = nullptr;
    return lua_getallocf(L, &ud) == &controlAlloc ? static_cast<StateControl*>(ud) : nullptr;
}

void registerMutex(lua_State* L)
{
    MutexRegistry& registry = mutexRegistry();
    std::lock_guard lock(registry.guard);
    auto& entry = registry.mutexes[L];
    if (!entry)
        entry = std::make_shared<StateMutex>();
}

StateMutex& getMutex(lua_State* L)
{
    if (const auto mutex = findMutex(L))
        return *mutex;
    throw std::runtime_error("no registered mutex found");
}

std::unique_lock<StateMutex> lockState(lua_State* L, const char* file, int line)
{
    if (detail::StateControl* control = detail::controlOf(L))
        return vardun::com::timedLock(*control->mutex, vardun::com::kLockWaitDefault, file, line);
    std::shared_ptr<StateMutex> mutex = findMutex(L);
    if (!mutex) {
        registerMutex(L);
        mutex = findMutex(L);
    }
    return vardun::com::timedLock(*mutex, vardun::com::kLockWaitDefault, file, line);
}

}  // namespace vardun::lua
