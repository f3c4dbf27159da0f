#pragma once
// The binding class of input, output, entry and exit proxies ("lua_io"): the object methods alone.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/LuaKelObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelIOBase : public LuaKelObject {
public:

    void registerFunctions(lua_State* L, int table) override
    {
        LuaKelObject::registerFunctions(L, table);
        Methods::registerAll(L, table, *this);
    }
    void unregisterFunctions(lua_State* L) override
    {
        Methods::unregisterAll(uidToUnregister());
        LuaKelObject::unregisterFunctions(L);
    }

private:
    using Methods = vardun::lua::MethodList<>;
};

}  // namespace kel::scripts
