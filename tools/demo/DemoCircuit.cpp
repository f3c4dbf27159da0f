/*
 * Wires processors into a plug-in's circuit through its model controller, always starting at entry
 * node 0. The two chain builders carry a `previous` output from element to element: each new
 * processor is connected to it, then replaces it with its own first output, and what is left at
 * the end goes to exit node 0. A null `previous` means there is nothing to connect onward.
 * Processors that come up without their plug-in are recognised by their status text, not by an
 * exception.
 */
#include "tools/demo/DemoCircuit.h"

#include "processing/graph/Graph.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/NodeAdapter.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"

#include <stdexcept>
#include <string>

namespace corvane::demo {

namespace {

// `at(0)` makes a processor without parameters throw std::out_of_range here instead of being set
// silently to nothing.
void setFirstParameter(kel::processing::IProcessor& processor, float value)
{
    kel::processing::ModelObject::ParameterList parameters;
    processor.getParameters("*", parameters);
    parameters.at(0)->setValue(value);
}

}  // namespace

void buildDemoCircuit(kel::processing::CorvanePlug& plug)
{
    auto controller = plug.getModelController();
    auto volume = controller->createProcessor("kel.processing.internal.Volume", false);
    auto pan = controller->createProcessor("kel.processing.internal.Pan", true);
    setFirstParameter(*volume, kDemoVolume);
    setFirstParameter(*pan, kDemoPan);
    controller->connectNodes(controller->getEntry(0), volume->getInput(0));
    controller->connectNodes(volume->getOutput(0), pan->getInput(0));
}

namespace {

/// Why a plug-in's node has no plug-in, its location named; empty when it loaded.
std::string failureOf(const kel::processing::IProcessor& plugin, const std::string& location)
{
    // An empty status text is what counts as loaded. The location is put in front only when the
    // text doesn't already contain it, so a message is never labelled twice.
    const auto why = plugin.getStatusText();
    if (why.empty())
        return {};
    return why.find(location) != std::string::npos ? why : location + ": " + why;
}

} // namespace

std::vector<std::string> buildPluginChain(kel::processing::CorvanePlug& plug, const std::vector<std::string>& locations)
{
    auto controller = plug.getModelController();
    // With no locations the loop is skipped and the entry is connected straight to the exit.
    std::shared_ptr<kel::processing::INode> previous = controller->getEntry(0);
    std::vector<std::string> failures;
    for (const auto& location : locations) {
        auto plugin = controller->createProcessor("kel.processing.unknown-plugin.Plugin('" + location + "')", false);
        if (auto why = failureOf(*plugin, location); !why.empty())
            failures.push_back(std::move(why));
        if (previous && plugin->getNumInputs() > 0)
            controller->connectNodes(previous, plugin->getInput(0));
        // For A, a plug-in S without inputs, then B, the cables are entry to A, S to B and B to
        // exit; A's output stays unconnected.
        previous = plugin->getNumOutputs() > 0 ? plugin->getOutput(0) : nullptr;
    }
    if (previous)
        controller->connectNodes(previous, controller->getExit(0));
    return failures;
}

std::string addPluginBeside(kel::processing::CorvanePlug& plug, const std::string& location)
{
    auto controller = plug.getModelController();
    auto plugin = controller->createProcessor("kel.processing.unknown-plugin.Plugin('" + location + "')", false);
    if (plugin->getNumInputs() > 0)
        controller->connectNodes(controller->getEntry(0), plugin->getInput(0));
    if (plugin->getNumOutputs() > 0)
        controller->connectNodes(plugin->getOutput(0), controller->getExit(0));
    return failureOf(*plugin, location);
}

void buildSessionCircuit(kel::processing::CorvanePlug& plug, const SessionCircuit& circuit)
{
    auto controller = plug.getModelController();
    std::vector<std::shared_ptr<kel::processing::IProcessor>> made;
    std::shared_ptr<kel::processing::INode> previous = controller->getEntry(0);
    for (const auto& element : circuit.chain) {
        // Only a leading "internal." selects a built-in: "internal.Pan" becomes
        // "kel.processing.internal.Pan", while anything else is taken as a plug-in location.
        const bool builtIn = element.rfind("internal.", 0) == 0;
        auto processor = controller->createProcessor(
            builtIn ? "kel.processing." + element : "kel.processing.unknown-plugin.Plugin('" + element + "')", false);
        if (previous && processor->getNumInputs() > 0)
            controller->connectNodes(previous, processor->getInput(0));
        previous = processor->getNumOutputs() > 0 ? processor->getOutput(0) : nullptr;
        // One entry per chain element in the same order, so `knob0Of` and `knob1Of` index `made`
        // and `circuit.chain` alike.
        made.push_back(std::move(processor));
    }
    if (previous)
        controller->connectNodes(previous, controller->getExit(0));
    // Runs after the wiring, so a throw from here leaves the built nodes and cables in the
    // circuit. A negative index or an empty name means no knob; an index past the chain throws
    // std::out_of_range. The first parameter with the exact name is taken.
    const auto knob = [&](std::uint32_t host, int of, const std::string& name) {
        if (of < 0 || name.empty())
            return;
        kel::processing::ModelObject::ParameterList parameters;
        made.at(static_cast<std::size_t>(of))->getParameters("*", parameters);
        for (const auto& parameter : parameters)
            if (parameter->getName() == name) {
                // The model object returned is the connection's only owner: the graph's connection
                // set keeps it instead, and the chunk holds it from there.
                const auto connection = std::dynamic_pointer_cast<kel::processing::ParameterConnection>(
                    controller->connectParameters(controller->getHostParameter(host), parameter));
                if (!connection || !controller->getGraph()->getParameterConnections().insert(connection->getConnection()))
                    throw std::runtime_error("host parameter " + std::to_string(host) + " cannot drive " + name);
                return;
            }
        throw std::runtime_error("no parameter " + name + " in " + circuit.chain.at(static_cast<std::size_t>(of)));
    };
    knob(0, circuit.knob0Of, circuit.knob0);
    knob(1, circuit.knob1Of, circuit.knob1);
}

}  // namespace corvane::demo
