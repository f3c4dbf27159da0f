#pragma once
// Format codes of hosted plug-ins, shared by the node, the plug-in factory and the collection's
// plugin_type column. The numbers are stored: never renumber.

namespace kel::processing {

enum PluginFormat : int {
    kFormatUnknown = 0,  ///< decide by the file's extension
    kFormatVst2 = 1,
    kFormatVst3 = 2,
    kFormatDx = 3,
    kFormatAu = 4,
    kFormatLua = 5,
};

}  // namespace kel::processing
