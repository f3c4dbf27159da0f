#include "processing/model/ParameterConnection.h"

#include <functional>
#include <iterator>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>

#include "processing/StatePointerShortcuts.h"
#include "processing/parameter/ExpConnection.h"
#include "processing/parameter/InverseConnection.h"
#include "processing/parameter/LogConnection.h"
#include "processing/parameter/MinMaxConnection.h"
#include "processing/parameter/MultiplierConnection.h"
#include "processing/parameter/OffsetConnection.h"
#include "processing/parameter/Parameter.h"
#include "processing/parameter/ParameterConnection.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing {

namespace {

namespace op = ::processing::parameter;

struct OperatorKind {
    const char* name;
    std::function<ParameterConnection::OperatorPtr()> make;
};

// The order in which names are tried and offered.
const std::vector<OperatorKind>& operatorKinds()
{
    static const std::vector<OperatorKind> kinds{
        {"Inverse Operator", [] { return std::make_shared<op::InverseConnection>(); }},
        {"LOG Operator", [] { return std::make_shared<op::LogConnection>(); }},
        {"EXP Operator", [] { return std::make_shared<op::ExpConnection>(); }},
        {"Offset Operator", [] { return std::make_shared<op::OffsetConnection>(); }},
        {"Multiplier Operator", [] { return std::make_shared<op::MultiplierConnection>(); }},
        {"MinMax Operator", [] { return std::make_shared<op::MinMaxConnection>(); }},
    };
    return kinds;
}

}  // namespace

ParameterConnection::ParameterConnection() = default;

ParameterConnection::~ParameterConnection()
{
    m_parameters.clear();
    m_operators.clear();
    m_connection.reset();
    m_target.reset();
    m_source.reset();
}

std::shared_ptr<ParameterConnection> ParameterConnection::create(std::shared_ptr<IParameter> source,
                                                                 std::shared_ptr<IParameter> target)
{
    auto sourceAdapter = std::dynamic_pointer_cast<ParameterAdapter>(source);
    auto targetAdapter = std::dynamic_pointer_cast<ParameterAdapter>(target);
    // A processing connection needs two parameters; anything else would fail later, far from here.
    if (!sourceAdapter || !targetAdapter || !sourceAdapter->getParameter() || !targetAdapter->getParameter())
        return {};
    auto connection = makeModelObject<ParameterConnection>();
    connection->m_source = sourceAdapter;
    connection->m_target = targetAdapter;
    connection->m_connection =
        op::ParameterConnection::create(sourceAdapter->getParameter(), targetAdapter->getParameter());
    connection->wrapConnectionParameters();
    targetAdapter->setValue(sourceAdapter->getValue());
    return connection;
}

std::shared_ptr<ParameterConnection> ParameterConnection::wrap(const std::shared_ptr<op::ParameterConnection>& existing,
                                                               std::shared_ptr<IParameter> source,
                                                               std::shared_ptr<IParameter> target)
{
    auto sourceAdapter = std::dynamic_pointer_cast<ParameterAdapter>(source);
    auto targetAdapter = std::dynamic_pointer_cast<ParameterAdapter>(target);
    if (!existing || !sourceAdapter || !targetAdapter || sourceAdapter->getParameter() != existing->getSource() ||
        targetAdapter->getParameter() != existing->getTarget())
        return {};
    auto connection = makeModelObject<ParameterConnection>();
    connection->m_source = sourceAdapter;
    connection->m_target = targetAdapter;
    connection->m_connection = existing;
    connection->wrapConnectionParameters();
    for (const auto& created : existing->getOperators())
        if (created)
            connection->fileOperator(created);
    return connection;
}

void ParameterConnection::getOperatorNames(std::vector<std::string>& names)
{
    names.reserve(names.size() + operatorKinds().size());
    for (const auto& kind : operatorKinds())
        names.emplace_back(kind.name);
}

ParameterConnection::OperatorPtr ParameterConnection::createOperator(const std::string& name)
{
    for (const auto& kind : operatorKinds())
        if (name == kind.name)
            return kind.make();
    return {};
}

void ParameterConnection::wrapConnectionParameters()
{
    for (int i = 0; i < m_connection->getNumParameters(); ++i)
        if (auto adapter = ParameterAdapter::create(m_connection->getParameter(i)))
            m_parameters.emplace(".", adapter);
}

