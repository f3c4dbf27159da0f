/*
 * Saves and loads a plug-in record with one template, so the order of its statements is the
 * archive format and must not change.
 */
#include "processing/hosting/PluginInfo.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/string.hpp>

namespace processing {

template <class Archive>
void PluginInfo::serialize(Archive& ar, const unsigned int version)
{
    ar & location;
    ar & name;
    ar & plugin_type;
    ar & is_synth;
    ar & timestamp;
    ar & access;
    ar & uid;
    if (version >= 1)
        ar & id;
    if (version >= 2)
        ar & vendor;
    if (version >= 3)
        ar & uidX;
    else if (Archive::is_loading::value)
        uidX = std::to_string(uid);
}

// The template body is visible only here, so each archive type in use needs its instantiation.
template void PluginInfo::serialize(boost::archive::text_oarchive&, const unsigned int);
template void PluginInfo::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
