#pragma once
// How the guards replace a library function by one of their own that still calls it: the old
// native function goes into a userdata as upvalue 1 of the replacement, where no script reaches it
// (debug.getupvalue shows no upvalues of native functions, vardun/lua/DebugGuard.h).

#include "vardun/lua/Lua.h"

namespace vardun::lua::detail {

/// Inside a replacement: the library's function it replaced.
inline lua_CFunction replacedFunction(lua_State* L)
{
    return *static_cast<lua_CFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
}

/// Sets field `key` of the table at `table` (an absolute index) to `replacement`, which reaches the
/// field's old function through replacedFunction(); nothing when the field holds no native function.
inline void replaceNative(lua_State* L, int table, const char* key, lua_CFunction replacement)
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

}  // namespace vardun::lua::detail
