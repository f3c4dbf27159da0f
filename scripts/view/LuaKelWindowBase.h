/*
 * Lists the operations a script can call on a window and pairs each with its Lua name for the
 * binding template, which forwards calls to the derived class's overrides.
 */
#pragma once
// The binding class of script windows: the nine window methods.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "vardun/lua/ALuaObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelWindowBase : public vardun::lua::Binding<vardun::lua::ALuaObject, LuaKelWindowBase> {
public:
    using Pair = boost::tuples::tuple<float, float>;

    virtual void open(lua_State* L) = 0;
    virtual void setSize(lua_State* L, int width, int height) = 0;
    // Sizes and positions go in as whole numbers but come back as float pairs, so an override
    // converts on reading.
    virtual void setLocation(lua_State* L, int x, int y) = 0;
    virtual Pair getSize(lua_State* L) = 0;
    virtual Pair getLocation(lua_State* L) = 0;
    virtual void setTitle(lua_State* L, const std::string& title) = 0;
    virtual std::string getTitle(lua_State* L) = 0;
    virtual void close(lua_State* L) = 0;
    virtual void addCloseListener(lua_State* L, const std::string& code) = 0;

private:
    // The friendship gives the binding access to the private Methods list.
    friend class vardun::lua::Binding<vardun::lua::ALuaObject, LuaKelWindowBase>;
    using B = LuaKelWindowBase;
    // An operation missing from the list below still compiles, but scripts cannot reach it.
    template <vardun::lua::LuaName Name, auto Operation>
    using M = vardun::lua::Method<Name, Operation>;
    using Methods = vardun::lua::MethodList<
        M<"open", &B::open>, M<"setSize", &B::setSize>, M<"setLocation", &B::setLocation>,
        M<"getSize", &B::getSize>, M<"getLocation", &B::getLocation>, M<"setTitle", &B::setTitle>,
        M<"getTitle", &B::getTitle>, M<"close", &B::close>, M<"addCloseListener", &B::addCloseListener>>;
};

}  // namespace kel::scripts
