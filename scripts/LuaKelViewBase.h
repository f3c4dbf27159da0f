#pragma once
// The binding class of the script view of the circuit ("kelView"): 25 methods. The operations
// returning Loki::NullType leave their one result on the stack themselves; those that take an
// object, a table or an optional value read it from the stack themselves.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "vardun/lua/ALuaObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelViewBase : public vardun::lua::ALuaObject {
public:
    using Pair = boost::tuples::tuple<float, float>;

    virtual Loki::NullType add(lua_State* L) = 0;
    virtual void remove(lua_State* L) = 0;
    virtual Loki::NullType getObjects(lua_State* L) = 0;
    virtual Loki::NullType connect(lua_State* L) = 0;
    virtual Loki::NullType addKnob(lua_State* L) = 0;
    virtual Loki::NullType addHostKnob(lua_State* L, int index) = 0;
    virtual Pair getLocation(lua_State* L) = 0;
    virtual void setLocation(lua_State* L, float x, float y) = 0;
    virtual Pair getSize(lua_State* L) = 0;
    virtual void setSize(lua_State* L, float width, float height) = 0;
    virtual Loki::NullType getEntry(lua_State* L) = 0;
    virtual Loki::NullType getExit(lua_State* L) = 0;
    virtual Loki::NullType getByName(lua_State* L, const std::string& name) = 0;
    virtual Loki::NullType getByType(lua_State* L, const std::string& pattern) = 0;
    virtual Loki::NullType getSelectedObjects(lua_State* L) = 0;
    virtual void addViewListener(lua_State* L, const std::string& name) = 0;
    virtual void removeViewListener(lua_State* L, const std::string& name) = 0;
    virtual void setMenu(lua_State* L) = 0;
    virtual Loki::NullType getContextObject(lua_State* L) = 0;
    virtual Loki::NullType createListWindow(lua_State* L) = 0;
    virtual void addToSelection(lua_State* L) = 0;
    virtual void clearSelection(lua_State* L) = 0;
    virtual void packSelection(lua_State* L, const std::string& name) = 0;
    virtual void showMenu(lua_State* L) = 0;
    virtual void closeMenu(lua_State* L) = 0;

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
    // Registered in groups of ten: "add" to "setSize", "getEntry" to "createListWindow", the rest.
    using Methods = vardun::lua::MethodList<
        vardun::lua::Method<"add", &LuaKelViewBase::add>, vardun::lua::Method<"remove", &LuaKelViewBase::remove>, vardun::lua::Method<"getObjects", &LuaKelViewBase::getObjects>,
        vardun::lua::Method<"connect", &LuaKelViewBase::connect>, vardun::lua::Method<"addKnob", &LuaKelViewBase::addKnob>, vardun::lua::Method<"addHostKnob", &LuaKelViewBase::addHostKnob>,
        vardun::lua::Method<"getLocation", &LuaKelViewBase::getLocation>, vardun::lua::Method<"setLocation", &LuaKelViewBase::setLocation>, vardun::lua::Method<"getSize", &LuaKelViewBase::getSize>,
        vardun::lua::Method<"setSize", &LuaKelViewBase::setSize>, vardun::lua::Method<"getEntry", &LuaKelViewBase::getEntry>, vardun::lua::Method<"getExit", &LuaKelViewBase::getExit>,
        vardun::lua::Method<"getByName", &LuaKelViewBase::getByName>, vardun::lua::Method<"getByType", &LuaKelViewBase::getByType>,
        vardun::lua::Method<"getSelectedObjects", &LuaKelViewBase::getSelectedObjects>, vardun::lua::Method<"addViewListener", &LuaKelViewBase::addViewListener>,
        vardun::lua::Method<"removeViewListener", &LuaKelViewBase::removeViewListener>, vardun::lua::Method<"setMenu", &LuaKelViewBase::setMenu>,
        vardun::lua::Method<"getContextObject", &LuaKelViewBase::getContextObject>, vardun::lua::Method<"createListWindow", &LuaKelViewBase::createListWindow>,
        vardun::lua::Method<"addToSelection", &LuaKelViewBase::addToSelection>, vardun::lua::Method<"clearSelection", &LuaKelViewBase::clearSelection>,
        vardun::lua::Method<"packSelection", &LuaKelViewBase::packSelection>, vardun::lua::Method<"showMenu", &LuaKelViewBase::showMenu>, vardun::lua::Method<"closeMenu", &LuaKelViewBase::closeMenu>>;
};

}  // namespace kel::scripts
