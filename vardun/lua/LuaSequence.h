#pragma once
// An owned list exchanged with Lua as a table {[1] = e0, [2] = e1, ...}: LuaSequence<std::string>
// and LuaSequence<float>.

#include <algorithm>
#include <vector>

#include "vardun/lua/ILuaTable.h"
#include "vardun/lua/detail/TableElement.h"

namespace vardun::lua {

template <class T>
class LuaSequence : public ILuaTable, public std::vector<T> {
public:
    LuaSequence() = default;
    LuaSequence(std::initializer_list<T> elements) : std::vector<T>(elements) {}

    /// Appends the table's values in traversal order (for a list, index order). Refuses a key that
    /// is not a number or a value of the wrong kind.
    bool fromLua(lua_State* L, int index) override
    {
        using Element = detail::TableElement<T>;
        index = lua_absindex(L, index);
        int length = 0;
        if (!detail::tableLength(L, index, length))
            return false;
        // A script's "__len" may claim any length: reserve no more than the table holds.
        const auto held = static_cast<long long>(lua_rawlen(L, index));
        this->reserve(this->size() + static_cast<std::size_t>(std::clamp<long long>(length, 0, held)));
        lua_pushnil(L);  // ... nil
        while (lua_next(L, index)) {  // ... key value
            if (!lua_isnumber(L, -2) || !Element::accepts(L, -1))
                return detail::abandonTraversal(L, false);  // ...
            this->push_back(Element::read(L, -1));
            lua_pop(L, 1);  // ... key
        }
        return true;  // ...
    }

    void toLua(lua_State* L) const override
    {
        lua_createtable(L, 0, 0);  // ... table
        for (std::size_t i = 0; i < this->size(); ++i) {
            detail::TableElement<T>::push(L, (*this)[i]);  // ... table value
            lua_rawseti(L, -2, static_cast<int>(i + 1));  // ... table
        }
    }
};

}  // namespace vardun::lua
