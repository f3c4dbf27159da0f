/*
 * Backs processor proxies along two routes. Reading or adding ports and toggling the editor start
 * at getNode, pass the window-thread check and then work on view components or their controller.
 * Counts, messages and plug-in state go straight to the model object, cast to the interface the
 * call needs. Methods that return Loki::NullType have left their result on the Lua stack by then,
 * be it an array, a proxy, a string or nil.
 */
#include "scripts/view/LuaKelProcessor.h"

#include <stdexcept>

#include "gui/IViewModelMap.h"
#include "gui/KelControl.h"
#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "processing/model/IPluginAdapter.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelObject.h"
#include "scripts/ScriptEntry.h"
#include "scripts/view/LuaKelIO.h"
#include "scripts/view/LuaKelParameter.h"
#include "vardun/lua/Lua.h"

namespace kel::scripts {

namespace {

// Both kinds are handed to LuaKelIO::create; the direction asked for by the caller decides which,
// the port itself is not examined.
constexpr const char* kInputKind = "kel.lua.io.Input";
constexpr const char* kOutputKind = "kel.lua.io.Output";

}  // namespace

std::shared_ptr<LuaKelObject> LuaKelProcessor::create(lua_State* L, const ModelPtr& model, const MapPtr& map,
                                                      const std::string& typeId)
{
    return bind<LuaKelProcessor>(L, model, map, typeId, "lua_processor");
}

LuaKelProcessor::~LuaKelProcessor() = default;

std::shared_ptr<gui::components::KelProcessorNode> LuaKelProcessor::getNode()
{
    // The cast also yields null for a null component, so both cases end in the same error.
    auto node = std::dynamic_pointer_cast<gui::components::KelProcessorNode>(getViewObject());
    if (!node)
        throw std::runtime_error("not a processor");
    return node;
}

// Leaves one new array on the stack, with the port proxies in the node's own order starting at
// index 1. A node without ports gives an empty table.
void LuaKelProcessor::pushPorts(lua_State* L, bool inputs)
{
    const auto node = getNode();
    requireWindowThread(*node);
    const MapPtr map = getViewModelMap();
    const auto ports = inputs ? node->getInputPorts() : node->getOutputPorts();
    lua_createtable(L, static_cast<int>(ports.size()), 0);  // ... array
    // The absolute index keeps pointing at the array while a key and a proxy are pushed above it.
    const int array = lua_absindex(L, -1);
    lua_Integer i = 1;
    for (const auto& port : ports) {
        lua_pushinteger(L, i++);  // ... array i
        LuaKelIO::create(L, map->getModel(port), map, inputs ? kInputKind : kOutputKind);  // ... array i io
        lua_settable(L, array);  // ... array
    }
}

Loki::NullType LuaKelProcessor::getInputs(lua_State* L)
{
    pushPorts(L, true);
    return {};
}

Loki::NullType LuaKelProcessor::getOutputs(lua_State* L)
{
    pushPorts(L, false);
    return {};
}

Loki::NullType LuaKelProcessor::getParameters(lua_State* L)
{
    LuaKelParameter::pushParameters(L, *this);
    return {};
}

int LuaKelProcessor::getNumParameters(lua_State*)
{
    getViewModelMap();
    // The list is filled just to be counted; no proxies are created for it.
    processing::ModelObject::ParameterList parameters;
    getModelObject()->getParameters("*", parameters);
    return static_cast<int>(parameters.size());
}

// Asks the circuit controller for a new port and pushes its proxy. Nil is pushed when the node
// sits in no circuit view or the controller returns no port, so the two callers can rely on one
// result.
void LuaKelProcessor::pushAddedPort(lua_State* L, bool input, bool mark)
{
    const auto node = getNode();
    requireWindowThread(*node);
    const auto view = node->getFirstContainer<gui::components::KelCircuidView>();
    if (!view) {
        lua_pushnil(L);
        return;
    }
    auto* control = gui::getControlForComponent(view);
    const auto port = input ? control->addInputPort(view, node, mark) : control->addOutputPort(view, node, mark);
    if (!port) {
        lua_pushnil(L);
        return;
    }
    const MapPtr map = getViewModelMap();
    LuaKelIO::create(L, map->getModel(port), map, input ? kInputKind : kOutputKind);
}

Loki::NullType LuaKelProcessor::addInput(lua_State* L, bool mark)
{
    pushAddedPort(L, true, mark);
    return {};
}

Loki::NullType LuaKelProcessor::addOutput(lua_State* L, bool mark)
{
    pushAddedPort(L, false, mark);
    return {};
}

void LuaKelProcessor::openCloseEditor(lua_State*)
{
    const auto node = getNode();
    requireWindowThread(*node);
    // A node outside a circuit view has no controller to ask, and the call then does nothing.
    const auto view = node->getFirstContainer<gui::components::KelCircuidView>();
    if (!view)
        return;
    gui::getControlForComponent(view)->togglePluginEditor(view, node);
}

// Counts read the model, so that they run on any thread: a node has one port per input and output
// of its processor.
int LuaKelProcessor::getNumInputs(lua_State*)
{
    const auto processor = std::dynamic_pointer_cast<processing::IProcessor>(getModelObject());
    if (!processor)
        throw std::runtime_error("not a processor");
    return processor->getNumInputs();
}

int LuaKelProcessor::getNumOutputs(lua_State*)
{
    const auto processor = std::dynamic_pointer_cast<processing::IProcessor>(getModelObject());
    if (!processor)
        throw std::runtime_error("not a processor");
    return processor->getNumOutputs();
}

// A processor that is no plug-in gives an empty string instead of an error.
std::string LuaKelProcessor::getPluginLocation(lua_State*)
{
    const auto plugin = std::dynamic_pointer_cast<processing::IPluginAdapter>(getModelObject());
    return plugin ? plugin->getPluginLocation() : std::string();
}

// Without a plug-in the message goes nowhere and the reply is empty, which a script cannot tell
// from a plug-in that answers with empty text.
std::string LuaKelProcessor::sendMessage(lua_State*, const std::string& message)
{
    const auto plugin = std::dynamic_pointer_cast<processing::IPluginAdapter>(getModelObject());
    return plugin ? plugin->sendMessage(message) : std::string();
}

Loki::NullType LuaKelProcessor::serialize(lua_State* L)
{
    const auto processor = std::dynamic_pointer_cast<processing::IProcessor>(getModelObject());
    if (processor && processor->isPlugin()) {
        const std::string state = processor->serialize();
        // The length is passed along, so zero bytes inside the state do not cut it short.
        lua_pushlstring(L, state.data(), state.size());
    } else {
        lua_pushnil(L);
    }
    return {};
}

// For anything but a plug-in the call returns before it touches the stack.
void LuaKelProcessor::deserialize(lua_State* L)
{
    const auto processor = std::dynamic_pointer_cast<processing::IProcessor>(getModelObject());
    if (!processor || !processor->isPlugin())
        return;
    std::size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // The text is copied before the pop below, because Lua keeps the pointer valid only while the
    // value is on the stack. A value that is neither string nor number becomes an empty state.
    std::string state = text ? std::string(text, length) : std::string();
    lua_settop(L, -2);
    processor->deserialize(state);
}

}  // namespace kel::scripts