void ParameterConnection::addOperator(const std::string& name)
{
    auto created = createOperator(name);
    if (!created)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException, "invalid operator: " + name);
    m_connection->addOperator(created);
    fileOperator(created);
}

void ParameterConnection::fileOperator(const OperatorPtr& created)
{
    m_operators.push_back(created);
    if (auto* withParameters = dynamic_cast<op::HasParameter*>(created.get()))
        for (int i = 0; i < withParameters->getNumParameters(); ++i)
            if (auto adapter = ParameterAdapter::create(withParameters->getParameter(i)))
                m_parameters.emplace(created->getDisplayName(), adapter);
}

void ParameterConnection::removeOperatorAt(int index)
{
    if (index < 0 || index >= getNumOperators())
        return;
    const OperatorPtr removed = m_operators[static_cast<std::size_t>(index)];
    m_connection->removeOperator(removed);
    m_operators.erase(m_operators.begin() + index);
    if (auto* withParameters = dynamic_cast<op::HasParameter*>(removed.get()))
        for (int i = 0; i < withParameters->getNumParameters(); ++i)
            removeParameterAdapter(withParameters->getParameter(i));
}

void ParameterConnection::removeParameterAdapter(const std::shared_ptr<op::Parameter>& parameter)
{
    for (auto it = m_parameters.begin(); it != m_parameters.end(); ++it)
        if (it->second && it->second->getParameter() == parameter) {
            m_parameters.erase(it);
            return;
        }
}

std::string ParameterConnection::getOperatorName(int index) const
{
    if (index < 0 || index >= getNumOperators() || !m_operators[static_cast<std::size_t>(index)])
        return {};
    return m_operators[static_cast<std::size_t>(index)]->getDisplayName();
}

bool ParameterConnection::removeFrom(std::shared_ptr<IModelController>)
{
    return true;
}

bool ParameterConnection::notifyRemove()
{
    bool agreed = true;
    for (const auto& [group, adapter] : m_parameters)
        if (adapter)
            agreed = adapter->notifyRemove() && agreed;
    return agreed && ModelObject::notifyRemove();
}

void ParameterConnection::notifyRemoved()
{
    for (const auto& [group, adapter] : m_parameters)
        if (adapter)
            adapter->notifyRemoved();
    ModelObject::notifyRemoved();
}

void ParameterConnection::getParameterGroups(std::set<std::string>& groups) const
{
    for (auto it = m_parameters.begin(); it != m_parameters.end(); it = m_parameters.upper_bound(it->first))
        groups.insert(it->first);
}

void ParameterConnection::getParameters(const std::string& group, ParameterList& parameters) const
{
    if (group == "*") {
        parameters.reserve(parameters.size() + m_parameters.size());
        for (const auto& entry : m_parameters)
            parameters.push_back(entry.second);
        return;
    }
    const auto [first, last] = m_parameters.equal_range(group);
    parameters.reserve(parameters.size() + static_cast<std::size_t>(std::distance(first, last)));
    for (auto it = first; it != last; ++it)
        parameters.push_back(it->second);
}

template <class Archive>
void ParameterConnection::save(Archive& archive, const unsigned int) const
{
    archive << boost::serialization::base_object<IParameterConnection>(*this);
    archive << m_source;
    archive << m_target;
    archive << m_parameters;
    archive << m_connection;
    archive << m_operators;
}

template <class Archive>
void ParameterConnection::load(Archive& archive, const unsigned int version)
{
    archive >> boost::serialization::base_object<IParameterConnection>(*this);
    archive >> m_source;
    archive >> m_target;
    archive >> m_parameters;
    archive >> m_connection;
    if (version >= 1)
        archive >> m_operators;
    // A damaged record must not leave a connection that crashes its first user.
    if (!m_source || !m_target || !m_connection)
        VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "damaged parameter connection record");
    for (const auto& entry : m_parameters)
        if (!entry.second)
            VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "damaged parameter connection record");
    for (const auto& entry : m_operators)
        if (!entry)
            VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "damaged parameter connection record");
}

template <class Archive>
void ParameterConnection::serialize(Archive& archive, const unsigned int version)
{
    boost::serialization::split_member(archive, *this, version);
}

template void ParameterConnection::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ParameterConnection::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::processing
