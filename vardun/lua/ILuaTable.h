#pragma once
// A list or map that crosses between the program and Lua as a Lua table (1-based on the Lua side).
// Bound methods take and return these: as an argument a table is accepted when fromLua succeeds, as
// a result toLua pushes one new table.

#include <string>

#include "vardun/lua/Lua.h"

namespace vardun::lua {

class ILuaTable {
public:
    /// Fills the container from the table at `index` (any valid index; callers test for a table
    /// first). False when an entry of the wrong kind is met; the stack is then as before the call.
    virtual bool fromLua(lua_State* L, int index) = 0;
    /// Pushes one new table with the container's content.
    virtual void toLua(lua_State* L) const = 0;
    virtual ~ILuaTable() = default;
};

namespace detail {

/// The length operator of the table at `index`, with a script's "__len" run in protected mode so
/// that it cannot abort the process. Throws ExecutionFailed with Lua's message when "__len" raises
/// an error, and returns false when it gives no number.
bool tableLength(lua_State* L, int index, int& length);

/// The value at `index` as text, for a value lua_isstring accepts (numbers in Lua's own text form),
/// without changing the value on the stack (a key under lua_next stays a number).
std::string elementText(lua_State* L, int index);

/// Leaves a lua_next traversal early: pops its key and value and returns `result`.
inline bool abandonTraversal(lua_State* L, bool result)
{
    lua_pop(L, 2);  // ...
    return result;
}

}  // namespace detail
}  // namespace vardun::lua
