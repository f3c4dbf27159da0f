/*
 * Keeps creators and archive registrations in maps keyed by type name and uses them to build nodes
 * from address texts. Start-up code files creators first and archive types after them; create()
 * then parses an address, finds the entry and picks the creator that fits the address's details.
 * The archive functions walk the registration maps in key order, so saving and loading see the
 * same sequence. A separate map leads from a node's class back to its type names.
 */
#include "processing/model/ModelFactory.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include <boost/regex.hpp>

#include "processing/model/ObjectAddress.h"
#include "processing/node/ProcessAdapter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing {

namespace {

using vardun::com::exceptions::IllegalArgumentException;

// Constant-initialised, so it is valid before and after every dynamic initialiser and destructor.
std::atomic<bool> s_instanceDestroyed{false};

// The destructor body runs before the member factory is destroyed, so the flag is already set
// while the maps are being torn down.
struct InstanceHolder {
    ModelFactory factory;
    ~InstanceHolder() { s_instanceDestroyed = true; }
};

}  // namespace

ModelFactory::ModelFactory() = default;
ModelFactory::~ModelFactory() = default;

ModelFactory& ModelFactory::instance()
{
    // Must come before the static below: once that has been destroyed, returning a reference to it
    // would hand out a dead object.
    if (s_instanceDestroyed)
        throw std::logic_error("Dead Reference Detected");
    // Built on the first call, so static initialisers in other source files can register whatever
    // order they run in.
    static InstanceHolder holder;
    return holder.factory;
}

// ---- creating -------------------------------------------------------------------------------

ModelFactory::Product ModelFactory::create(const std::string& address, std::shared_ptr<IHostInfo> hostInfo) const
{
    const ObjectAddress parsed(address);
    if (parsed == ObjectAddress::UNDEFINED || parsed.domain != "processing")
        VARDUN_THROW(IllegalArgumentException, address + " not found");

    // Group "internal" and type "Volume" give the key "internal.Volume"; the domain is not part of
    // it.
    const auto entry = m_creators.find(parsed.group + "." + parsed.type);
    if (entry == m_creators.end())
        VARDUN_THROW(IllegalArgumentException, address + " not found");

    const Creators& creators = entry->second;
    // The most specific creator wins: text, then counts, then plain. An argument for a type
    // without a text creator is not used, and the choice goes on below.
    if (creators.text && !parsed.argument.empty())
        return creators.text(std::move(hostInfo), parsed.argument);
    // A negative count means not given, and one given count is enough: inputs 2 with outputs -1
    // comes here, and the creator receives the -1 as it is.
    if (creators.count && (parsed.inputs >= 0 || parsed.outputs >= 0))
        return creators.count(std::move(hostInfo), parsed.inputs, parsed.outputs);
    // Reached, for example, by a type that has only a text creator when the address carries no
    // argument.
    if (!creators.plain)
        VARDUN_THROW(IllegalArgumentException, address + " no creator found");
    return creators.plain(std::move(hostInfo));
}

// ---- registering creators -------------------------------------------------------------------

bool ModelFactory::fileCreator(const std::string& typeName, const std::function<void(Creators&)>& store)
{
    Creators& creators = m_creators[typeName];
    // The plain creator closes the entry. Count first and plain second stores both; plain first
    // makes the later count registration return false.
    if (creators.plain)
        return false;
    store(creators);
    return true;
}

bool ModelFactory::registerCreator(const std::string& typeName, Creator creator)
{
    // The lambda runs before fileCreator returns, so capturing by reference is enough.
    return fileCreator(typeName, [&](Creators& creators) { creators.plain = std::move(creator); });
}

bool ModelFactory::registerCreator(const std::string& typeName, CountCreator creator)
{
    return fileCreator(typeName, [&](Creators& creators) { creators.count = std::move(creator); });
}

bool ModelFactory::registerCreator(const std::string& typeName, TextCreator creator)
{
    return fileCreator(typeName, [&](Creators& creators) { creators.text = std::move(creator); });
}

// ---- archive registrations ------------------------------------------------------------------

bool ModelFactory::fileArchiveTypes(const std::string& typeName, OutputRegistration output, InputRegistration input)
{
    // emplace leaves an existing name alone, so the first registration stays. Both maps are filled
    // only here and therefore hold the same names.
    m_outputRegistrations.emplace(typeName, std::move(output));
    m_inputRegistrations.emplace(typeName, std::move(input));
    return true;
}

void ModelFactory::fileClassName(std::type_index type, const std::string& typeName)
{
    // One class may be filed under several names; the search keeps a repeated name from being
    // listed twice.
    auto& names = m_classNames[type];
    if (std::find(names.begin(), names.end(), typeName) == names.end())
        names.push_back(typeName);
}

void ModelFactory::getTypeNames(const ::processing::ProcessAdapter& node, std::vector<std::string>& names) const
{
    // typeid on the reference gives the node's actual class. The match is exact: a class derived
    // from a registered one is not found under its base.
    const auto found = m_classNames.find(std::type_index(typeid(node)));
    if (found != m_classNames.end())
        names.insert(names.end(), found->second.begin(), found->second.end());
}

void ModelFactory::registerTypes(boost::archive::text_oarchive& archive) const
{
    // Boost numbers classes in the order they are registered, so this order has to agree with the
    // loading overload.
    for (const auto& [name, registration] : m_outputRegistrations)
        registration(archive);
}

void ModelFactory::registerTypes(boost::archive::text_iarchive& archive) const
{
    for (const auto& [name, registration] : m_inputRegistrations)
        registration(archive);
}

void ModelFactory::registerType(boost::archive::text_oarchive& archive, const std::string& typeName) const
{
    const auto found = m_outputRegistrations.find(typeName);
    if (found != m_outputRegistrations.end())
        found->second(archive);
}

void ModelFactory::registerType(boost::archive::text_iarchive& archive, const std::string& typeName) const
{
    const auto found = m_inputRegistrations.find(typeName);
    if (found != m_inputRegistrations.end())
        found->second(archive);
}

void ModelFactory::getArchiveTypes(std::vector<std::string>& types) const
{
    // The output map is enough, because the input map has the same keys.
    for (const auto& [name, registration] : m_outputRegistrations)
        types.push_back(name);
}

// ---- type names -----------------------------------------------------------------------------

void ModelFactory::getTypes(std::vector<std::string>& types, const std::string& filter) const
{
    if (filter.empty()) {
        for (const auto& [name, creators] : m_creators)
            types.push_back(name);
        return;
    }
    boost::regex pattern;
    try {
        // Compiled before the loop, so an invalid filter throws before a name has been appended.
        pattern.assign(filter);
    } catch (const boost::regex_error& error) {
        VARDUN_THROW(IllegalArgumentException, "invalid type filter " + filter + ": " + error.what());
    }
    for (const auto& [name, creators] : m_creators) {
        // The whole name has to match: "Volume" does not select "internal.Volume", while
        // ".*Volume" does.
        if (boost::regex_match(name, pattern))
            types.push_back(name);
    }
}

}  // namespace kel::processing
