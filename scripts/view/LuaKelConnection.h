#pragma once
// The proxy of an audio connection ("lua_connection"): the object methods and the two ends.

#include "scripts/view/LuaKelConnectionBase.h"

namespace kel::scripts {

class LuaKelConnection : public LuaKelConnectionBase {
public:
    static std::shared_ptr<LuaKelObject> create(lua_State* L, const ModelPtr& model, const MapPtr& map,
                                                const std::string& typeId);
    ~LuaKelConnection() override;

    /// Pushes the proxies of source and target; a component that is no connection raises
    /// "not a connection", an end without proxy kind "<kind> not supported".
    boost::tuples::tuple<Loki::NullType, Loki::NullType> getObjects(lua_State* L) override;
};

}  // namespace kel::scripts
