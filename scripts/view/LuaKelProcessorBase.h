/*
 * Defines what a processor offers to scripts: pure virtual operations, each paired with its Lua
 * name in a list that the binding base turns into methods. A method becomes callable from Lua
 * through its entry in that list, so a new virtual needs one there as well. The entries are
 * pointers to virtual members, and a call through them lands in the override of the concrete
 * proxy.
 */
#pragma once
// The binding class of processor proxies ("lua_processor"): the object methods and thirteen more.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/view/LuaKelObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelProcessorBase : public vardun::lua::Binding<LuaKelObject, LuaKelProcessorBase> {
public:
    // The operations returning Loki::NullType push their one result themselves.
    virtual Loki::NullType getInputs(lua_State* L) = 0;
    virtual Loki::NullType getOutputs(lua_State* L) = 0;
    virtual Loki::NullType getParameters(lua_State* L) = 0;
    // Counts parameters without building the proxies that getParameters creates.
    virtual int getNumParameters(lua_State* L) = 0;
    virtual Loki::NullType addInput(lua_State* L, bool mark) = 0;
    virtual Loki::NullType addOutput(lua_State* L, bool mark) = 0;
    virtual void openCloseEditor(lua_State* L) = 0;
    virtual int getNumInputs(lua_State* L) = 0;
    virtual int getNumOutputs(lua_State* L) = 0;
    virtual std::string getPluginLocation(lua_State* L) = 0;
    virtual std::string sendMessage(lua_State* L, const std::string& message) = 0;
    // Pushes the state as a string, or nil when the processor is no plug-in.
    virtual Loki::NullType serialize(lua_State* L) = 0;
    /// Reads the state text from the top of the stack itself.
    virtual void deserialize(lua_State* L) = 0;

private:
    // The method list below is private, and the base needs access to it.
    friend class vardun::lua::Binding<LuaKelObject, LuaKelProcessorBase>;
    using B = LuaKelProcessorBase;
    template <vardun::lua::LuaName Name, auto Operation>
    using M = vardun::lua::Method<Name, Operation>;
    using Methods = vardun::lua::MethodList<
        M<"getInputs", &B::getInputs>, M<"getOutputs", &B::getOutputs>,
        M<"getParameters", &B::getParameters>, M<"getNumParameters", &B::getNumParameters>,
        M<"addInput", &B::addInput>, M<"addOutput", &B::addOutput>,
        M<"openCloseEditor", &B::openCloseEditor>, M<"getNumInputs", &B::getNumInputs>,
        M<"getNumOutputs", &B::getNumOutputs>, M<"getPluginLocation", &B::getPluginLocation>,
        M<"sendMessage", &B::sendMessage>, M<"serialize", &B::serialize>, M<"deserialize", &B::deserialize>>;
};

}  // namespace kel::scripts
