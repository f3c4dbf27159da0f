#pragma once
// How a bound method's arguments are read from the Lua stack and its results pushed onto it, per
// declared type. Arguments: float, double, int, bool, text (std::string or InlineText) and the owned
// table containers. Results:
// those, void, Loki::NullType (the method pushed its value itself) and boost tuples of them.

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "vardun/lua/ILuaTable.h"
#include "vardun/lua/InlineText.h"
#include "vardun/lua/Lua.h"

namespace vardun::lua::detail {

inline constexpr const char* kArgumentsMismatch = "function arguments mismatch";

// ---- Arguments: read(L, index, out) -> accepted ----

template <class T, class = void>
struct Argument;

template <class T>
struct Argument<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static bool read(lua_State* L, int index, T& out)
    {
        int isNumber = 0;
        const lua_Number value = lua_tonumberx(L, index, &isNumber);  // numbers and numeric texts
        out = static_cast<T>(value);
        return isNumber != 0;
    }
};

template <>
struct Argument<int> {
    static bool read(lua_State* L, int index, int& out)
    {
        int isNumber = 0;
        const double value = std::trunc(lua_tonumberx(L, index, &isNumber));
        if (!isNumber)
            return false;
        // Beyond int the value saturates; NaN gives 0 (a plain cast would be undefined).
        constexpr double low = std::numeric_limits<int>::min();
        constexpr double high = std::numeric_limits<int>::max();
        out = std::isnan(value) ? 0 : static_cast<int>(value < low ? low : (value > high ? high : value));
        return true;
    }
};

template <>
struct Argument<bool> {
    static bool read(lua_State* L, int index, bool& out)
    {
        if (lua_type(L, index) != LUA_TBOOLEAN)  // nil and numbers are refused
            return false;
        out = lua_toboolean(L, index) != 0;
        return true;
    }
};

template <>
struct Argument<std::string> {
    static bool read(lua_State* L, int index, std::string& out)
    {
        if (!lua_isstring(L, index))  // texts and numbers
            return false;
        out = lua_tolstring(L, index, nullptr);  // up to the first zero byte
        return true;
    }
};

template <>
struct Argument<InlineText> {
    static bool read(lua_State* L, int index, InlineText& out)
    {
        if (!lua_isstring(L, index))  // texts and numbers
            return false;
        const char* text = lua_tolstring(L, index, nullptr);
        return out.assign(std::string_view(text, std::strlen(text)));  // up to the first zero byte
    }
};

template <class T>
struct Argument<T, std::enable_if_t<std::is_base_of_v<ILuaTable, T>>> {
    static bool read(lua_State* L, int index, T& out)
    {
        return lua_type(L, index) == LUA_TTABLE && out.fromLua(L, index);
    }
};

// ---- Results: push(L, value) -> number of results reported ----

template <class T, class = void>
struct Result;

template <class T>
struct Result<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static int push(lua_State* L, T value)
    {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return 1;
    }
};

template <>
struct Result<bool> {
    static int push(lua_State* L, bool value)
    {
        lua_pushboolean(L, value);
        return 1;
    }
};

template <>
struct Result<std::string> {
    static int push(lua_State* L, const std::string& value)
    {
        lua_pushstring(L, value.c_str());
        return 1;
    }
};

/// The method has pushed its one result itself; whatever is on top is reported.
template <>
struct Result<Loki::NullType> {
    static int push(lua_State*, const Loki::NullType&) { return 1; }
};

template <class T>
struct Result<T, std::enable_if_t<std::is_base_of_v<ILuaTable, T>>> {
    static int push(lua_State* L, const T& value)
    {
        value.toLua(L);
        return 1;
    }
};

template <class... Ts>
struct Result<boost::tuples::tuple<Ts...>> {
    using Tuple = boost::tuples::tuple<Ts...>;

    static int push(lua_State* L, const Tuple& value)
    {
        return pushElements(L, value, std::make_index_sequence<boost::tuples::length<Tuple>::value>{});
    }

private:
    template <std::size_t... I>
    static int pushElements(lua_State* L, const Tuple& value, std::index_sequence<I...>)
    {
        int count = 0;
        // A fold over the comma operator keeps the first element first.
        ((count += Result<std::decay_t<decltype(boost::tuples::get<I>(value))>>::push(L, boost::tuples::get<I>(value))), ...);
        return count;
    }
};

}  // namespace vardun::lua::detail
