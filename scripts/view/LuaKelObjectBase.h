#pragma once
// The binding class of every circuit object a script sees: the nine object methods of a proxy table.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "vardun/lua/ALuaObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelObjectBase : public vardun::lua::Binding<vardun::lua::ALuaObject, LuaKelObjectBase> {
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

private:
    friend class vardun::lua::Binding<vardun::lua::ALuaObject, LuaKelObjectBase>;
    using B = LuaKelObjectBase;
    template <vardun::lua::LuaName Name, auto Operation>
    using M = vardun::lua::Method<Name, Operation>;
    using Methods = vardun::lua::MethodList<
        M<"getLocation", &B::getLocation>, M<"setLocation", &B::setLocation>, M<"getSize", &B::getSize>,
        M<"setSize", &B::setSize>, M<"setName", &B::setName>, M<"getName", &B::getName>,
        M<"getTypeId", &B::getTypeId>, M<"setMenu", &B::setMenu>, M<"getViewId", &B::getViewId>>;
};

}  // namespace kel::scripts
