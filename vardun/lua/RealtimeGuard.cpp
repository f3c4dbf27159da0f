#include "vardun/lua/RealtimeGuard.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaState.h"
#include "vardun/lua/StatePool.h"
#include "vardun/lua/detail/StateControl.h"

namespace vardun::lua {

namespace {

/// Upvalue 1: the wrapped function; upvalue 2: its name.
int guarded(lua_State* L)
{
    if (RealtimeGuard::isActive(L))
        RealtimeGuard::raiseUnavailable(L, lua_tostring(L, lua_upvalueindex(2)));
    lua_pushvalue(L, lua_upvalueindex(1));  // args... function
    lua_insert(L, 1);  // function args...
    lua_callk(L, lua_gettop(L) - 1, LUA_MULTRET, 0, nullptr);  // results...
    return lua_gettop(L);
}

/// Replaces the function under `key` of the table at `table` by its guarded form named `name`.
void wrapField(lua_State* L, int table, const char* key, const std::string& name)
{
    lua_getfield(L, table, key);  // ... value
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_pop(L, 1);  // ...
        return;
    }
    lua_pushstring(L, name.c_str());  // ... function name
    lua_pushcclosure(L, guarded, 2);  // ... guarded
    lua_setfield(L, table, key);  // ...
}

/// Wraps every function of the table at `table` but the ones in `keep`, named prefix + key.
void wrapTable(lua_State* L, int table, const std::string& prefix, const char* keep)
{
    table = lua_absindex(L, table);
    std::vector<std::string> keys;
    lua_pushnil(L);  // ... nil
    while (lua_next(L, table)) {  // ... key value
        if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TFUNCTION) {
            const char* key = lua_tostring(L, -2);
            if (!keep || std::strcmp(key, keep) != 0)
                keys.emplace_back(key);
        }
        lua_pop(L, 1);  // ... key
    }
    for (const auto& key : keys)
        wrapField(L, table, key.c_str(), prefix + key);
}

}  // namespace

void RealtimeGuard::install(lua_State* L)
{
    auto guard = VARDUN_LOCK_STATE(L);
    const int top = lua_gettop(L);
    lua_getglobal(L, "_G");  // G
    const int globals = lua_gettop(L);
    for (const char* name : {"print", "dofile", "loadfile", "require"})
        wrapField(L, globals, name, name);
    lua_getglobal(L, "io");  // G io
    if (lua_type(L, -1) == LUA_TTABLE)
        wrapTable(L, -1, "io.", nullptr);
    lua_getglobal(L, "os");  // G io os
    if (lua_type(L, -1) == LUA_TTABLE)
        wrapTable(L, -1, "os.", "clock");
    // Open files (io.stdin, io.open's results) carry their methods in their class's "__index".
    lua_getfield(L, LUA_REGISTRYINDEX, "FILE*");  // G io os meta
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_getfield(L, -1, "__index");  // G io os meta methods
        if (lua_type(L, -1) == LUA_TTABLE)
            wrapTable(L, -1, "file:", nullptr);
    }
    lua_settop(L, top);  //
}

bool RealtimeGuard::isActive(lua_State* L) noexcept
{
    const detail::StateControl* control = detail::controlOf(L);
    return control && control->realtime.load(std::memory_order_relaxed);
}

void RealtimeGuard::raiseUnavailable(lua_State* L, const char* name)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s is not available in the audio callback", name ? name : "?");
    lua_pushstring(L, text);  // ... message
    lua_error(L);
    __builtin_unreachable();
}

RealtimeGuard::Scope::Scope(lua_State* L) noexcept : m_state(L)
{
    detail::StateControl* control = detail::controlOf(L);
    if (!control) {
        m_state = nullptr;
        return;
    }
    m_previous = control->realtime.exchange(true, std::memory_order_relaxed);
    if (control->pool) {
        m_previousGrowth = control->pool->isGrowthAllowed();
        control->pool->setGrowthAllowed(false);
    }
}

RealtimeGuard::Scope::~Scope()
{
    if (!m_state)
        return;
    detail::StateControl* control = detail::controlOf(m_state);
    control->realtime.store(m_previous, std::memory_order_relaxed);
    if (control->pool)
        control->pool->setGrowthAllowed(m_previousGrowth);
}

}  // namespace vardun::lua
