#include "scripts/view/LuaKelConnection.h"

#include <stdexcept>

#include "gui/components/circuit/KelConnection.h"

namespace kel::scripts {

std::shared_ptr<LuaKelObject> LuaKelConnection::create(lua_State* L, const ModelPtr& model, const MapPtr& map,
                                                       const std::string& typeId)
{
    return bind<LuaKelConnection>(L, model, map, typeId, "lua_connection");
}

LuaKelConnection::~LuaKelConnection() = default;

boost::tuples::tuple<Loki::NullType, Loki::NullType> LuaKelConnection::getObjects(lua_State* L)
{
    const auto connection = std::dynamic_pointer_cast<gui::components::KelConnection>(getViewObject());
    if (!connection)
        throw std::runtime_error("not a connection");
    createScriptObject(L, connection->getSource());
    createScriptObject(L, connection->getTarget());
    return {};
}

}  // namespace kel::scripts
