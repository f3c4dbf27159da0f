#include "tools/demo/DemoCircuit.h"

#include "processing/IProcessor.h"
#include "processing/ModelController.h"
#include "processing/NodeAdapter.h"
#include "processing/ParameterAdapter.h"

namespace corvane::demo {

namespace {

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

void buildPluginChain(kel::processing::CorvanePlug& plug, const std::vector<std::string>& locations)
{
    auto controller = plug.getModelController();
    std::shared_ptr<kel::processing::INode> previous = controller->getEntry(0);
    for (const auto& location : locations) {
        auto plugin = controller->createProcessor("kel.processing.unknown-plugin.Plugin('" + location + "')", false);
        if (previous && plugin->getNumInputs() > 0)
            controller->connectNodes(previous, plugin->getInput(0));
        previous = plugin->getNumOutputs() > 0 ? plugin->getOutput(0) : nullptr;
    }
    if (previous)
        controller->connectNodes(previous, controller->getExit(0));
}

}  // namespace corvane::demo
