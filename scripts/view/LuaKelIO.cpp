#include "scripts/view/LuaKelIO.h"

namespace kel::scripts {

std::shared_ptr<LuaKelObject> LuaKelIO::create(lua_State* L, const ModelPtr& model, const MapPtr& map,
                                               const std::string& typeId)
{
    return bind<LuaKelIO>(L, model, map, typeId, "lua_io");
}

LuaKelIO::~LuaKelIO() = default;

}  // namespace kel::scripts
