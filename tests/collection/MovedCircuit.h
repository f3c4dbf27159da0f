#pragma once
// A circuit input -> hosted plug-in -> output in an instance of our own, for the moved-plug-in tests.

#include <memory>
#include <string>
#include <vector>

#include "processing/Plugin.h"
#include "state/StateRig.h"

namespace corvane::test {

inline std::vector<std::shared_ptr<kel::processing::Plugin>> pluginsOf(kel::processing::CorvanePlug& plug)
{
    std::vector<std::shared_ptr<kel::processing::Plugin>> plugins;
    for (const auto& object : plug.getGraph()->getOwnedObjects())
        if (auto plugin = std::dynamic_pointer_cast<kel::processing::Plugin>(object))
            plugins.push_back(plugin);
    return plugins;
}

/// Builds the circuit with the VST 2 plug-in at `location` into `plug`, its first parameter at `value`.
inline void buildPluginCircuit(kel::processing::CorvanePlug& plug, const std::string& location, float value)
{
    auto controller = plug.getModelController();
    auto processor = controller->createProcessor("kel.processing.vst2x.Plugin('" + location + "')", false);
    controller->connectNodes(controller->getEntry(0), processor->getInput(0));
    controller->connectNodes(processor->getOutput(0), controller->getExit(0));
    pluginsOf(plug).at(0)->getParameter(0)->setValue(value);
}

}  // namespace corvane::test
