#pragma once
// The proxy of a parameter ("lua_kelparameter"): a knob of the circuit, a parameter of a processor
// or of a connection's operators. Values are read and set on the model from any thread. Listeners
// (addListener) run their code on the window thread: a change posts one run per listener and burst
// of changes (ParameterScriptListener); they live as long as the proxy.

#include <memory>
#include <mutex>
#include <vector>

#include "scripts/view/LuaKelParameterBase.h"

namespace kel::scripts {

class ParameterScriptListener;

class LuaKelParameter : public LuaKelParameterBase {
public:
    static constexpr const char* kKind = "kel.lua.parameter.StdKnob";

    static std::shared_ptr<LuaKelObject> create(lua_State* L, const ModelPtr& model, const MapPtr& map,
                                                const std::string& typeId);
    ~LuaKelParameter() override;

    /// The knob's name, a space and the value.
    std::string getClassName(lua_State* L) override;
    /// The knob's name; without a knob, the parameter's own name.
    std::string getName(lua_State* L) override;

    void setValue(lua_State* L, float value) override;
    float getValue(lua_State* L) override;
    void addListener(lua_State* L, const std::string& code) override;

    /// The parameter's value; 0 when the model object is no parameter.
    float currentValue();

    /// Pushes an array of the parameter proxies of `owner`'s model object, each with the field
    /// "__related" holding `owner`'s uid.
    static void pushParameters(lua_State* L, LuaKelObject& owner);

private:
    std::mutex m_listenersGuard;
    std::vector<std::shared_ptr<ParameterScriptListener>> m_listeners;
};

}  // namespace kel::scripts
