#include "vardun/lua/DebugGuard.h"

#include "vardun/lua/Lua.h"
#include "vardun/lua/NativeGuard.h"
#include "vardun/lua/detail/Replacement.h"

namespace vardun::lua {

namespace {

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
    return detail::replacedFunction(L)(L);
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
    return detail::replacedFunction(L)(L);
}

/// getinfo: the function running at a level is left out when it is native.
int guardedGetinfo(lua_State* L)
{
    lua_State* thread = nullptr;
    const bool native = isNativeLevel(L, thread, levelArgument(L, &thread));
    const int results = detail::replacedFunction(L)(L);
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
    return detail::replacedFunction(L)(L);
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
        detail::replaceNative(L, debug, "sethook", refuseSethook);
        detail::replaceNative(L, debug, "getregistry", refuseGetregistry);
        detail::replaceNative(L, debug, "getupvalue", luaUpvaluesOnly);
        detail::replaceNative(L, debug, "setupvalue", luaUpvaluesOnly);
        detail::replaceNative(L, debug, "getlocal", luaLocalsOnly);
        detail::replaceNative(L, debug, "setlocal", luaLocalsOnly);
        detail::replaceNative(L, debug, "getinfo", guardedGetinfo);
        detail::replaceNative(L, debug, "setmetatable", guardedSetmetatable);
    }
    lua_settop(L, top);  //
}

}  // namespace vardun::lua
