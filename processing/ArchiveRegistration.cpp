#include "processing/ArchiveRegistration.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "com/qebError/QEBError.h"
#include "processing/Plugin.h"
#include "processing/concreteAdapter/ADSRTrigger.h"
#include "processing/concreteAdapter/DCTester.h"
#include "processing/concreteAdapter/FrqDetector.h"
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
#include "processing/graph/StartNode.h"
#include "processing/interprocess/RemoteChReceiver.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/NodeAdapter.h"
#include "processing/model/NodeConnection.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"
#include "processing/model/PluginAdapter.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/node/NOPNode.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/node/ProcessAdapterNode.h"
#include "processing/parameter/ExpConnection.h"
#include "processing/parameter/InverseConnection.h"
#include "processing/parameter/LogConnection.h"
#include "processing/parameter/MinMaxConnection.h"
#include "processing/parameter/MultiplierConnection.h"
#include "processing/parameter/OffsetConnection.h"
#include "processing/parameter/Parameter.h"
#include "processing/pluginTypes/legacy/VSTPlugin2x.h"

namespace kel::processing {

namespace {

namespace pp = ::processing;

/// Holds the number of a class that a state may name but this build does not have (the older VST 2
/// plug-in node, the remote channel receiver, the hosted plug-in node): the numbers behind it stay
/// right, and a state that holds such an object is refused with a clear error instead of being
/// misread.
template <int Slot>
struct UnavailableClass {
    template <class Archive>
    void serialize(Archive&, const unsigned int)
    {
        QEB_THROW(com::qebError::SerializationError, "the state holds an object of a kind this build cannot load");
    }
};

template <class Archive>
void registerGraphAndParameterTypes(Archive& archive)
{
    archive.template register_type<pp::parameter::Parameter>();
    archive.template register_type<pp::parameter::InverseConnection>();
    archive.template register_type<pp::parameter::ExpConnection>();
    archive.template register_type<pp::parameter::LogConnection>();
    archive.template register_type<pp::parameter::OffsetConnection>();
    archive.template register_type<pp::parameter::MultiplierConnection>();
    archive.template register_type<pp::parameter::MinMaxConnection>();
    archive.template register_type<pp::NOPNode>();
    archive.template register_type<pp::ProcessAdapter::OutputNode>();
    archive.template register_type<pp::ProcessAdapter::InputNode>();
    archive.template register_type<pp::StartNode>();
    archive.template register_type<pp::EndNode>();
    archive.template register_type<pp::ProcessAdapterNode>();
}

template <class Archive>
void registerModelTypes(Archive& archive)
{
    archive.template register_type<ProcessorAdapter>();
    archive.template register_type<PluginAdapter>();
    archive.template register_type<ParameterConnection>();
    archive.template register_type<ParameterAdapter>();
    archive.template register_type<NodeAdapter>();
    archive.template register_type<NodeConnection>();
}

// The hosting classes' registrar names, each with the number the class table gives its class.
// Until this build files a class under such a name, a stand-in takes its place in the byte order of
// the names, so that the numbers written now stay those of the builds that have the class.
constexpr const char* kRemoteChReceiverName = "interprocess.RemoteChReceiver";  // 32
constexpr const char* kOlderVstPluginName = "legacy.VST2xPlugin";               // 33
constexpr const char* kPluginName = "unknown-plugin.Plugin";                    // 34

template <class Archive>
void registerFactoryTypes(Archive& archive)
{
    const ModelFactory& factory = ModelFactory::instance();
    std::vector<std::string> filed;
    factory.getArchiveTypes(filed);
    std::set<std::string> names(filed.begin(), filed.end());
    const std::set<std::string> reserved{kRemoteChReceiverName, kOlderVstPluginName, kPluginName};
    names.insert(reserved.begin(), reserved.end());
    for (const std::string& name : names) {
        if (std::find(filed.begin(), filed.end(), name) != filed.end())
            factory.registerType(archive, name);
        else if (name == kRemoteChReceiverName)
            archive.template register_type<UnavailableClass<32>>();
        else if (name == kOlderVstPluginName)
            archive.template register_type<pp::VSTPlugin>();
        else
            archive.template register_type<Plugin>();
    }
}

// The step processors write their current translator through its base; these come after every
// class of the table, so they take no number that the table gives another class.
template <class Archive>
void registerTranslatorTypes(Archive& archive)
{
    archive.template register_type<pp::FixTimeValue>();
    archive.template register_type<pp::SyncTranslator>();
}

template <class Archive>
void registerCurrentSet(Archive& archive)
{
    registerGraphAndParameterTypes(archive);
    archive.template register_type<pp::FadeValueImpl<pp::Tweens>>();
    registerModelTypes(archive);
    registerFactoryTypes(archive);
    registerTranslatorTypes(archive);
}

// The built-in processors as the model factory filed them before the class table held places for
// the hosting classes: in the byte order of their registrar names, each class once.
void registerBuiltinsBeforeClassTable(boost::archive::text_iarchive& archive)
{
    archive.register_type<pp::DCTester>();     // internal-private.DCTester (and private_int.DCTester)
    archive.register_type<pp::ADSRTrigger>();
    archive.register_type<pp::FrqDetector>();
    archive.register_type<pp::InputStep>();
    archive.register_type<pp::InputSwitch>();
    archive.register_type<pp::MidiProcessor>();
    archive.register_type<pp::OutputStep>();
    archive.register_type<pp::OutputSwitch>();
    archive.register_type<pp::Pan>();
    archive.register_type<pp::PeakTracker>();
    archive.register_type<pp::Volume>();
}

void registerOlderSet(boost::archive::text_iarchive& archive)
{
    registerGraphAndParameterTypes(archive);
    archive.register_type<pp::Volume>();
    archive.register_type<pp::VSTPlugin>();
    archive.register_type<pp::Pan>();
    archive.register_type<pp::OutputStep>();
    archive.register_type<pp::InputStep>();
    archive.register_type<pp::OutputSwitch>();
    archive.register_type<pp::InputSwitch>();
    archive.register_type<pp::PeakTracker>();
    archive.register_type<pp::ADSRTrigger>();
    archive.register_type<pp::MidiProcessor>();
    archive.register_type<interprocess::RemoteChReceiver>();
    archive.register_type<pp::DCTester>();
    archive.register_type<pp::FadeValueImpl<pp::Tweens>>();
    registerModelTypes(archive);
    registerTranslatorTypes(archive);
}

}  // namespace

void registerArchiveTypes(boost::archive::text_oarchive& archive, std::int32_t version)
{
    if (version != 3)
        throw std::runtime_error("registering an invalid archive version");
    registerCurrentSet(archive);
}

void registerArchiveTypes(boost::archive::text_iarchive& archive, std::int32_t version)
{
    if (version == 0)
        registerOlderSet(archive);
    else
        registerCurrentSet(archive);
}

void registerArchiveTypesBeforeClassTable(boost::archive::text_iarchive& archive)
{
    registerGraphAndParameterTypes(archive);
    archive.register_type<pp::FadeValueImpl<pp::Tweens>>();
    registerModelTypes(archive);
    registerBuiltinsBeforeClassTable(archive);
    registerTranslatorTypes(archive);
}

}  // namespace kel::processing
