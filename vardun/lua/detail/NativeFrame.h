#pragma once
// The opening shared by every native function of a bound object (its metamethods and its methods):
// find the object through the uid in argument 1 and copy its registry entry.

#include <cstddef>
#include <string_view>

#include "vardun/lua/ALuaObject.h"
#include "vardun/lua/CallbackRegistry.h"
#include "vardun/lua/Lua.h"
#include "vardun/lua/LuaCall.h"

namespace vardun::lua {

namespace detail {

inline constexpr const char* kInvalidTable = "callback failed, invalid table.";
inline constexpr const char* kUidNotFound = "callback failed. UUID not found";

/// Reads field kUidKey of argument 1 and copies its entry of `registry` into `out`. Raises Lua's own
/// indexing error when argument 1 cannot be indexed, kInvalidTable when the field is no text, and,
/// when the uid has no entry, kUidNotFound, or returns false when `quietWhenMissing`. The stack holds
/// the call's arguments again afterwards.
template <class Entry>
bool findEntry(lua_State* L, const CallbackRegistry<Entry>& registry, Entry& out, bool quietWhenMissing = false)
{
    lua_getfield(L, 1, kUidKey);  // args... uid
    if (!lua_isstring(L, -1))
        raiseError(L, kInvalidTable);
    std::size_t length = 0;
    const char* uid = lua_tolstring(L, -1, &length);
    // Only the registry is consulted before Lua runs again, so the popped text cannot be collected
    // while it is read.
    lua_settop(L, -2);  // args...
    if (registry.find(std::string_view(uid, length), out))
        return true;
    if (quietWhenMissing)
        return false;
    raiseError(L, kUidNotFound);
}

}  // namespace detail
}  // namespace vardun::lua
