#pragma once
// The binding class of every circuit object a script sees: the nine object methods of a proxy table.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "vardun/lua/ALuaObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelObjectBase : public vardun::lua::ALuaObject {
public:
    using Pair = boost::tuples::tuple<float, float>;

    virtual Pair getLocation(lua_State* L) = 0;
    virtual void setLocation(lua_State* L, float x, float y) = 0;
    virtual Pair getSize(lua_State* L) = 0;
    virtual void setSize(lua_State* L, float width, float height) = 0;
    virtual void setName(lua_State* L, const std::string& name) = 0;
    virtual std::string getName(lua_State* L) = 0;
    virtual std::string getTypeId(lua_State* L) = 0;
    /// Reads its menu table from the top of the stack itself.
    virtual void setMenu(lua_State* L) = 0;
    virtual std::string getViewId(lua_State* L) = 0;

    void registerFunctions(lua_State* L, int table) override
    {
        vardun::lua::ALuaObject::registerFunctions(L, table);
        Methods::registerAll(L, table, *this);
    }
    void unregisterFunctions(lua_State* L) override
    {
        Methods::unregisterAll(uidToUnregister());
        vardun::lua::ALuaObject::unregisterFunctions(L);
    }

private:
    using Methods = vardun::lua::MethodList<vardun::lua::Method<"getLocation", &LuaKelObjectBase::getLocation>, vardun::lua::Method<"setLocation", &LuaKelObjectBase::setLocation>,
                                            vardun::lua::Method<"getSize", &LuaKelObjectBase::getSize>, vardun::lua::Method<"setSize", &LuaKelObjectBase::setSize>,
                                            vardun::lua::Method<"setName", &LuaKelObjectBase::setName>, vardun::lua::Method<"getName", &LuaKelObjectBase::getName>,
                                            vardun::lua::Method<"getTypeId", &LuaKelObjectBase::getTypeId>, vardun::lua::Method<"setMenu", &LuaKelObjectBase::setMenu>,
                                            vardun::lua::Method<"getViewId", &LuaKelObjectBase::getViewId>>;
};

}  // namespace kel::scripts
