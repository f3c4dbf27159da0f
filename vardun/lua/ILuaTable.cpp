#include "vardun/lua/ILuaTable.h"

#include <string>

#include "vardun/lua/LuaException.h"

namespace vardun::lua::detail {

namespace {

int lengthOf(lua_State* L)
{
    lua_len(L, 1);  // table length
    return 1;
}

}  // namespace

bool tableLength(lua_State* L, int index, int& length)
{
    index = lua_absindex(L, index);
    if (!lua_getmetatable(L, index)) {  // ...
        // Without a metatable the length operator is the raw length.
        length = static_cast<int>(lua_rawlen(L, index));
        return true;
    }
    lua_pop(L, 1);  // ...
    lua_pushcfunction(L, lengthOf);  // ... lengthOf
    lua_pushvalue(L, index);  // ... lengthOf table
    if (lua_pcall(L, 1, 1, 0) != LUA_OK) {  // ... error
        const char* text = lua_tostring(L, -1);
        ExecutionFailed failure(text ? text : "error in the length of a table");
        lua_pop(L, 1);  // ...
        throw failure;
    }
    int isNumber = 0;
    const lua_Number value = lua_tonumberx(L, -1, &isNumber);  // ... length
    lua_pop(L, 1);  // ...
    if (!isNumber)
        return false;
    length = static_cast<int>(value);
    return true;
}

std::string elementText(lua_State* L, int index)
{
    // A copy converts, so a number key under lua_next keeps its type.
    lua_pushvalue(L, index);  // ... copy
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string result = text ? std::string(text, length) : std::string();
    lua_pop(L, 1);  // ...
    return result;
}

}  // namespace vardun::lua::detail
