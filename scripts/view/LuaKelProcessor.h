#pragma once
// The proxy of a processor node, built-in or hosted plug-in ("lua_processor"). Ports, parameters
// and the plug-in's editor go through the circuit controller on the window thread; counts, the
// plug-in's location, messages and text state read the model on any thread.

#include "scripts/view/LuaKelProcessorBase.h"

namespace kel::gui::components {
class KelCircuidView;
class KelProcessorNode;
}  // namespace kel::gui::components

namespace kel::scripts {

class LuaKelProcessor : public LuaKelProcessorBase {
public:
    static std::shared_ptr<LuaKelObject> create(lua_State* L, const ModelPtr& model, const MapPtr& map,
                                                const std::string& typeId);
    ~LuaKelProcessor() override;

    Loki::NullType getInputs(lua_State* L) override;
    Loki::NullType getOutputs(lua_State* L) override;
    Loki::NullType getParameters(lua_State* L) override;
    int getNumParameters(lua_State* L) override;
    Loki::NullType addInput(lua_State* L, bool mark) override;
    Loki::NullType addOutput(lua_State* L, bool mark) override;
    void openCloseEditor(lua_State* L) override;
    int getNumInputs(lua_State* L) override;
    int getNumOutputs(lua_State* L) override;
    std::string getPluginLocation(lua_State* L) override;
    std::string sendMessage(lua_State* L, const std::string& message) override;
    Loki::NullType serialize(lua_State* L) override;
    void deserialize(lua_State* L) override;

private:
    /// The processor's node; "not a processor" for a component of another kind.
    std::shared_ptr<gui::components::KelProcessorNode> getNode();
    void pushPorts(lua_State* L, bool inputs);
    void pushAddedPort(lua_State* L, bool input, bool mark);
};

}  // namespace kel::scripts
