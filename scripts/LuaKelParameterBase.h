#pragma once
// The binding class of parameter proxies ("lua_kelparameter"): the object methods and the value.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/LuaKelObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelParameterBase : public LuaKelObject {
public:
    virtual void setValue(lua_State* L, float value) = 0;
    virtual float getValue(lua_State* L) = 0;
    virtual void addListener(lua_State* L, const std::string& code) = 0;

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
    using Methods = vardun::lua::MethodList<vardun::lua::Method<"setValue", &LuaKelParameterBase::setValue>, vardun::lua::Method<"getValue", &LuaKelParameterBase::getValue>,
                                            vardun::lua::Method<"addListener", &LuaKelParameterBase::addListener>>;
};

}  // namespace kel::scripts
