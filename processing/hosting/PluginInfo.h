#pragma once
// What is known of one hosted plug-in: where it lives, what it calls itself, its format and the
// fields the plug-in collection keeps for it. Format implementations fill the descriptive part
// (fillPluginInfo), the node and the collection set the rest. A plain value, copied freely.
//
// Archive form (class version 3): location, name, plugin_type, is_synth, timestamp, access, uid;
// from version 1 id, from version 2 vendor, from version 3 uidX. A record older than version 3
// takes uidX from the decimal text of uid.

#include <cstdint>
#include <string>

#include <boost/serialization/access.hpp>
#include <boost/serialization/version.hpp>

namespace processing {

struct PluginInfo {
    std::string location;  ///< module or script path, optionally "@" and the id of one plug-in inside
    std::string name;
    std::string vendor;
    std::string uidX;      ///< unique id as text: VST 2 id in decimal, VST 3 class id
    int plugin_type = 0;   ///< kel::processing::PluginFormat
    int is_synth = 0;
    int uid = 0;           ///< numeric id of states written before uidX existed
    std::int64_t timestamp = 0;
    int access = 0;        ///< 0 not examined, 1 opened (or a shell), 2 failed
    int id = -1;           ///< the collection's row id; -1 when not from the collection

    bool operator==(const PluginInfo&) const = default;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

}  // namespace processing

BOOST_CLASS_VERSION(processing::PluginInfo, 3)
