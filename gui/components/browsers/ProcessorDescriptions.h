#pragma once
// The editor's table of processor names and descriptions, keyed by the processing type name
// ("Volume", "InputStep", ..., "Plugin"): what each processor node kind names a new node and shows as
// its tooltip, read from the kinds' look rows (gui/components/circuit/ProcessorLooks.h). Window thread.

#include <map>
#include <string>

namespace kel::gui::components {

struct ProcessorDescription {
    std::string displayName;
    std::string description;
};

/// Every kind of processorLooks() (the module files thirteen).
const std::map<std::string, ProcessorDescription>& processorDescriptions();

/// The entry of a kind word (exact, case-sensitive); null when the word names no kind.
const ProcessorDescription* findProcessorKind(const std::string& kind);
/// The kind's display name ("InputStep" -> "Input Step"), "unkown processor" for any other word.
std::string getProcessorDisplayName(const std::string& kind);

}  // namespace kel::gui::components
