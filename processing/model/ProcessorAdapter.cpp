/*
 * Presents one processing node to the model layer through adapters. setProcessor takes the node
 * and files adapters for its parameters in m_parameterGroups, a two-way table between group name
 * and adapter, while m_parameterAdapters finds the one adapter already made for a parameter.
 * m_inputs and m_outputs hold node adapters by index and may have empty slots. Adding an input or
 * output grows the processor first, then addedNode stores the adapter, looks for new parameters
 * and fires the event. An archive carries the processor, both node lists and the table; the
 * parameter map is rebuilt after reading.
 */
#include "processing/model/ProcessorAdapter.h"

#include <algorithm>

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "processing/model/IModelController.h"
#include "processing/model/IPlugin.h"
#include "processing/node/MidiEventProcessor.h"
#include "processing/node/ProcessAdapter.h"
#include "processing/node/VariableInputAdapter.h"
#include "processing/node/VariableOutputAdapter.h"
#include "processing/parameter/HasParameter.h"
#include "processing/parameter/Parameter.h"
#include "vardun/com/exceptions/Exceptions.h"

namespace kel::processing {

namespace {

// Group of parameters whose group text is empty; refreshParameters also counts the entries under
// this key to see whether parameters were added.
const std::string kOwnGroup = ".";

std::string groupOf(const ::processing::parameter::Parameter& parameter)
{
    const std::string group = parameter.getGroupText();
    return group.empty() ? kOwnGroup : group;
}

}  // namespace

ProcessorAdapter::ProcessorAdapter() = default;

// Lets go of the adapters before the processor they were made for. This equals the reverse order
// of declaration, but spelled out it does not change when members are moved in the class.
ProcessorAdapter::~ProcessorAdapter()
{
    m_parameterAdapters.clear();
    m_parameterGroups.clear();
    m_outputs.clear();
    m_inputs.clear();
    m_processor.reset();
}

std::shared_ptr<ProcessorAdapter> ProcessorAdapter::create(std::shared_ptr<::processing::ProcessAdapter> processor)
{
    auto adapter = makeModelObject<ProcessorAdapter>();
    adapter->setProcessor(std::move(processor));
    return adapter;
}

// ---- ModelObject ----------------------------------------------------------------------------

bool ProcessorAdapter::removeFrom(std::shared_ptr<IModelController> controller)
{
    if (!controller)
        return false;
    return controller->removeProcessor(getPtr());
}

void ProcessorAdapter::setName(const std::string& name)
{
    // Without a processor there is nowhere to keep a name, so the text is dropped.
    if (m_processor)
        m_processor->setNameAsGiven(name);
}

std::string ProcessorAdapter::getName() const
{
    return m_processor ? m_processor->getName() : std::string();
}

bool ProcessorAdapter::notifyRemove()
{
    bool agreed = true;
    for (const NodeList* list : {&m_inputs, &m_outputs})
        for (const auto& node : *list)
            if (node)
                agreed = node->notifyRemove() && agreed;
    // The left view lists the adapters of all groups, and an adapter occurs in it once, so none is
    // asked twice.
    for (const auto& relation : m_parameterGroups.left)
        if (relation.second)
            agreed = relation.second->notifyRemove() && agreed;
    return agreed && ModelObject::notifyRemove();
}

void ProcessorAdapter::notifyRemoved()
{
    for (const NodeList* list : {&m_inputs, &m_outputs})
        for (const auto& node : *list)
            if (node)
                node->notifyRemoved();
    for (const auto& relation : m_parameterGroups.left)
        if (relation.second)
            relation.second->notifyRemoved();
    ModelObject::notifyRemoved();
}

void ProcessorAdapter::getParameterGroups(std::set<std::string>& groups) const
{
    const auto& table = m_parameterGroups.left;
    // Jumps from one group name to the next instead of visiting every entry: with two parameters
    // under "." and three under "editor" the loop runs twice.
    for (auto it = table.begin(); it != table.end(); it = table.upper_bound(it->first))
        groups.insert(it->first);
}

void ProcessorAdapter::getParameters(const std::string& group, ParameterList& parameters) const
{
    // Results are appended; what the caller's list already holds stays. The name "*" selects the
    // whole table, and an unknown group gives an empty range and adds nothing.
    const auto& table = m_parameterGroups.left;
    if (group == "*") {
        parameters.reserve(parameters.size() + table.size());
        for (const auto& relation : table)
            parameters.push_back(relation.second);
        return;
    }
    const auto [first, last] = table.equal_range(group);
    parameters.reserve(parameters.size() + static_cast<std::size_t>(std::distance(first, last)));
    for (auto it = first; it != last; ++it)
        parameters.push_back(it->second);
}

// ---- IProcessor -----------------------------------------------------------------------------

std::shared_ptr<IProcessor> ProcessorAdapter::getPtr() const
{
    return std::dynamic_pointer_cast<IProcessor>(getSelf());
}

// Asked of the processor on every call, since m_inputs can be shorter than the real number of
// inputs until one is requested.
int ProcessorAdapter::getNumInputs() const
{
    return m_processor ? m_processor->getNumInputNodes() : 0;
}

int ProcessorAdapter::getNumOutputs() const
{
    return m_processor ? m_processor->getNumOutputNodes() : 0;
}

std::shared_ptr<INode> ProcessorAdapter::nodeAt(NodeList& list, int count, int index, bool input)
{
    // The node's own lookup raises its index error before the list is touched.
    std::shared_ptr<::processing::ProcessorNode> node;
    if (input)
        node = m_processor->getInputNode(index);
    else
        node = m_processor->getOutputNode(index);
    // Brings the list to the processor's present count, filling new slots with null. With 4 inputs
    // and an empty list, asking for index 2 leaves slots 0, 1 and 3 null, and they are filled when
    // first requested. A repeated request returns the same adapter.
    list.resize(static_cast<std::size_t>(count));
    auto& element = list[static_cast<std::size_t>(index)];
    if (!element)
        element = NodeAdapter::create(std::move(node));
    return element;
}

std::shared_ptr<INode> ProcessorAdapter::getInput(int index)
{
    if (!m_processor)
        return {};
    return nodeAt(m_inputs, getNumInputs(), index, true);
}

std::shared_ptr<INode> ProcessorAdapter::getOutput(int index)
{
    if (!m_processor)
        return {};
    return nodeAt(m_outputs, getNumOutputs(), index, false);
}

bool ProcessorAdapter::hasVariableInputs() const
{
    // The processor's type decides. dynamic_cast of a null pointer gives null, so an adapter
    // without a processor answers false; addInput and addOutput rely on the same rule.
    return dynamic_cast<::processing::VariableInputAdapter*>(m_processor.get()) != nullptr;
}

bool ProcessorAdapter::hasVariableOutputs() const
{
    return dynamic_cast<::processing::VariableOutputAdapter*>(m_processor.get()) != nullptr;
}

std::shared_ptr<INode> ProcessorAdapter::addedNode(NodeList& list, int count,
                                                   std::shared_ptr<::processing::ProcessorNode> node)
{
    // Filed at the new node's own number, whatever the list held before, so getInput(i) and the
    // added adapter never disagree.
    auto adapter = NodeAdapter::create(node);
    list.resize(static_cast<std::size_t>(count));
    // The last slot is only the fallback for a node found in neither of the processor's lists.
    std::size_t index = list.size() - 1;
    if (m_processor) {
        // One search serves both directions, because a new node is in either the inputs or the
        // outputs. The pointer comparison needs node intact, which is why it was copied, not
        // moved, into the adapter above.
        const auto& inputs = m_processor->getInputNodes();
        const auto& outputs = m_processor->getOutputNodes();
        if (auto it = std::find(inputs.begin(), inputs.end(), node); it != inputs.end())
            index = static_cast<std::size_t>(it - inputs.begin());
        else if (auto out = std::find(outputs.begin(), outputs.end(), node); out != outputs.end())
            index = static_cast<std::size_t>(out - outputs.begin());
    }
    list[index] = adapter;
    // Slot and parameters are up to date before the event goes out, so a listener that calls
    // getInput or getParameters from its handler already sees the new state.
    refreshParameters();
    vardun::com::events::EventSender<IOChangedEvent>::fireEvent(static_cast<void*>(this), IOChangedEvent{getPtr()});
    return adapter;
}

std::shared_ptr<INode> ProcessorAdapter::addInput()
{
    auto* variable = dynamic_cast<::processing::VariableInputAdapter*>(m_processor.get());
    if (variable == nullptr)
        return {};
    auto node = variable->addInput();
    // A processor that declines to grow ends the call here, with the list unchanged and no event
    // sent.
    if (!node)
        return {};
    // getNumInputs() is read after the processor has grown, so the count already includes the new
    // node and the list gets a slot for it.
    return addedNode(m_inputs, getNumInputs(), std::move(node));
}

std::shared_ptr<INode> ProcessorAdapter::addOutput()
{
    auto* variable = dynamic_cast<::processing::VariableOutputAdapter*>(m_processor.get());
    if (variable == nullptr)
        return {};
    auto node = variable->addOutput();
    if (!node)
        return {};
    return addedNode(m_outputs, getNumOutputs(), std::move(node));
}

std::string ProcessorAdapter::getStatusText() const
{
    return m_processor ? m_processor->getText() : std::string();
}

boost::signals2::connection ProcessorAdapter::addIOChangedListener(IOChangedListener listener)
{
    return vardun::com::events::EventSender<IOChangedEvent>::addEventListener(std::move(listener));
}

boost::signals2::connection ProcessorAdapter::addIOChangedListener(IOChangedListener listener,
                                                                   std::weak_ptr<void> tracked)
{
    return vardun::com::events::EventSender<IOChangedEvent>::addTrackedEventListener(std::move(listener), tracked);
}

boost::signals2::connection ProcessorAdapter::addPropertyChangedListener(PropertyChangedListener listener)
{
    // The listener is attached to the processor, not to this adapter, so without one there is
    // nothing to connect to and the returned connection is not connected. A processor set later
    // does not take over listeners registered with the previous one.
    if (!m_processor)
        return {};
    return m_processor->addPropertyListener(std::move(listener));
}

boost::signals2::connection ProcessorAdapter::addPropertyChangedListener(PropertyChangedListener listener,
                                                                         std::weak_ptr<void> tracked)
{
    if (!m_processor)
        return {};
    using Sender = vardun::com::events::EventSender<vardun::com::events::PropertyChanged>;
    // The cast picks the processor's PropertyChanged sender among its bases.
    return static_cast<Sender&>(*m_processor).addTrackedEventListener(std::move(listener), tracked);
}

// ---- Parameters -----------------------------------------------------------------------------

void ProcessorAdapter::setProcessor(std::shared_ptr<::processing::ProcessAdapter> processor)
{
    m_processor = std::move(processor);
    fileParameters();
}

// A null parameter yields no adapter and is skipped. The right side of the table is a set, so an
// adapter that is already filed keeps its first group and the insert does nothing.
void ProcessorAdapter::fileParameter(const std::string& group, const ParameterPtr& parameter)
{
    if (auto adapter = getParameterAdapter(parameter))
        m_parameterGroups.insert(ParameterGroups::value_type(group, adapter));
}

// The order of the blocks matters when a parameter is offered twice: if the MIDI channel parameter
// also appears in the ordinary list with an empty group text, it is filed under "." and the later
// "midi config" insert has no effect.
void ProcessorAdapter::fileParameters()
{
    auto* node = m_processor.get();
    if (node == nullptr)
        return;
    if (auto* owner = dynamic_cast<::processing::parameter::HasParameter*>(node)) {
        const int count = owner->getNumParameters();
        // Checked here because groupOf dereferences the parameter; the blocks below pass a fixed
        // group and leave the null check to fileParameter.
        for (int i = 0; i < count; ++i)
            if (auto parameter = owner->getParameter(i))
                fileParameter(groupOf(*parameter), parameter);
    }
    if (auto* owner = dynamic_cast<::processing::parameter::HasOutParameter*>(node)) {
        const int count = owner->getNumOutParameters();
        for (int i = 0; i < count; ++i)
            fileParameter("output parameter", owner->getOutParameter(i));
    }
    if (auto* midi = dynamic_cast<::processing::MidiEventProcessor*>(node)) {
        fileParameter("midi config", midi->getMidiChannelParameter());
        fileParameter("midi config", midi->getSendMidiParameter());
    }
    if (auto* plugin = dynamic_cast<IPlugin*>(node)) {
        fileParameter("editor", plugin->getEditorX());
        fileParameter("editor", plugin->getEditorY());
    }
}

std::shared_ptr<ParameterAdapter> ProcessorAdapter::getParameterAdapter(const ParameterPtr& parameter)
{
    if (!parameter)
        return {};
    // operator[] creates an empty slot on first use, which is filled at once. The shared key keeps
    // the parameter alive, so its address cannot come to mean another parameter while the entry
    // exists.
    auto& adapter = m_parameterAdapters[parameter];
    if (!adapter)
        adapter = ParameterAdapter::create(parameter);
    return adapter;
}

void ProcessorAdapter::refreshParameters()
{
    auto* owner = dynamic_cast<::processing::parameter::HasParameter*>(m_processor.get());
    if (owner == nullptr)
        return;
    const int count = owner->getNumParameters();
    // A shortcut for processors whose parameters all lie under ".": with 3 filed and 3 reported
    // nothing is done, with 4 reported the loop runs and files the fourth. When some parameters
    // have a group text of their own the numbers differ and the loop runs each time, but it skips
    // what is already filed.
    if (static_cast<std::size_t>(count) == m_parameterGroups.left.count(kOwnGroup))
        return;
    for (int i = 0; i < count; ++i)
        fileParameterIfMissing(owner->getParameter(i));
}

void ProcessorAdapter::fileParameterIfMissing(const ParameterPtr& parameter)
{
    auto adapter = getParameterAdapter(parameter);
    // Looks the adapter up in the right view, whatever its group. The test of adapter comes first
    // and also covers a null parameter, so groupOf never dereferences null.
    if (adapter && m_parameterGroups.right.find(adapter) == m_parameterGroups.right.end())
        m_parameterGroups.insert(ParameterGroups::value_type(groupOf(*parameter), adapter));
}

// Without these entries getParameterAdapter would make a second adapter for a parameter read from
// an archive, and fileParameterIfMissing, not finding that one in the table, would file the
// parameter twice.
void ProcessorAdapter::refillParameterCache()
{
    m_parameterAdapters.clear();
    for (const auto& relation : m_parameterGroups.left)
        if (relation.second && relation.second->getParameter())
            m_parameterAdapters.emplace(relation.second->getParameter(), relation.second);
}

template <class Archive>
void ProcessorAdapter::serialize(Archive& archive, const unsigned int version)
{
    archive & boost::serialization::base_object<IProcessor>(*this);
    // The sequence of these statements is the stored format, shared by writing and reading. Null
    // elements in the node lists are normal: they are slots nobody has asked for yet.
    archive & m_processor;
    archive & m_inputs;
    archive & m_outputs;
    // On reading, version is the one stored with the record; on writing it is the class's current
    // version, 1, so this branch serves only the reading of older states.
    if (version == 0) {
        // States written before version 1 hold the table in the container's own form.
        archive & m_parameterGroups;
    } else if constexpr (Archive::is_saving::value) {
        // A plain list of (group, adapter): the container's own form restores its second order
        // through pointers to its entries, which a checking reader cannot tell from a pointer to
        // an object of another class, and refuses.
        std::size_t count = m_parameterGroups.size();
        archive & count;
        for (const auto& relation : m_parameterGroups.left) {
            archive & relation.first;
            archive & relation.second;
        }
    } else {
        std::size_t count = 0;
        archive & count;
        // Entries the object held before reading must not mix with the stored ones.
        m_parameterGroups.clear();
        for (std::size_t i = 0; i < count; ++i) {
            std::string group;
            std::shared_ptr<ParameterAdapter> adapter;
            archive & group;
            archive & adapter;  // a missing one is refused below
            // Null is accepted as a key here, and several nulls collapse into one entry, which is
            // enough for the check after the loop to find.
            m_parameterGroups.insert(ParameterGroups::value_type(std::move(group), std::move(adapter)));
        }
    }
    // Both stored forms pass through these checks before the parameter map is rebuilt from the
    // table.
    if constexpr (Archive::is_loading::value) {
        if (!m_processor)
            VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "damaged processor adapter record");
        for (const auto& relation : m_parameterGroups.left)
            if (!relation.second)
                VARDUN_THROW(vardun::com::exceptions::IllegalStateException, "damaged processor adapter record");
        refillParameterCache();
    }
}

// The template's body is visible only in this source file, so an archive type other than these two
// needs its own instantiation here.
template void ProcessorAdapter::serialize(boost::archive::text_oarchive&, const unsigned int);
template void ProcessorAdapter::serialize(boost::archive::text_iarchive&, const unsigned int);

}  // namespace kel::processing
