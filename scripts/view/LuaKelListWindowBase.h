/*
 * Declares the list operations as pure virtuals and pairs each with its Lua name in a compile-time
 * method table. The table points at the members of this class, so a call through it still
 * dispatches virtually to the concrete window's override.
 */
#pragma once
// The binding class of script list windows ("list_window"): the window methods, then nine list methods.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/view/LuaKelWindow.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelListWindowBase : public vardun::lua::Binding<LuaKelWindow, LuaKelListWindowBase> {
public:
    // Positions count from 1.
    virtual void add(lua_State* L, const std::string& text) = 0;
    virtual void remove(lua_State* L, const std::string& text) = 0;
    virtual std::string getSelection(lua_State* L) = 0;
    virtual int getNumElements(lua_State* L) = 0;
    virtual std::string getElementAt(lua_State* L, int position) = 0;
    virtual void addButton(lua_State* L, const std::string& label, const std::string& code) = 0;
    virtual void addSelectionListener(lua_State* L, const std::string& code) = 0;
    virtual int getSelectedIndex(lua_State* L) = 0;
    virtual void removeElementAt(lua_State* L, int position) = 0;

private:
    // The method list is private, so the Binding base can read it only as a friend.
    friend class vardun::lua::Binding<LuaKelWindow, LuaKelListWindowBase>;
    using B = LuaKelListWindowBase;
    // Name is the key a script calls and Operation the member behind it; a new virtual stays out
    // of the list until it gets an entry here.
    template <vardun::lua::LuaName Name, auto Operation>
    using M = vardun::lua::Method<Name, Operation>;
    using Methods = vardun::lua::MethodList<
        M<"add", &B::add>, M<"remove", &B::remove>, M<"getSelection", &B::getSelection>,
        M<"getNumElements", &B::getNumElements>, M<"getElementAt", &B::getElementAt>,
        M<"addButton", &B::addButton>, M<"addSelectionListener", &B::addSelectionListener>,
        M<"getSelectedIndex", &B::getSelectedIndex>, M<"removeElementAt", &B::removeElementAt>>;
};

}  // namespace kel::scripts
