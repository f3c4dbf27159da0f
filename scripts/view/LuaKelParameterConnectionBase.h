#pragma once
// The binding class of parameter connection proxies: the connection methods and the operator chain.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/view/LuaKelConnection.h"
#include "vardun/lua/LuaRegisterFunction.h"
#include "vardun/lua/LuaSequence.h"

namespace kel::scripts {

class LuaKelParameterConnectionBase : public vardun::lua::Binding<LuaKelConnection, LuaKelParameterConnectionBase> {
public:
    virtual vardun::lua::LuaSequence<std::string> getOperatorNames(lua_State* L) = 0;
    /// `position` counts from 1.
    virtual void removeOperatorAt(lua_State* L, int position) = 0;
    virtual void addOperator(lua_State* L, const std::string& name) = 0;
    /// Pushes the array of parameter proxies itself.
    virtual Loki::NullType getParameters(lua_State* L) = 0;

private:
    friend class vardun::lua::Binding<LuaKelConnection, LuaKelParameterConnectionBase>;
    using B = LuaKelParameterConnectionBase;
    template <vardun::lua::LuaName Name, auto Operation>
    using M = vardun::lua::Method<Name, Operation>;
    using Methods = vardun::lua::MethodList<
        M<"getOperatorNames", &B::getOperatorNames>, M<"removeOperatorAt", &B::removeOperatorAt>,
        M<"addOperator", &B::addOperator>, M<"getParameters", &B::getParameters>>;
};

}  // namespace kel::scripts
