#pragma once
// How one element of a table container is checked, read and pushed, per element type.

#include <cmath>
#include <string>
#include <type_traits>

#include "vardun/lua/ILuaTable.h"

namespace vardun::lua::detail {

template <class T>
struct TableElement {
    static_assert(std::is_arithmetic_v<T>, "table elements are texts or numbers");
    static bool accepts(lua_State* L, int index) { return lua_isnumber(L, index) != 0; }
    static T read(lua_State* L, int index) { return static_cast<T>(lua_tonumberx(L, index, nullptr)); }
    static void push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
};

template <>
struct TableElement<std::string> {
    static bool accepts(lua_State* L, int index) { return lua_isstring(L, index) != 0; }
    static std::string read(lua_State* L, int index) { return elementText(L, index); }
    static void push(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }
};

/// A byte of a byte view: the number truncated toward zero, its low 8 bits.
template <>
struct TableElement<unsigned char> {
    static bool accepts(lua_State* L, int index) { return lua_isnumber(L, index) != 0; }
    static unsigned char read(lua_State* L, int index)
    {
        const double whole = std::trunc(lua_tonumberx(L, index, nullptr));
        if (!std::isfinite(whole) || std::fabs(whole) > 9.0e15)
            return 0;  // no integer to take the low bits of
        return static_cast<unsigned char>(static_cast<long long>(whole) & 0xff);
    }
    static void push(lua_State* L, unsigned char value) { lua_pushnumber(L, value); }
};

}  // namespace vardun::lua::detail
