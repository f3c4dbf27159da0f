#pragma once
// Writes chunks as older writers made them.
//   - writeOlderChunk: the oldest writer: the host information record (at class version 0, as the
//     test's host class declares), the older class numbers, the graph, and an empty view part (the
//     older view classes registered before the map, as that writer did); no script data. Slot 15
//     held that writer's VST 2 node; slot 24 a class this build does not have.
//   - writeChunkWithMapAfterGraph: the writers of versions 1 to 3 before the circuit component
//     classes came ahead of the view-model map: the current class numbers, the graph, the map
//     registered straight after it (empty view text, no pairs), then that version's script data.

#include <memory>
#include <sstream>
#include <string>

#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <utility>
#include <vector>

#include "gui/ViewArchiveTypes.h"
#include "gui/ViewModelMap.h"
#include "processing/ArchiveRegistration.h"
#include "processing/concreteAdapter/ADSRTrigger.h"
#include "processing/concreteAdapter/DCTester.h"
#include "processing/concreteAdapter/MidiProcessor.h"
#include "processing/concreteAdapter/Pan.h"
#include "processing/concreteAdapter/PeakTracker.h"
#include "processing/concreteAdapter/Volume.h"
#include "processing/concreteAdapter/switches/FixTimeValue.h"
#include "processing/concreteAdapter/switches/InputStep.h"
#include "processing/concreteAdapter/switches/InputSwitch.h"
#include "processing/concreteAdapter/switches/OutputStep.h"
#include "processing/concreteAdapter/switches/OutputSwitch.h"
#include "processing/concreteAdapter/switches/SyncTranslator.h"
#include "processing/dspTools/FadeValueImpl.h"
#include "processing/dspTools/Tweens.h"
#include "processing/graph/EndNode.h"
#include "processing/graph/Graph.h"
#include "processing/graph/StartNode.h"
#include "processing/model/NodeConnection.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"
#include "processing/model/PluginAdapter.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/node/NOPNode.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/ExpConnection.h"
#include "processing/parameter/InverseConnection.h"
#include "processing/parameter/LogConnection.h"
#include "processing/parameter/MinMaxConnection.h"
#include "processing/parameter/MultiplierConnection.h"
#include "processing/parameter/OffsetConnection.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/script/LuaUserData.h"

namespace corvane::test {

/// Holds the number of a class this build does not have; writes nothing of its own.
template <int Slot>
struct OldSlot {
    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
    }
};

/// `Host` is the test's host record class; `Slot15` the older VST 2 node's class, or a stand-in
/// where the chunk holds none.
template <class Slot15, class Host>
std::string writeOlderChunk(const std::shared_ptr<Host>& host, const std::shared_ptr<::processing::Graph>& graph)
{
    namespace pp = ::processing;
    std::ostringstream out;
    boost::archive::text_oarchive ar(out);
    ar.template register_type<Host>();
    ar.register_type<pp::parameter::Parameter>();
    ar.register_type<pp::parameter::InverseConnection>();
    ar.register_type<pp::parameter::ExpConnection>();
    ar.register_type<pp::parameter::LogConnection>();
    ar.register_type<pp::parameter::OffsetConnection>();
    ar.register_type<pp::parameter::MultiplierConnection>();
    ar.register_type<pp::parameter::MinMaxConnection>();
    ar.register_type<pp::NOPNode>();
    ar.register_type<pp::ProcessAdapter::OutputNode>();
    ar.register_type<pp::ProcessAdapter::InputNode>();
    ar.register_type<pp::StartNode>();
    ar.register_type<pp::EndNode>();
    ar.register_type<pp::ProcessAdapterNode>();
    ar.register_type<pp::Volume>();
    ar.template register_type<Slot15>();
    ar.register_type<pp::Pan>();
    ar.register_type<pp::OutputStep>();
    ar.register_type<pp::InputStep>();
    ar.register_type<pp::OutputSwitch>();
    ar.register_type<pp::InputSwitch>();
    ar.register_type<pp::PeakTracker>();
    ar.register_type<pp::ADSRTrigger>();
    ar.register_type<pp::MidiProcessor>();
    ar.register_type<OldSlot<24>>();
    ar.register_type<pp::DCTester>();
    ar.register_type<pp::FadeValueImpl<pp::Tweens>>();
    ar.register_type<kel::processing::ProcessorAdapter>();
    ar.register_type<kel::processing::PluginAdapter>();
    ar.register_type<kel::processing::ParameterConnection>();
    ar.register_type<kel::processing::ParameterAdapter>();
    ar.register_type<kel::processing::NodeAdapter>();
    ar.register_type<kel::processing::NodeConnection>();
    ar.register_type<pp::FixTimeValue>();
    ar.register_type<pp::SyncTranslator>();
    const std::shared_ptr<kel::processing::IHostInfo> stored = host;
    ar << stored;
    ar << graph;
    kel::gui::registerVersion0ViewTypes(ar);
    ar.register_type<kel::gui::ViewModelMap>();
    const std::string viewText;
    const auto map = kel::gui::ViewModelMap::create();
    ar << viewText;
    ar << map;
    return out.str();
}

/// `Host` is the test's host record class, at class version `version` (1 to 3); `scriptData` the
/// key and text pairs of the scripts, written as a list (versions 1 and 2) or as the store (3).
template <class Host>
std::string writeChunkWithMapAfterGraph(const std::shared_ptr<Host>& host, const std::shared_ptr<::processing::Graph>& graph,
                                        int version, const std::vector<std::pair<std::string, std::string>>& scriptData)
{
    std::ostringstream out;
    boost::archive::text_oarchive ar(out);
    ar.template register_type<Host>();
    kel::processing::registerArchiveTypes(ar, 3);  // versions 1 to 3 read with the current set
    const std::shared_ptr<kel::processing::IHostInfo> stored = host;
    ar << stored;
    ar << graph;
    ar.register_type<kel::gui::ViewModelMap>();
    const std::string viewText;
    const auto map = kel::gui::ViewModelMap::create();
    ar << viewText;
    ar << map;
    if (version >= 3) {
        kel::scripts::LuaUserData store;
        for (const auto& [key, value] : scriptData)
            store.add(key, value);
        ar << store;
    } else {
        ar << scriptData;
    }
    return out.str();
}

}  // namespace corvane::test
