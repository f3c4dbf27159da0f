#include "vardun/lua/DebugGuard.h"

#include "vardun/lua/Lua.h"
#include "vardun/lua/NativeGuard.h"

namespace vardun::lua {

namespace {

/// Upvalue 1 of every replacement: a userdata holding the library's own function, which runs in
/// the replacement's call (so that stack levels count as they would for it).
lua_CFunction original(lua_State* L)
{
    return *static_cast<lua_CFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int refuseSethook(lua_State* L)
{
    lua_pushstring(L, "debug.sethook is not available");  // args... message
    return lua_error(L);
}

int refuseGetregistry(lua_State* L)
{
    lua_pushstring(L, "debug.getregistry is not available");  // args... message
    return lua_error(L);
}

/// getupvalue, setupvalue: a native function in argument 1 shows no upvalues.
int luaUpvaluesOnly(lua_State* L)
{
    if (lua_iscfunction(L, 1))
        return 0;
    return original(L)(L);
}

/// The index of the level argument of getinfo, getlocal and setlocal (after an optional thread),
/// and the thread it counts in.
int levelArgument(lua_State* L, lua_State** thread)
{
    *thread = lua_type(L, 1) == LUA_TTHREAD ? lua_tothread(L, 1) : L;
    return *thread == L ? 1 : 2;
}

/// Whether argument `index` is a level whose function is native.
bool isNativeLevel(lua_State* L, lua_State* thread, int index)
{
    if (lua_type(L, index) != LUA_TNUMBER)
        return false;
    lua_Debug frame{};
    if (!lua_getstack(thread, static_cast<int>(lua_tointegerx(L, index, nullptr)), &frame))
        return false;
    return lua_getinfo(thread, "S", &frame) && frame.what && frame.what[0] == 'C';
}

/// getlocal, setlocal: a native function's frame (the program's own calls among them) shows no
/// locals; Lua frames as before.
int luaLocalsOnly(lua_State* L)
{
    lua_State* thread = nullptr;
    const int level = levelArgument(L, &thread);
    if (isNativeLevel(L, thread, level)) {
        lua_pushnil(L);  // args... nil
        return 1;
    }
    return original(L)(L);
}

/// getinfo: the function running at a level is left out when it is native.
int guardedGetinfo(lua_State* L)
{
    lua_State* thread = nullptr;
    const bool native = isNativeLevel(L, thread, levelArgument(L, &thread));
    const int results = original(L)(L);
    if (native && results == 1 && lua_type(L, -1) == LUA_TTABLE) {
        lua_pushstring(L, "func");  // ... info "func"
        lua_pushnil(L);  // ... info "func" nil
        lua_rawset(L, -3);  // ... info
    }
    return results;
}

/// Whether the metatable of argument 1 is one the program keeps for itself.
bool isGuardedObject(lua_State* L)
{
    const int type = lua_type(L, 1);
    if (type == LUA_TUSERDATA)
        return true;
    if (type != LUA_TTABLE || !lua_getmetatable(L, 1))  // args... (meta)
        return false;
    lua_pushstring(L, "__metatable");  // args... meta key
    lua_rawget(L, -2);  // args... meta protected
    const bool guarded = lua_type(L, -1) != LUA_TNIL;
    lua_settop(L, -3);  // args...
    return guarded;
}

int guardedSetmetatable(lua_State* L)
{
    NativeGuard::refuseFinalizer(L, 1, 2);
    if (isGuardedObject(L)) {
        lua_pushstring(L, "debug.setmetatable is not available for this value");  // args... message
        return lua_error(L);
    }
    return original(L)(L);
}

/// Sets field `key` of the table at `table` to `replacement`, which reaches the field's old
/// function through original(); nothing when the field holds no native function.
void replace(lua_State* L, int table, const char* key, lua_CFunction replacement)
{
    lua_pushstring(L, key);  // ... key
    lua_rawget(L, table);  // ... old
    const lua_CFunction old = lua_tocfunction(L, -1);
    lua_settop(L, -2);  // ...
    if (!old)
        return;
    *static_cast<lua_CFunction*>(lua_newuserdata(L, sizeof(lua_CFunction))) = old;  // ... old
    lua_pushcclosure(L, replacement, 1);  // ... replacement
    lua_pushstring(L, key);  // ... replacement key
    lua_insert(L, -2);  // ... key replacement
    lua_rawset(L, table);  // ...
}

}  // namespace

void DebugGuard::install(lua_State* L)
{
    const int top = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);  // G
    lua_pushstring(L, "debug");  // G "debug"
    lua_rawget(L, -2);  // G debug
    if (lua_type(L, -1) == LUA_TTABLE) {
        const int debug = lua_gettop(L);
        replace(L, debug, "sethook", refuseSethook);
        replace(L, debug, "getregistry", refuseGetregistry);
        replace(L, debug, "getupvalue", luaUpvaluesOnly);
        replace(L, debug, "setupvalue", luaUpvaluesOnly);
        replace(L, debug, "getlocal", luaLocalsOnly);
        replace(L, debug, "setlocal", luaLocalsOnly);
        replace(L, debug, "getinfo", guardedGetinfo);
        replace(L, debug, "setmetatable", guardedSetmetatable);
    }
    lua_settop(L, top);  //
}

}  // namespace vardun::lua
