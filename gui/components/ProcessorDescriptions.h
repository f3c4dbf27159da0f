#pragma once
// The editor's table of processor names and descriptions, keyed by the processing type name
// ("Volume", "InputStep", ..., "Plugin"): what each processor node kind names a new node and shows as
// its tooltip. Filled on its first look-up. Window thread.

#include <map>
#include <string>

namespace kel::gui::components {

struct ProcessorDescription {
    std::string displayName;
    std::string description;
};

/// The thirteen kinds.
const std::map<std::string, ProcessorDescription>& processorDescriptions();

}  // namespace kel::gui::components
