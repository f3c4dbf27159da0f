#pragma once
// The proxy of a parameter connection ("lua_parameterconnection"): the connection methods and its
// chain of operators, changed on the model (any thread).

#include "scripts/view/LuaKelParameterConnectionBase.h"

namespace kel::scripts {

class LuaKelParameterConnection : public LuaKelParameterConnectionBase {
public:
    static std::shared_ptr<LuaKelObject> create(lua_State* L, const ModelPtr& model, const MapPtr& map,
                                                const std::string& typeId);
    ~LuaKelParameterConnection() override;

    vardun::lua::LuaSequence<std::string> getOperatorNames(lua_State* L) override;
    /// Outside 1 .. the number of operators nothing changes.
    void removeOperatorAt(lua_State* L, int position) override;
    /// "invalid operator: <name>" for a name that names no operator.
    void addOperator(lua_State* L, const std::string& name) override;
    Loki::NullType getParameters(lua_State* L) override;
};

}  // namespace kel::scripts
