#pragma once
// An owned map from text to text or number, exchanged with Lua as a table {key = value, ...}:
// LuaMap<std::string,std::string> and LuaMap<std::string,float>.

#include <map>
#include <string>

#include "vardun/lua/ILuaTable.h"
#include "vardun/lua/detail/TableElement.h"

namespace vardun::lua {

template <class K, class V>
class LuaMap : public ILuaTable, public std::map<K, V> {
    static_assert(std::is_same_v<K, std::string>, "map keys are texts");

public:
    LuaMap() = default;

    /// Adds the table's pairs (number keys in their text form), overwriting keys already held.
    /// Refuses a key that is neither text nor number, or a value of the wrong kind.
    bool fromLua(lua_State* L, int index) override
    {
        using Value = detail::TableElement<V>;
        index = lua_absindex(L, index);
        lua_pushnil(L);  // ... nil
        while (lua_next(L, index)) {  // ... key value
            if (!lua_isstring(L, -2) || !Value::accepts(L, -1))
                return detail::abandonTraversal(L, false);  // ...
            (*this)[detail::elementText(L, -2)] = Value::read(L, -1);
            lua_pop(L, 1);  // ... key
        }
        return true;  // ...
    }

    void toLua(lua_State* L) const override
    {
        lua_createtable(L, 0, 0);  // ... table
        for (const auto& [key, value] : *this) {
            lua_pushlstring(L, key.data(), key.size());  // ... table key
            detail::TableElement<V>::push(L, value);  // ... table key value
            lua_rawset(L, -3);  // ... table
        }
    }
};

}  // namespace vardun::lua
