/*
 * Builds an adapter's ring of nodes, edits its input and output lists, and saves and restores the
 * whole. Every node is created with a plain pointer back to the adapter, while the adapter holds
 * the nodes through shared pointers, so ownership runs one way only. Adding or removing a node
 * here changes just the list, and the caller must bring the graph into line.
 */
#include "processing/node/ProcessAdapter.h"

#include <algorithm>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/weak_ptr.hpp>

#include "com/qebError/QEBError.h"
#include "processing/StatePointerShortcuts.h"
#include "processing/node/IHostInfo.h"
#include "processing/node/ProcessAdapterNode.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace processing {

ProcessAdapter::ProcessAdapter() : PObject("unnamed") {}

ProcessAdapter::ProcessAdapter(const std::shared_ptr<kel::processing::IHostInfo>& hostInfo, int nIn, int nOut)
    : PObject("unnamed"), m_hostInfo(hostInfo)
{
    // Negative counts are clamped before the cast, since -1 as a size_t would ask for an enormous
    // list. The loops below then run zero times for such a count.
    m_outputNodes.resize(static_cast<std::size_t>(std::max(nOut, 0)));
    m_inputNodes.resize(static_cast<std::size_t>(std::max(nIn, 0)));
    // The nodes get `this` while the adapter is still under construction, so their constructors
    // may store the pointer but not call through it.
    m_adapterNode = makeObject<ProcessAdapterNode>(this);
    for (int i = 1; i <= nIn; ++i)
        m_inputNodes[static_cast<std::size_t>(i - 1)] =
            makeObject<InputNode>("ProcessAdapter InputNode(" + std::to_string(i) + ")", this);
    for (int i = 1; i <= nOut; ++i)
        m_outputNodes[static_cast<std::size_t>(i - 1)] =
            makeObject<OutputNode>("ProcessAdapter OutputNode(" + std::to_string(i) + ")", this);
}

ProcessAdapter::~ProcessAdapter() = default;

void ProcessAdapter::processResolved(Frames&, Frames*, bool, int)
{
    // Reached when a class reports processesResolved but overrides neither processResolved nor
    // resolvedCall, because the default resolvedCall leads here.
    VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "processResolved without processesOutOfPlace");
}

void ProcessAdapter::throwNodeIndex(bool input)
{
    if (input)
        QEB_THROW(com::qebError::IndexOutOfBoundException, "OutOfBound-InputNodes");
    // Reached only for outputs, as the throw above leaves the function.
    QEB_THROW(com::qebError::IndexOutOfBoundException, "OutOfBound-OutputNodes");
}

std::shared_ptr<ProcessAdapter::InputNode> ProcessAdapter::addInputNode(const std::string& name)
{
    auto node = makeObject<InputNode>(name, this);
    // The new node takes the highest index, so existing indices stay valid, but references from
    // getInputNode may dangle once the vector grows.
    m_inputNodes.push_back(node);
    return node;
}

std::shared_ptr<ProcessAdapter::OutputNode> ProcessAdapter::addOutputNode(const std::string& name)
{
    auto node = makeObject<OutputNode>(name, this);
    m_outputNodes.push_back(node);
    return node;
}

void ProcessAdapter::removeInputNode(const std::shared_ptr<InputNode>& node)
{
    auto it = std::find(m_inputNodes.begin(), m_inputNodes.end(), node);
    // Erasing moves later nodes down one index: after removing node 1 of 0, 1, 2, the former node
    // 2 answers to index 1. The names keep their old numbers.
    if (it != m_inputNodes.end())
        m_inputNodes.erase(it);
}

void ProcessAdapter::removeOutputNode(const std::shared_ptr<OutputNode>& node)
{
    auto it = std::find(m_outputNodes.begin(), m_outputNodes.end(), node);
    if (it != m_outputNodes.end())
        m_outputNodes.erase(it);
}

int ProcessAdapter::getAdapterNodeConsumerCount() const
{
    // The adapter node is null in an adapter made by the archive constructor until its record is
    // read.
    return m_adapterNode ? m_adapterNode->getConsumerCount() : 0;
}

template <class Archive>
void ProcessAdapter::serialize(Archive& ar, const unsigned int)
{
    // Fields are read back by position, so this order is the file format and must stay the same
    // for saving and loading.
    ar & boost::serialization::base_object<PObject>(*this);
    ar & m_hostInfo;
    ar & m_inputNodes;
    ar & m_outputNodes;
    ar & m_adapterNode;
}

template void ProcessAdapter::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ProcessAdapter::serialize(boost::archive::text_iarchive&, const unsigned int);

template <class Archive>
void ProcessAdapter::PortNode::serializeOwner(Archive& ar)
{
    // The nodes are reached from the adapter's own record, so this pointer closes a cycle; pointer
    // tracking resolves it to the adapter being read instead of a second one.
    ar & m_owner;
}

template <class Archive>
void ProcessAdapter::InputNode::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<NOPNode>(*this);
    serializeOwner(ar);
}

template <class Archive>
void ProcessAdapter::OutputNode::serialize(Archive& ar, const unsigned int)
{
    ar & boost::serialization::base_object<NOPNode>(*this);
    serializeOwner(ar);
}

// The template bodies live in this source file, so another archive type needs its own
// instantiation here to link.
template void ProcessAdapter::InputNode::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ProcessAdapter::InputNode::serialize(boost::archive::text_iarchive&, const unsigned int);
template void ProcessAdapter::OutputNode::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ProcessAdapter::OutputNode::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace processing
