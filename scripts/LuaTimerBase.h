#pragma once
// The binding class of script timers: the Lua methods "start" and "stop" of a "lua_timer" table.

#include "vardun/lua/ALuaObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaTimerBase : public vardun::lua::ALuaObject {
public:
    virtual void start(lua_State* L) = 0;
    virtual void stop(lua_State* L) = 0;

    void registerFunctions(lua_State* L, int table) override
    {
        ALuaObject::registerFunctions(L, table);
        Methods::registerAll(L, table, *this);
    }
    void unregisterFunctions(lua_State* L) override
    {
        Methods::unregisterAll(uidToUnregister());
        ALuaObject::unregisterFunctions(L);
    }

private:
    using Methods = vardun::lua::MethodList<vardun::lua::Method<"start", &LuaTimerBase::start>,
                                            vardun::lua::Method<"stop", &LuaTimerBase::stop>>;
};

}  // namespace kel::scripts
