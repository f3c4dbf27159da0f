#pragma once
// The binding class of connection proxies: the object methods and "getObjects".

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/view/LuaKelObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelConnectionBase : public vardun::lua::Binding<LuaKelObject, LuaKelConnectionBase> {
public:
    /// Pushes the proxies of both ends itself, source first.
    virtual boost::tuples::tuple<Loki::NullType, Loki::NullType> getObjects(lua_State* L) = 0;

private:
    friend class vardun::lua::Binding<LuaKelObject, LuaKelConnectionBase>;
    using B = LuaKelConnectionBase;
    template <vardun::lua::LuaName Name, auto Operation>
    using M = vardun::lua::Method<Name, Operation>;
    using Methods = vardun::lua::MethodList<
        M<"getObjects", &B::getObjects>>;
};

}  // namespace kel::scripts
