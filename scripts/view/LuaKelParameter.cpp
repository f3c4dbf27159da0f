/*
 * Gives scripts a parameter's value, name and listeners, and builds the table of parameter proxies
 * for an owner. Value access casts the model to IParameter: a model of another type reads as 0 and
 * ignores writes and listeners, while a vanished model raises an error.
 */
#include "scripts/view/LuaKelParameter.h"

#include <sstream>

#include "processing/model/IParameter.h"
#include "processing/model/ParameterAdapter.h"
#include "scripts/ParameterScriptListener.h"
#include "vardun/lua/Lua.h"

namespace kel::scripts {

std::shared_ptr<LuaKelObject> LuaKelParameter::create(lua_State* L, const ModelPtr& model, const MapPtr& map,
                                                      const std::string& typeId)
{
    return bind<LuaKelParameter>(L, model, map, typeId, "lua_kelparameter");
}

LuaKelParameter::~LuaKelParameter() = default;

std::string LuaKelParameter::getClassName(lua_State* L)
{
    std::ostringstream text;
    // Name, space, value: a component named "Gain" at 0.5 gives "Gain 0.5".
    text << LuaKelObject::getClassName(L) << ' ' << currentValue();
    return text.str();
}

std::string LuaKelParameter::getName(lua_State* L)
{
    ComponentPtr component;
    // Only the lookup is guarded, so a missing component leads to the model's name, while a
    // refusal for the wrong thread still comes out of the base call below.
    try {
        component = getViewObject();
    } catch (...) {
        return getModelObject()->getName();
    }
    return LuaKelObject::getName(L);
}

void LuaKelParameter::setValue(lua_State*, float value)
{
    if (auto parameter = std::dynamic_pointer_cast<processing::IParameter>(getModelObject()))
        parameter->setValue(value);
}

float LuaKelParameter::getValue(lua_State*)
{
    return currentValue();
}

float LuaKelParameter::currentValue()
{
    const auto parameter = std::dynamic_pointer_cast<processing::IParameter>(getModelObject());
    return parameter ? parameter->getValue() : 0.0f;
}

void LuaKelParameter::addListener(lua_State* L, const std::string& code)
{
    const auto parameter = std::dynamic_pointer_cast<processing::IParameter>(getModelObject());
    if (!parameter)
        return;
    auto listener = ParameterScriptListener::create(
        L, code, std::static_pointer_cast<LuaKelObject>(shared_from_this()), *parameter);
    if (!listener)
        return;
    // The listener is created before the lock is taken, so the guard covers just the insertion.
    std::lock_guard lock(m_listenersGuard);
    m_listeners.push_back(std::move(listener));
}

void LuaKelParameter::pushParameters(lua_State* L, LuaKelObject& owner)
{
    const ModelPtr model = owner.getModelObject();
    const MapPtr map = owner.getViewModelMap();
    processing::ModelObject::ParameterList parameters;
    model->getParameters("*", parameters);
    lua_createtable(L, static_cast<int>(parameters.size()), 0);  // ... array
    // Made absolute because the key and proxy pushed in the loop shift relative positions.
    const int array = lua_absindex(L, -1);
    lua_Integer i = 1;
    for (const auto& parameter : parameters) {
        lua_pushinteger(L, i++);  // ... array i
        create(L, parameter, map, kKind);  // ... array i proxy
        // Records the owner's uid in the proxy's table, the key under which findByUid finds the
        // owner while it is bound.
        lua_pushstring(L, owner.getUid().c_str());
        lua_setfield(L, -2, "__related");
        // Pops key and proxy, leaving the array on top for the next round. Three parameters get
        // the keys 1 to 3; an owner without parameters yields an empty table.
        lua_settable(L, array);  // ... array
    }
}

}  // namespace kel::scripts
