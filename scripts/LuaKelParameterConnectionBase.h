#pragma once
// The binding class of parameter connection proxies: the connection methods and the operator chain.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/LuaKelConnection.h"
#include "vardun/lua/LuaSequence.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelParameterConnectionBase : public LuaKelConnection {
public:
    virtual vardun::lua::LuaSequence<std::string> getOperatorNames(lua_State* L) = 0;
    /// `position` counts from 1.
    virtual void removeOperatorAt(lua_State* L, int position) = 0;
    virtual void addOperator(lua_State* L, const std::string& name) = 0;
    /// Pushes the array of parameter proxies itself.
    virtual Loki::NullType getParameters(lua_State* L) = 0;

    void registerFunctions(lua_State* L, int table) override
    {
        LuaKelConnection::registerFunctions(L, table);
        Methods::registerAll(L, table, *this);
    }
    void unregisterFunctions(lua_State* L) override
    {
        Methods::unregisterAll(uidToUnregister());
        LuaKelConnection::unregisterFunctions(L);
    }

private:
    using Methods = vardun::lua::MethodList<vardun::lua::Method<"getOperatorNames", &LuaKelParameterConnectionBase::getOperatorNames>,
                                            vardun::lua::Method<"removeOperatorAt", &LuaKelParameterConnectionBase::removeOperatorAt>,
                                            vardun::lua::Method<"addOperator", &LuaKelParameterConnectionBase::addOperator>,
                                            vardun::lua::Method<"getParameters", &LuaKelParameterConnectionBase::getParameters>>;
};

}  // namespace kel::scripts
