#pragma once
// A view of a buffer that the caller owns, exchanged with Lua as a table: LuaSequenceEx<float> for a
// channel's samples, LuaSequenceEx<unsigned char> for the bytes of a MIDI event. toLua reads the
// buffer directly and fromLua writes into it in place, so the audio path copies nothing into owned
// lists. A view never frees its buffer and must not outlive it; copying a view copies the pointer.

#include <cmath>

#include "vardun/lua/ILuaTable.h"
#include "vardun/lua/LuaException.h"
#include "vardun/lua/detail/TableElement.h"

namespace vardun::lua {

template <class T>
class LuaSequenceEx : public ILuaTable {
public:
    LuaSequenceEx(T* data, unsigned count) : m_count(count), m_data(data) {}

    /// Writes the table's values into the buffer at their keys (key k into element k - 1); elements
    /// whose keys the table lacks keep their content. Throws OutOfBoundsEx, before writing anything,
    /// when the table is longer than the buffer, and for a key that is no number or lies outside
    /// 1 .. count. Returns false at a value that is no number; what was written stays written.
    bool fromLua(lua_State* L, int index) override
    {
        using Element = detail::TableElement<T>;
        index = lua_absindex(L, index);
        int length = 0;
        if (!detail::tableLength(L, index, length))
            return false;
        if (length > 0 && static_cast<unsigned>(length) > m_count)
            throw OutOfBoundsEx{};
        lua_pushnil(L);  // ... nil
        while (lua_next(L, index)) {  // ... key value
            if (!lua_isnumber(L, -2)) {
                lua_pop(L, 2);  // ...
                throw OutOfBoundsEx{};
            }
            const double key = lua_tonumberx(L, -2, nullptr);
            if (!(key >= 1.0 && key < static_cast<double>(m_count) + 1.0)) {  // NaN falls out as well
                lua_pop(L, 2);  // ...
                throw OutOfBoundsEx{};
            }
            if (!Element::accepts(L, -1))
                return detail::abandonTraversal(L, false);  // ...
            m_data[static_cast<unsigned>(key) - 1] = Element::read(L, -1);
            lua_pop(L, 1);  // ... key
        }
        return true;  // ...
    }

    void toLua(lua_State* L) const override
    {
        lua_createtable(L, 0, 0);  // ... table
        for (unsigned i = 0; i < m_count; ++i) {
            detail::TableElement<T>::push(L, m_data[i]);  // ... table value
            lua_rawseti(L, -2, static_cast<int>(i + 1));  // ... table
        }
    }

    unsigned size() const { return m_count; }
    T* data() const { return m_data; }

private:
    unsigned m_count;
    T* m_data;
};

}  // namespace vardun::lua
