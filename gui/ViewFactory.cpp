/*
 * Turns a view's address text into a new circuit node by running a stored creator, and replays
 * stored registrars on a state archive. Registration fills the creator map and both registrar
 * lists; the const methods here only read them. Boost numbers classes by the order of
 * registration, so the writer and the reader of a state must replay the same sequence.
 */
#include "gui/ViewFactory.h"

#include <utility>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>

#include "gui/ProcessorKindRegistration.h"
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
    // The domain is left out of the key: group "internal" and type "Volume" look up
    // "internal.Volume".
    const auto found = m_creators.find(address.group + "." + address.type);
    if (found == m_creators.end())
        VARDUN_THROW(IllegalArgumentException, name + " not found");
    return found->second();
}

void ViewFactory::registerArchiveTypes(boost::archive::text_oarchive& archive) const
{
    // Runs in registration order, not map order; the input list got its entries in the same calls,
    // so both directions give a class the same place.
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

bool registerPluginViews()
{
    return registerProcessorView<processorTypes::Plugin>();
}

bool registerViewTypes()
{
    return registerProcessorViews(processorTypes::Kinds{});
}

namespace {
// Start-up: the module's static initialisation files every view type before any editor exists.
[[maybe_unused]] const bool s_viewTypesRegistered = registerViewTypes();
}  // namespace

}  // namespace components

}  // namespace kel::gui
