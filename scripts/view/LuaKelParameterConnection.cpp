/*
 * Lets scripts read and change the operator chain of a parameter connection. Each operation on the
 * chain fetches the model object anew through parameterConnection, so nothing is cached here
 * between calls.
 */
#include "scripts/view/LuaKelParameterConnection.h"

#include <stdexcept>

#include "processing/model/ParameterConnection.h"
#include "scripts/view/LuaKelParameter.h"

namespace kel::scripts {

namespace {

// Raises for a missing model object as well as for one of another type, since the cast yields null
// in both cases.
processing::ParameterConnection& parameterConnection(LuaKelObject& proxy)
{
    auto connection = std::dynamic_pointer_cast<processing::ParameterConnection>(proxy.getModelObject());
    if (!connection)
        throw std::logic_error("unexpected error while accessing model object.");
    return *connection;
}

}  // namespace

std::shared_ptr<LuaKelObject> LuaKelParameterConnection::create(lua_State* L, const ModelPtr& model,
                                                                const MapPtr& map, const std::string& typeId)
{
    return bind<LuaKelParameterConnection>(L, model, map, typeId, "lua_parameterconnection");
}

LuaKelParameterConnection::~LuaKelParameterConnection() = default;

vardun::lua::LuaSequence<std::string> LuaKelParameterConnection::getOperatorNames(lua_State*)
{
    const auto& connection = parameterConnection(*this);
    vardun::lua::LuaSequence<std::string> names;
    for (int i = 0; i < connection.getNumOperators(); ++i)
        names.push_back(connection.getOperatorName(i));
    return names;
}

// Script positions count from 1 and the model's from 0: with three operators, 3 removes index 2,
// while 0 and 4 change nothing.
void LuaKelParameterConnection::removeOperatorAt(lua_State*, int position)
{
    auto& connection = parameterConnection(*this);
    if (position >= 1 && position <= connection.getNumOperators())
        connection.removeOperatorAt(position - 1);
}

void LuaKelParameterConnection::addOperator(lua_State*, const std::string& name)
{
    parameterConnection(*this).addOperator(name);  // "invalid operator: <name>" for an unknown one
}

Loki::NullType LuaKelParameterConnection::getParameters(lua_State* L)
{
    LuaKelParameter::pushParameters(L, *this);
    return {};
}

}  // namespace kel::scripts
