#include "gui/ViewFactory.h"

#include <array>
#include <utility>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

#include "gui/components/circuit/KelConcreteProcessor.h"
#include "processing/model/ObjectAddress.h"
#include "vardun/com/SingletonHolder.h"
#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::gui {

using vardun::com::exceptions::IllegalArgumentException;

ViewFactory::ViewFactory() : m_creators(11)
{
    m_creators.max_load_factor(1.0f);
}

ViewFactory::~ViewFactory() = default;

ViewFactory& ViewFactory::instance()
{
    return vardun::com::SingletonHolder<ViewFactory>::instance();
}

std::shared_ptr<components::KelProcessorNode> ViewFactory::createView(const std::string& name) const
{
    const processing::ObjectAddress address(name);
    if (address == processing::ObjectAddress::UNDEFINED || address.domain != "gui")
        VARDUN_THROW(IllegalArgumentException, name + " not found");
    const auto found = m_creators.find(address.group + "." + address.type);
    if (found == m_creators.end())
        VARDUN_THROW(IllegalArgumentException, name + " not found");
    return found->second();
}

void ViewFactory::registerArchiveTypes(boost::archive::text_oarchive& archive) const
{
    for (const auto& registrar : m_outputRegistrars)
        registrar(archive);
}

void ViewFactory::registerArchiveTypes(boost::archive::text_iarchive& archive) const
{
    for (const auto& registrar : m_inputRegistrars)
        registrar(archive);
}

void ViewFactory::getTypeNames(std::vector<std::string>& names) const
{
    for (const auto& entry : m_creators)
        names.push_back(entry.first);
}

namespace components {

namespace {

/// The model's group of each built-in kind; with the kind's processing type name it makes the view
/// key, so a model object and its view share one key.
template <class Tag>
constexpr const char* kGroup = "internal";
template <>
constexpr const char* kGroup<processorTypes::RemoteChReceiver> = "interprocess";
template <>
constexpr const char* kGroup<processorTypes::DCTester> = "internal-private";

template <class Tag>
std::shared_ptr<KelProcessorNode> createNode()
{
    return KelConcreteProcessor<Tag>::create();
}

constexpr std::array<const char*, 7> kPluginKeys{
    "vst2x.Plugin", "vst3x.Plugin", "au.Plugin", "dx.Plugin", "lua.Plugin", "unknown-plugin.Plugin", "bridged-plugin.Plugin",
};

}  // namespace

bool registerPluginViews()
{
    using PluginNode = KelConcreteProcessor<processorTypes::Plugin>;
    for (const char* key : kPluginKeys)
        if (!ViewFactory::instance().registerClass<PluginNode>(key, &createNode<processorTypes::Plugin>))
            return false;
    return true;
}

template <class Tag>
bool registerProcessorView()
{
    return ViewFactory::instance().registerClass<KelConcreteProcessor<Tag>>(std::string(kGroup<Tag>) + "." + Tag::kProcessingType,
                                                                         &createNode<Tag>);
}

template bool registerProcessorView<processorTypes::Volume>();
template bool registerProcessorView<processorTypes::Pan>();
template bool registerProcessorView<processorTypes::InStep>();
template bool registerProcessorView<processorTypes::OutStep>();
template bool registerProcessorView<processorTypes::InSwitch>();
template bool registerProcessorView<processorTypes::OutSwitch>();
template bool registerProcessorView<processorTypes::ADSR>();
template bool registerProcessorView<processorTypes::PeakTracker>();
template bool registerProcessorView<processorTypes::MIDIReceiver>();
template bool registerProcessorView<processorTypes::RemoteChReceiver>();
template bool registerProcessorView<processorTypes::DCTester>();
template bool registerProcessorView<processorTypes::FrqDetector>();

bool registerViewTypes()
{
    return registerPluginViews() && registerProcessorView<processorTypes::Volume>() &&
           registerProcessorView<processorTypes::Pan>() && registerProcessorView<processorTypes::InStep>() &&
           registerProcessorView<processorTypes::OutStep>() && registerProcessorView<processorTypes::InSwitch>() &&
           registerProcessorView<processorTypes::OutSwitch>() && registerProcessorView<processorTypes::ADSR>() &&
           registerProcessorView<processorTypes::PeakTracker>() && registerProcessorView<processorTypes::MIDIReceiver>() &&
           registerProcessorView<processorTypes::RemoteChReceiver>() && registerProcessorView<processorTypes::DCTester>() &&
           registerProcessorView<processorTypes::FrqDetector>();
}

namespace {
// Start-up: the module's static initialisation files every view type before any editor exists.
[[maybe_unused]] const bool s_viewTypesRegistered = registerViewTypes();
}  // namespace

}  // namespace components

}  // namespace kel::gui
