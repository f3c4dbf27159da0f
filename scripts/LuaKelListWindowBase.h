#pragma once
// The binding class of script list windows ("list_window"): the window methods, then nine list methods.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/LuaKelWindow.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelListWindowBase : public LuaKelWindow {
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

    void registerFunctions(lua_State* L, int table) override
    {
        LuaKelWindow::registerFunctions(L, table);
        Methods::registerAll(L, table, *this);
    }
    void unregisterFunctions(lua_State* L) override
    {
        Methods::unregisterAll(uidToUnregister());
        LuaKelWindow::unregisterFunctions(L);
    }

private:
    using Methods = vardun::lua::MethodList<vardun::lua::Method<"add", &LuaKelListWindowBase::add>, vardun::lua::Method<"remove", &LuaKelListWindowBase::remove>,
                                            vardun::lua::Method<"getSelection", &LuaKelListWindowBase::getSelection>,
                                            vardun::lua::Method<"getNumElements", &LuaKelListWindowBase::getNumElements>,
                                            vardun::lua::Method<"getElementAt", &LuaKelListWindowBase::getElementAt>,
                                            vardun::lua::Method<"addButton", &LuaKelListWindowBase::addButton>,
                                            vardun::lua::Method<"addSelectionListener", &LuaKelListWindowBase::addSelectionListener>,
                                            vardun::lua::Method<"getSelectedIndex", &LuaKelListWindowBase::getSelectedIndex>,
                                            vardun::lua::Method<"removeElementAt", &LuaKelListWindowBase::removeElementAt>>;
};

}  // namespace kel::scripts
