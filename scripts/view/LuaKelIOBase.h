#pragma once
// The binding class of input, output, entry and exit proxies ("lua_io"): the object methods alone.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/view/LuaKelObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelIOBase : public vardun::lua::Binding<LuaKelObject, LuaKelIOBase> {
private:
    friend class vardun::lua::Binding<LuaKelObject, LuaKelIOBase>;
    using Methods = vardun::lua::MethodList<>;
};

}  // namespace kel::scripts
