// corvane-demo-circuit: builds the demo circuit in a plug-in instance of its own, the way a user
// would through the model, and writes that instance's state chunk to a file for a host to load.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "plugin/instance/CorvanePlug.h"
#include "processing/model/IProcessor.h"
#include "processing/model/ModelController.h"
#include "tools/demo/DemoCircuit.h"

namespace {

namespace vst2 = platform::vst2;

// The effect build's type: the chunk is meant for corvane.so.
using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

// The least host there is: it names its version and declines everything else.
std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

// What the circuit holds: the demo chain, hosted plug-ins in a row, or one remote channel receiver.
struct Circuit {
    std::vector<std::string> plugins;
    std::vector<std::string> beside;
    std::string receiverChannel;
};

int run(const std::string& path, const Circuit& circuit)
{
    std::vector<std::string> failures;
    auto instance = std::make_unique<Instance>(&hostCallback);
    instance->open();
    instance->setSampleRate(44100.0f);
    instance->setBlockSize(512);
    if (!circuit.receiverChannel.empty()) {
        const auto receiver = instance->getModelController()->createProcessor(
            "kel.processing.interprocess.RemoteChReceiver('" + circuit.receiverChannel + "')", true);
        if (!receiver) {
            std::cerr << "corvane-demo-circuit: no remote channel " << circuit.receiverChannel << " is published\n";
            return 1;
        }
    } else if (!circuit.plugins.empty() || !circuit.beside.empty()) {
        failures = corvane::demo::buildPluginChain(*instance, circuit.plugins);
        for (const auto& plugin : circuit.beside)
            if (auto why = corvane::demo::addPluginBeside(*instance, plugin); !why.empty())
                failures.push_back(std::move(why));
    } else {
        corvane::demo::buildDemoCircuit(*instance);
    }
    void* data = nullptr;
    const auto size = instance->kel::processing::CorvanePlug::getChunk(&data);
    if (size <= 0 || data == nullptr) {
        std::cerr << "corvane-demo-circuit: the instance wrote no state chunk\n";
        return 1;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), size);
    out.close();
    if (!out) {
        std::cerr << "corvane-demo-circuit: cannot write " << path << "\n";
        return 1;
    }
    if (!circuit.receiverChannel.empty()) {
        std::cout << "circuit: remote channel " << circuit.receiverChannel << " -> output\n";
    } else if (!circuit.plugins.empty() || !circuit.beside.empty()) {
        std::cout << "circuit: input";
        for (const auto& plugin : circuit.plugins)
            std::cout << " -> " << plugin;
        std::cout << " -> output\n";
        for (const auto& plugin : circuit.beside)
            std::cout << "beside: input -> " << plugin << " -> output\n";
    } else {
        std::cout << "circuit: input -> Volume " << corvane::demo::kDemoVolume << " -> Pan " << corvane::demo::kDemoPan
                  << " -> output (left gain " << corvane::demo::kDemoVolume * (1.0f - corvane::demo::kDemoPan)
                  << ", right gain " << corvane::demo::kDemoVolume * corvane::demo::kDemoPan << ")\n";
    }
    std::cout << "wrote state chunk of " << size << " bytes to " << path << "\n";
    // The chunk holds the failed nodes as the editor shows them, each with its reason; the circuit
    // is still not what was asked for.
    for (const auto& failure : failures)
        std::cerr << "corvane-demo-circuit: a node failed: " << failure << "\n";
    return failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Circuit circuit;
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--plugin" && i + 1 < argc) {
            circuit.plugins.push_back(argv[++i]);
        } else if (arg == "--beside" && i + 1 < argc) {
            circuit.beside.push_back(argv[++i]);
        } else if (arg == "--receiver" && i + 1 < argc && circuit.receiverChannel.empty()) {
            circuit.receiverChannel = argv[++i];
        } else if (file.empty() && arg.rfind("--", 0) != 0) {
            file = arg;
        } else {
            file.clear();
            break;
        }
    }
    if (file.empty() || ((!circuit.plugins.empty() || !circuit.beside.empty()) && !circuit.receiverChannel.empty())) {
        std::cerr << "usage: corvane-demo-circuit [--plugin LOCATION]... [--beside LOCATION]... CHUNK_FILE\n"
                     "       corvane-demo-circuit --receiver CHANNEL CHUNK_FILE\n"
                     "  without options: input -> Volume -> Pan -> output\n"
                     "  --plugin: input -> each hosted plug-in in turn -> output\n"
                     "  --beside: input -> the hosted plug-in -> output, beside the chain (the output sums them)\n"
                     "  --receiver: the remote channel's receiver -> output\n";
        return 2;
    }
    try {
        return run(file, circuit);
    } catch (const std::exception& error) {
        std::cerr << "corvane-demo-circuit: " << error.what() << "\n";
        return 1;
    }
}
