#pragma once
// What is known of a hosted plug-in: filled by the format implementations, stored by the plug-in
// collection. (Interim record for the collection; the hosting contract's own version replaces it.)

#include <cstdint>
#include <string>

namespace processing {

struct PluginInfo {
    std::string location;
    std::string name;
    std::string vendor;
    std::string uidX;
    int plugin_type = 0;
    int is_synth = 0;
    int uid = 0;
    std::int64_t timestamp = 0;
    int access = 0;
    int id = -1;
};

}  // namespace processing
