#pragma once
// What the setChunk fuzzer feeds the plug-in, shared with the state tests that replay its findings:
// the small circuit whose chunk the splicing mode overwrites, and how an input overwrites it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "processing/IProcessor.h"
#include "processing/ModelController.h"

namespace corvane::fuzz {

/// Entry -> DC tester -> output switch (1 in, 3 out), its second output -> exit; a volume
/// connected to the output.
inline void buildFuzzCircuit(kel::processing::ModelController& controller)
{
    controller.createProcessor("kel.processing.internal.Volume", true);
    auto tester = controller.createProcessor("kel.processing.internal-private.DCTester", false);
    auto outputSwitch = controller.createProcessor("kel.processing.internal.OutputSwitch(1, 3)", false);
    controller.connectNodes(controller.getEntry(0), tester->getInput(0));
    controller.connectNodes(tester->getOutput(0), outputSwitch->getInput(0));
    controller.connectNodes(outputSwitch->getOutput(1), controller.getExit(0));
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
