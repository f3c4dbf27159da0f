// corvane-chunk-text CHUNK: sets a state chunk of corvane.so in a new instance of the module, as a host
// reopening a project does, and prints every hosted plug-in's parameters as that instance then holds and
// shows them, one a line: "PLUGIN<TAB>INDEX<TAB>NAME<TAB>VALUE<TAB>TEXT". The Ardour check compares
// these texts with what the knob showed before the save. Settings and log go to a folder of the
// program's own, removed at the end; CORVANE_BRIDGE_MODULES bridges plug-ins as in the module (a last
// line "#<TAB>bridge<TAB>PID" says whether a bridge ran: 0 when none).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "platform/vst2/Vst2.h"
#include "plugin/CorvaneWrapper.h"
#include "processing/interprocess/BridgeSessionManager.h"
#include "processing/Plugin.h"
#include "processing/graph/Graph.h"
#include "processing/parameter/Parameter.h"

namespace {

namespace fs = std::filesystem;
namespace vst2 = platform::vst2;
using Instance = corvane::plugin::CorvaneWrapper<2, 0, 0>;

std::intptr_t hostCallback(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    return opcode == vst2::audioMasterVersion ? vst2::kVstVersion : 0;
}

/// The settings folder: the module's own styles beside a log of this run only.
struct Settings {
    fs::path folder = fs::temp_directory_path() / ("corvane-chunk-text-" + std::to_string(::getpid()));
    Settings()
    {
        fs::create_directories(folder);
        fs::create_directory_symlink(fs::path(CORVANE_DIST_DIR) / "styles", folder / "styles");
        ::com::initiateModule(::com::getModuleHandle(), folder.string());
    }
    ~Settings()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: corvane-chunk-text CHUNK\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (chunk.empty()) {
        std::cerr << "corvane-chunk-text: " << argv[1] << " is empty or cannot be read\n";
        return 2;
    }
    const Settings settings;
    using Manager = kel::processing::interprocess::BridgeSessionManager;
    Manager::Instance().setProgramPath(CORVANE_BRIDGE_PROGRAM);  // the build's, not one beside this program
    int found = 0;
    {
        Instance instance(&hostCallback);
        instance.open();
        const auto size = static_cast<std::int32_t>(chunk.size());
        if (instance.kel::processing::CorvanePlug::setChunk(const_cast<char*>(chunk.data()), size, 3) != size) {
            std::cerr << "corvane-chunk-text: the module refused the chunk\n";
            instance.close();
            return 1;
        }
        for (const auto& object : instance.getGraph()->getOwnedObjects()) {
            const auto plugin = std::dynamic_pointer_cast<kel::processing::Plugin>(object);
            if (!plugin)
                continue;
            ++found;
            for (int i = 0; i < plugin->getNumParameters(); ++i) {
                const auto parameter = plugin->getParameter(i);
                if (parameter)
                    std::printf("%s\t%d\t%s\t%.9g\t%s\n", plugin->getName().c_str(), i, parameter->getName().c_str(),
                                double(parameter->getValue()), parameter->getDisplay().c_str());
            }
        }
        // Whether the plug-ins were bridged (CORVANE_BRIDGE_MODULES): the bridge's process id, 0 when none.
        std::printf("#\tbridge\t%d\n", Manager::Instance().getBridgePid());
        instance.close();
    }
    if (found == 0) {
        std::cerr << "corvane-chunk-text: the chunk holds no hosted plug-in\n";
        return 1;
    }
    return 0;
}
