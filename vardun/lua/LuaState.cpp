#include "vardun/lua/LuaState.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "vardun/com/TimedLock.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaException.h"
#include "vardun/lua/LuaLibrary.h"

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

void closeState(lua_State* L) noexcept
{
    try {
        // Held here so the mutex outlives its registry entry until the guard lets it go.
        const std::shared_ptr<StateMutex> mutex = findMutex(L);
        auto guard = VARDUN_LOCK_STATE(L);
        lua_close(L);  // finalises every bound object's table
        // The address may be reused by the next state, which must start with a mutex of its own.
        unregisterMutex(L);
    } catch (const std::exception& e) {
        // Another thread is still inside the state: leaking it is the only safe answer.
        std::fprintf(stderr, "vardun::lua: state %p not closed: %s\n", static_cast<void*>(L), e.what());
    }
}

}  // namespace

std::shared_ptr<lua_State> createLuaState(bool openLibs)
{
    const LuaLibrary& library = LuaLibrary::instance();
    if (!library.available())
        throw LuaException(library.failure());
    lua_State* L = luaL_newstate();
    if (!L)
        throw LuaException("not enough memory for a Lua state");
    lua_atpanic(L, panic);
    registerMutex(L);
    std::shared_ptr<lua_State> state(L, closeState);
    if (openLibs) {
        auto guard = VARDUN_LOCK_STATE(L);
        luaL_openlibs(L);
    }
    return state;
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
    std::shared_ptr<StateMutex> mutex = findMutex(L);
    if (!mutex) {
        registerMutex(L);
        mutex = findMutex(L);
    }
    return vardun::com::timedLock(*mutex, vardun::com::kLockWaitDefault, file, line);
}

}  // namespace vardun::lua
