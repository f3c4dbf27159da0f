#pragma once
// A plug-in instance on the VST 2 wrapper with a fake host, its circuit built through its model
// controller, and constant-input rendering, for the state chunk tests.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/instance/CorvanePlug.h"
#include "processing/graph/Graph.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/NodeAdapter.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"
#include "processing/parameter/Parameter.h"
#include "support/ScriptedDialogs.h"
#include "vst2/FakeHost.h"
#include "vst2/ProbePlug.h"

namespace corvane::test {

using StatePlug = ProbeWrapper<2, 0, 0x5F6B656C, kel::processing::CorvanePlug>;

inline std::unique_ptr<StatePlug> makeStatePlug()
{
    auto plug = std::make_unique<StatePlug>(FakeHost::callback());
    plug->open();
    plug->setSampleRate(48000.0f);
    plug->setBlockSize(256);
    return plug;
}

/// Volume at 0.3 straight to the output; the input through a DC tester (delay 0.001) into an
/// output switch with three outputs, whose first output feeds the output too.
inline void buildCircuit(kel::processing::CorvanePlug& plug)
{
    auto controller = plug.getModelController();
    auto volume = controller->createProcessor("kel.processing.internal.Volume", true);
    kel::processing::ModelObject::ParameterList parameters;
    volume->getParameters("*", parameters);
    parameters.at(0)->setValue(0.3f);
    volume->setName("the volume");
    auto tester = controller->createProcessor("kel.processing.internal-private.DCTester", false);
    parameters.clear();
    tester->getParameters("*", parameters);
    parameters.at(0)->setValue(0.001f);
    auto outputSwitch = controller->createProcessor("kel.processing.internal.OutputSwitch(1, 3)", false);
    controller->connectNodes(controller->getEntry(0), volume->getInput(0));
    controller->connectNodes(controller->getEntry(0), tester->getInput(0));
    controller->connectNodes(tester->getOutput(0), outputSwitch->getInput(0));
    controller->connectNodes(outputSwitch->getOutput(0), controller->getExit(0));
}

/// A Volume at `level` from the circuit's input straight to its output, beside whatever else is there.
inline void addVolumeBeside(kel::processing::CorvanePlug& plug, float level)
{
    auto controller = plug.getModelController();
    auto volume = controller->createProcessor("kel.processing.internal.Volume", false);
    kel::processing::ModelObject::ParameterList parameters;
    volume->getParameters("*", parameters);
    parameters.at(0)->setValue(level);
    controller->connectNodes(controller->getEntry(0), volume->getInput(0));
    controller->connectNodes(volume->getOutput(0), controller->getExit(0));
}

/// `blocks` blocks of a constant input; the left output of the last one.
inline std::vector<float> render(kel::processing::CorvanePlug& plug, int blocks, float input = 0.5f)
{
    std::vector<float> inLeft(256), inRight(256), outLeft(256), outRight(256);
    for (int b = 0; b < blocks; ++b) {
        inLeft.assign(256, input);
        inRight.assign(256, input);
        float* inputs[2] = {inLeft.data(), inRight.data()};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        plug.processReplacing(inputs, outputs, 256);
    }
    return outLeft;
}

inline std::string chunkOf(kel::processing::CorvanePlug& plug)
{
    void* data = nullptr;
    const auto size = plug.getChunk(&data);
    return size > 0 ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
}

inline std::int32_t load(kel::processing::CorvanePlug& plug, const std::string& chunk, std::int32_t version = 3)
{
    return plug.setChunk(chunk.data(), static_cast<std::int32_t>(chunk.size()), version);
}

// Every processor the graph owns: name, then each parameter's name and value, in owned order.
inline std::vector<std::string> describe(const processing::Graph& graph)
{
    std::vector<std::string> fields;
    for (const auto& object : graph.getOwnedObjects()) {
        auto* adapter = dynamic_cast<processing::ProcessAdapter*>(object.get());
        if (adapter == nullptr)
            continue;
        fields.push_back(adapter->getName() + " in " + std::to_string(adapter->getNumInputNodes()) + " out " +
                         std::to_string(adapter->getNumOutputNodes()));
        if (auto* owner = dynamic_cast<processing::parameter::HasParameter*>(adapter))
            for (int i = 0; i < owner->getNumParameters(); ++i)
                fields.push_back(owner->getParameter(i)->getName() + "=" +
                                 std::to_string(owner->getParameter(i)->getValue()));
    }
    fields.push_back("edges " + std::to_string(boost::num_edges(graph.getNodeGraph())));
    return fields;
}

/// A damaged chunk loaded into a running instance: one "serialization failed" box, and the instance
/// keeps its graph, its processors' parameters and its sound.
inline void expectRefused(kel::processing::CorvanePlug& plug, const std::string& chunk, const std::string& name)
{
    ScriptedDialogs::Scope boxes;
    const auto before = describe(*plug.getGraph());
    const auto graph = plug.getGraph();
    const auto sound = render(plug, 8);
    EXPECT_EQ(load(plug, chunk), 0) << name;
    ASSERT_EQ(boxes->requests().size(), 1u) << name;
    EXPECT_EQ(boxes->requests()[0].caption, "Error");
    EXPECT_EQ(boxes->requests()[0].text.rfind("serialization failed: ", 0), 0u) << boxes->requests()[0].text;
    EXPECT_EQ(plug.getGraph(), graph) << name;
    EXPECT_EQ(plug.getModelController()->getGraph(), graph) << name;
    EXPECT_EQ(describe(*plug.getGraph()), before) << name;
    EXPECT_EQ(render(plug, 2), sound) << name;
}

}  // namespace corvane::test
