#pragma once
// The binding class of script timers: the Lua methods "start" and "stop" of a "lua_timer" table.

#include "vardun/lua/ALuaObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaTimerBase : public vardun::lua::Binding<vardun::lua::ALuaObject, LuaTimerBase> {
public:
    virtual void start(lua_State* L) = 0;
    virtual void stop(lua_State* L) = 0;

private:
    friend class vardun::lua::Binding<vardun::lua::ALuaObject, LuaTimerBase>;
    using Methods = vardun::lua::MethodList<vardun::lua::Method<"start", &LuaTimerBase::start>,
                                            vardun::lua::Method<"stop", &LuaTimerBase::stop>>;
};

}  // namespace kel::scripts
