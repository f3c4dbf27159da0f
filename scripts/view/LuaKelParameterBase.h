/*
 * Exposes the value operations of a parameter to Lua: pure virtuals are paired with their script
 * names in one list that the binding base reads. The listed member pointers dispatch virtually, so
 * a script call reaches the override in the concrete proxy.
 */
#pragma once
// The binding class of parameter proxies ("lua_kelparameter"): the object methods and the value.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/view/LuaKelObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelParameterBase : public vardun::lua::Binding<LuaKelObject, LuaKelParameterBase> {
public:
    virtual void setValue(lua_State* L, float value) = 0;
    virtual float getValue(lua_State* L) = 0;
    virtual void addListener(lua_State* L, const std::string& code) = 0;

private:
    // Methods is private, and this friendship lets the base read it.
    friend class vardun::lua::Binding<LuaKelObject, LuaKelParameterBase>;
    using B = LuaKelParameterBase;
    template <vardun::lua::LuaName Name, auto Operation>
    using M = vardun::lua::Method<Name, Operation>;
    using Methods = vardun::lua::MethodList<
        M<"setValue", &B::setValue>, M<"getValue", &B::getValue>, M<"addListener", &B::addListener>>;
};

}  // namespace kel::scripts
