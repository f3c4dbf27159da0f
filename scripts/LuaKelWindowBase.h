#pragma once
// The binding class of script windows: the nine window methods.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "vardun/lua/ALuaObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelWindowBase : public vardun::lua::ALuaObject {
public:
    using Pair = boost::tuples::tuple<float, float>;

    virtual void open(lua_State* L) = 0;
    virtual void setSize(lua_State* L, int width, int height) = 0;
    virtual void setLocation(lua_State* L, int x, int y) = 0;
    virtual Pair getSize(lua_State* L) = 0;
    virtual Pair getLocation(lua_State* L) = 0;
    virtual void setTitle(lua_State* L, const std::string& title) = 0;
    virtual std::string getTitle(lua_State* L) = 0;
    virtual void close(lua_State* L) = 0;
    virtual void addCloseListener(lua_State* L, const std::string& code) = 0;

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
    using Methods = vardun::lua::MethodList<vardun::lua::Method<"open", &LuaKelWindowBase::open>, vardun::lua::Method<"setSize", &LuaKelWindowBase::setSize>,
                                            vardun::lua::Method<"setLocation", &LuaKelWindowBase::setLocation>, vardun::lua::Method<"getSize", &LuaKelWindowBase::getSize>,
                                            vardun::lua::Method<"getLocation", &LuaKelWindowBase::getLocation>, vardun::lua::Method<"setTitle", &LuaKelWindowBase::setTitle>,
                                            vardun::lua::Method<"getTitle", &LuaKelWindowBase::getTitle>, vardun::lua::Method<"close", &LuaKelWindowBase::close>,
                                            vardun::lua::Method<"addCloseListener", &LuaKelWindowBase::addCloseListener>>;
};

}  // namespace kel::scripts
