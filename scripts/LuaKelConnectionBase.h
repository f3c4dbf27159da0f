#pragma once
// The binding class of connection proxies: the object methods and "getObjects".

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/LuaKelObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelConnectionBase : public LuaKelObject {
public:
    /// Pushes the proxies of both ends itself, source first.
    virtual boost::tuples::tuple<Loki::NullType, Loki::NullType> getObjects(lua_State* L) = 0;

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
    using Methods = vardun::lua::MethodList<vardun::lua::Method<"getObjects", &LuaKelConnectionBase::getObjects>>;
};

}  // namespace kel::scripts
