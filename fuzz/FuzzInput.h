#pragma once
// What the setChunk fuzzer and the chunk sweep feed the plug-in, shared with the state tests that
// replay their findings: the circuit whose chunk they overwrite, and how a fuzzer input overwrites it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "processing/graph/Graph.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "processing/model/ParameterConnection.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/parameter/HasParameter.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"

namespace corvane::fuzz {

namespace detail {

inline void setValue(const std::shared_ptr<kel::processing::IProcessor>& processor, int index, float value)
{
    const auto adapter = std::dynamic_pointer_cast<kel::processing::ProcessorAdapter>(processor);
    auto* owner = dynamic_cast<processing::parameter::HasParameter*>(adapter->getProcessor().get());
    owner->getParameter(index)->setValue(value);
}

}  // namespace detail

/// One of every built-in processor and a parameter connection with all six operators:
/// entry -> input switch (2 in) -> volume -> pan -> DC tester -> output switch (2 out) -> exit;
/// entry -> input step (3 in) -> output step (2 out) -> exit; entry -> envelope, frequency detector,
/// peak tracker -> exit; a MIDI processor; host parameter 0 -> the pan with the six operators, in
/// the graph's parameter connection set. The settings make its blocks differ from a default
/// circuit's: a delay to compensate (100 samples at 48 kHz), a crossfade under way, 10 ms steps, a
/// quieter volume.
inline void buildFuzzCircuit(kel::processing::ModelController& controller)
{
    const auto create = [&](const std::string& address) {
        return controller.createProcessor("kel.processing.internal" + address, false);
    };
    const auto entry = controller.getEntry(0);
    const auto exit = controller.getExit(0);
    const auto inputSwitch = create(".InputSwitch");
    const auto volume = create(".Volume");
    const auto pan = create(".Pan");
    const auto tester = create("-private.DCTester");
    const auto outputSwitch = create(".OutputSwitch");
    const auto inputStep = create(".InputStep(3, 0)");
    const auto outputStep = create(".OutputStep");
    const auto envelope = create(".ADSRTrigger");
    const auto detector = create(".FrqDetector");
    const auto tracker = create(".PeakTracker");
    create(".MidiProcessor");

    controller.connectNodes(entry, inputSwitch->getInput(0));
    controller.connectNodes(entry, inputSwitch->getInput(1));
    controller.connectNodes(inputSwitch->getOutput(0), volume->getInput(0));
    controller.connectNodes(volume->getOutput(0), pan->getInput(0));
    controller.connectNodes(pan->getOutput(0), tester->getInput(0));
    controller.connectNodes(tester->getOutput(0), outputSwitch->getInput(0));
    controller.connectNodes(outputSwitch->getOutput(0), exit);
    controller.connectNodes(outputSwitch->getOutput(1), exit);
    for (int i = 0; i < 3; ++i)
        controller.connectNodes(entry, inputStep->getInput(static_cast<std::uint32_t>(i)));
    controller.connectNodes(inputStep->getOutput(0), outputStep->getInput(0));
    controller.connectNodes(outputStep->getOutput(0), exit);
    controller.connectNodes(outputStep->getOutput(1), exit);
    for (const auto& silent : {envelope, detector, tracker}) {
        controller.connectNodes(entry, silent->getInput(0));
        controller.connectNodes(silent->getOutput(0), exit);
    }

    kel::processing::ModelObject::ParameterList panParameters;
    pan->getParameters("*", panParameters);
    const auto connection = controller.connectParameters(controller.getHostParameter(0), panParameters.at(0));
    std::vector<std::string> operators;
    controller.getOperatorNames(operators);
    for (const auto& name : operators)
        controller.addOperator(connection, name);
    // The model keeps no parameter connection: the graph's connection set is what the chunk holds.
    const auto model = std::dynamic_pointer_cast<kel::processing::ParameterConnection>(connection);
    controller.getGraph()->getParameterConnections().insert(model->getConnection());

    detail::setValue(tester, 0, 100.f / 32768.f);
    detail::setValue(outputSwitch, 0, 0.9f);
    detail::setValue(volume, 0, 0.6f);
    for (int i = 0; i < 3; ++i)
        detail::setValue(inputStep, 1 + 5 * i, 0.01f);
}

/// Whether an input of the splicing mode overwrites the valid chunk (odd first byte) or is taken
/// as the chunk itself.
inline bool overwritesChunk(const std::uint8_t* data, std::size_t size)
{
    return size > 0 && (data[0] & 1) != 0;
}

/// The valid chunk with bytes overwritten: the input after its first byte is a list of
/// (position high, position low, byte).
inline std::string overwrite(std::string chunk, const std::uint8_t* data, std::size_t size)
{
    if (chunk.empty())
        return chunk;
    for (std::size_t i = 1; i + 2 < size; i += 3) {
        const std::size_t at = (static_cast<std::size_t>(data[i]) << 8 | data[i + 1]) * 7 % chunk.size();
        chunk[at] = static_cast<char>(data[i + 2]);
    }
    return chunk;
}

}  // namespace corvane::fuzz
