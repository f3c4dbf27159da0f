#include "gui/components/browsers/ProcessorDescriptions.h"

#include <mutex>

#include "gui/components/circuit/ProcessorLooks.h"

namespace kel::gui::components {

const std::map<std::string, ProcessorDescription>& processorDescriptions()
{
    // Made again when a kind was filed since (start-up only): the look rows are the source. The lock
    // covers the first use from two threads; afterwards the table is only read.
    static std::mutex guard;
    static std::map<std::string, ProcessorDescription> table;
    static std::size_t filed = 0;
    const std::lock_guard<std::mutex> lock(guard);
    const auto& looks = processorLooks();
    if (filed != looks.size()) {
        table.clear();
        for (const ProcessorLook& look : looks)
            table.emplace(look.kind, ProcessorDescription{look.displayName, look.description});
        filed = looks.size();
    }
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
