#include "gui/components/browsers/ProcessorDescriptions.h"

#include "gui/components/circuit/KelConcreteProcessor.h"

namespace kel::gui::components {

namespace {

template <class... Tags>
std::map<std::string, ProcessorDescription> describe()
{
    std::map<std::string, ProcessorDescription> table;
    (table.emplace(Tags::kProcessingType, ProcessorDescription{KelConcreteProcessor<Tags>::displayName(),
                                                               KelConcreteProcessor<Tags>::description()}),
     ...);
    return table;
}

}  // namespace

const std::map<std::string, ProcessorDescription>& processorDescriptions()
{
    using namespace processorTypes;
    static const auto table = describe<Plugin, Volume, Pan, InStep, OutStep, InSwitch, OutSwitch, ADSR, PeakTracker,
                                       MIDIReceiver, RemoteChReceiver, DCTester, FrqDetector>();
    return table;
}

const ProcessorDescription* findProcessorKind(const std::string& kind)
{
    const auto& table = processorDescriptions();
    const auto found = table.find(kind);
    return found == table.end() ? nullptr : &found->second;
}

std::string getProcessorDisplayName(const std::string& kind)
{
    const ProcessorDescription* found = findProcessorKind(kind);
    return found ? found->displayName : "unkown processor";
}

}  // namespace kel::gui::components
