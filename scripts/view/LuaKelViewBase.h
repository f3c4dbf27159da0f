/*
 * Declares the script-facing side of the circuit view as pure virtual operations plus a
 * compile-time table that pairs each with its Lua name. The binding template reads that table and
 * calls through the member pointers, so a script call ends in the derived class's override. Every
 * operation receives the Lua state first; further C++ parameters are plain numbers or strings,
 * while objects and tables stay on the Lua stack for the override to read.
 */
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

// Passing the class itself as a template argument lets the binding find this class's own method
// table without a virtual call. The class stays abstract, so a concrete view has to override every
// operation before it can be created.
class LuaKelViewBase : public vardun::lua::Binding<vardun::lua::ALuaObject, LuaKelViewBase> {
public:
    using Pair = boost::tuples::tuple<float, float>;

    virtual Loki::NullType add(lua_State* L) = 0;
    virtual void remove(lua_State* L) = 0;
    virtual Loki::NullType getObjects(lua_State* L) = 0;
    virtual Loki::NullType connect(lua_State* L) = 0;
    virtual Loki::NullType addKnob(lua_State* L) = 0;
    virtual Loki::NullType addHostKnob(lua_State* L, int index) = 0;
    // The two floats come back as a C++ value, so the override must not push them itself, unlike
    // the operations that return Loki::NullType.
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

private:
    // Methods is private, so the binding can read it only through this friendship.
    friend class vardun::lua::Binding<vardun::lua::ALuaObject, LuaKelViewBase>;
    // Registered in groups of ten: "add" to "setSize", "getEntry" to "createListWindow", the rest.
    using B = LuaKelViewBase;
    // Operation is deduced from a member pointer, so each name needs exactly one signature: a
    // second overload of add would make &B::add ambiguous. Pointers to virtual members still
    // dispatch to the override. A new script method needs both its virtual declaration and an
    // entry here.
    template <vardun::lua::LuaName Name, auto Operation>
    using M = vardun::lua::Method<Name, Operation>;
    using Methods = vardun::lua::MethodList<
        M<"add", &B::add>, M<"remove", &B::remove>, M<"getObjects", &B::getObjects>,
        M<"connect", &B::connect>, M<"addKnob", &B::addKnob>, M<"addHostKnob", &B::addHostKnob>,
        M<"getLocation", &B::getLocation>, M<"setLocation", &B::setLocation>, M<"getSize", &B::getSize>,
        M<"setSize", &B::setSize>, M<"getEntry", &B::getEntry>, M<"getExit", &B::getExit>,
        M<"getByName", &B::getByName>, M<"getByType", &B::getByType>,
        M<"getSelectedObjects", &B::getSelectedObjects>, M<"addViewListener", &B::addViewListener>,
        M<"removeViewListener", &B::removeViewListener>, M<"setMenu", &B::setMenu>,
        M<"getContextObject", &B::getContextObject>, M<"createListWindow", &B::createListWindow>,
        M<"addToSelection", &B::addToSelection>, M<"clearSelection", &B::clearSelection>,
        M<"packSelection", &B::packSelection>, M<"showMenu", &B::showMenu>, M<"closeMenu", &B::closeMenu>>;
};

}  // namespace kel::scripts
