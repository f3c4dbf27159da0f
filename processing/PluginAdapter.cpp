#include "processing/PluginAdapter.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>

#include "processing/APluginImpl.h"
#include "processing/IPlugin.h"
#include "processing/ProcessAdapter.h"

namespace kel::processing {

PluginAdapter::PluginAdapter() = default;
PluginAdapter::~PluginAdapter() = default;

std::shared_ptr<PluginAdapter> PluginAdapter::create()
{
    return makeModelObject<PluginAdapter>();
}

IPlugin* PluginAdapter::getPlugin() const
{
    return dynamic_cast<IPlugin*>(getProcessor().get());
}

std::shared_ptr<APluginImpl> PluginAdapter::getImpl() const
{
    auto* plugin = getPlugin();
    return plugin != nullptr ? plugin->getImpl() : nullptr;
}

// ---- ProcessorAdapter -----------------------------------------------------------------------
// A node that is no plug-in only comes from a damaged state; it answers neutrally.

std::string PluginAdapter::getName() const
{
    auto* plugin = getPlugin();
    if (plugin == nullptr)
        return {};
    std::string name = plugin->getName();
    if (isBridged())
        name += " - bridged";
    return name;
}

int PluginAdapter::getNumPrograms() const
{
    auto* plugin = getPlugin();
    return plugin != nullptr ? plugin->getNumPrograms() : 0;
}

std::string PluginAdapter::getProgramName(int program) const
{
    auto* plugin = getPlugin();
    return plugin != nullptr ? plugin->getProgramName(program) : std::string();
}

void PluginAdapter::setProgram(int program)
{
    if (auto* plugin = getPlugin())
        plugin->setProgram(program);
}

void PluginAdapter::deserialize(const std::string& state)
{
    if (auto* plugin = getPlugin())
        plugin->setStateText(state);
}

std::string PluginAdapter::serialize() const
{
    auto* plugin = getPlugin();
    return plugin != nullptr ? plugin->getStateText() : std::string();
}

// ---- IPluginAdapter -------------------------------------------------------------------------

void PluginAdapter::setEditorWindow(WindowPtr window)
{
    if (auto* plugin = getPlugin())
        plugin->setEditorWindow(std::move(window));
}

void PluginAdapter::openEditor(WindowPtr window)
{
    auto* plugin = getPlugin();
    if (!window || plugin == nullptr)
        return;
    plugin->openEditor(std::move(window));
}

void PluginAdapter::closeEditor(WindowPtr window)
{
    auto* plugin = getPlugin();
    if (!window || plugin == nullptr)
        return;
    plugin->closeEditor(std::move(window));
}

bool PluginAdapter::hasEditor() const
{
    auto* plugin = getPlugin();
    return plugin != nullptr && plugin->hasEditor();
}

void PluginAdapter::idleEditor()
{
    if (auto* plugin = getPlugin())
        plugin->idleEditor();
}

bool PluginAdapter::isReady() const
{
    auto* plugin = getPlugin();
    return plugin != nullptr && plugin->isReady();
}

std::string PluginAdapter::getPluginLocation() const
{
    auto impl = getImpl();
    return impl ? impl->getLocation() : std::string();
}

IPluginAdapter::WindowPtr PluginAdapter::getBridgeWindow() const
{
    auto impl = getImpl();
    return impl ? impl->getBridgeWindow() : nullptr;
}

bool PluginAdapter::isBridged() const
{
    auto impl = getImpl();
    return impl && impl->isBridged();
}

bool PluginAdapter::isScript() const
{
    auto impl = getImpl();
    return impl && impl->isScript();
}

std::string PluginAdapter::sendMessage(const std::string& message)
{
    auto impl = getImpl();
    return impl ? impl->sendMessage(message) : std::string();
}

template <class Archive>
void PluginAdapter::serialize(Archive& archive, const unsigned int)
{
    archive & boost::serialization::base_object<ProcessorAdapter>(*this);
}

template void PluginAdapter::serialize(boost::archive::text_oarchive&, const unsigned int);
template void PluginAdapter::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::processing
