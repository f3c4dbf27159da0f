#pragma once
// The binding class of processor proxies ("lua_processor"): the object methods and thirteen more.

#include <string>

#include <boost/tuple/tuple.hpp>
#include <loki/NullType.h>

#include "scripts/LuaKelObject.h"
#include "vardun/lua/LuaRegisterFunction.h"

namespace kel::scripts {

class LuaKelProcessorBase : public LuaKelObject {
public:
    // The operations returning Loki::NullType push their one result themselves.
    virtual Loki::NullType getInputs(lua_State* L) = 0;
    virtual Loki::NullType getOutputs(lua_State* L) = 0;
    virtual Loki::NullType getParameters(lua_State* L) = 0;
    virtual int getNumParameters(lua_State* L) = 0;
    virtual Loki::NullType addInput(lua_State* L, bool mark) = 0;
    virtual Loki::NullType addOutput(lua_State* L, bool mark) = 0;
    virtual void openCloseEditor(lua_State* L) = 0;
    virtual int getNumInputs(lua_State* L) = 0;
    virtual int getNumOutputs(lua_State* L) = 0;
    virtual std::string getPluginLocation(lua_State* L) = 0;
    virtual std::string sendMessage(lua_State* L, const std::string& message) = 0;
    virtual Loki::NullType serialize(lua_State* L) = 0;
    /// Reads the state text from the top of the stack itself.
    virtual void deserialize(lua_State* L) = 0;

    void registerFunctions(lua_State* L, int table) override
    {
        LuaKelObject::registerFunctions(L, table);
        Methods::registerAll(L, table, *this);
    }
    void unregisterFunctions(lua_State* L) override
    {
        Methods::unregisterAll(uidToUnregister());
        LuaKelObject::unregisterFunctions(L);
    }

private:
    using Methods = vardun::lua::MethodList<vardun::lua::Method<"getInputs", &LuaKelProcessorBase::getInputs>, vardun::lua::Method<"getOutputs", &LuaKelProcessorBase::getOutputs>,
                                            vardun::lua::Method<"getParameters", &LuaKelProcessorBase::getParameters>,
                                            vardun::lua::Method<"getNumParameters", &LuaKelProcessorBase::getNumParameters>,
                                            vardun::lua::Method<"addInput", &LuaKelProcessorBase::addInput>, vardun::lua::Method<"addOutput", &LuaKelProcessorBase::addOutput>,
                                            vardun::lua::Method<"openCloseEditor", &LuaKelProcessorBase::openCloseEditor>,
                                            vardun::lua::Method<"getNumInputs", &LuaKelProcessorBase::getNumInputs>,
                                            vardun::lua::Method<"getNumOutputs", &LuaKelProcessorBase::getNumOutputs>,
                                            vardun::lua::Method<"getPluginLocation", &LuaKelProcessorBase::getPluginLocation>,
                                            vardun::lua::Method<"sendMessage", &LuaKelProcessorBase::sendMessage>,
                                            vardun::lua::Method<"serialize", &LuaKelProcessorBase::serialize>,
                                            vardun::lua::Method<"deserialize", &LuaKelProcessorBase::deserialize>>;
};

}  // namespace kel::scripts
