/*
 * Turns requests on model objects into changes of the processing graph and wraps the results in
 * adapters. A typical edit unwraps its arguments to the graph's own nodes or parameters, takes the
 * janitor from m_graph, performs the operation and drops the janitor to end its part of the
 * transaction. Without a graph, the methods that need one answer empty, zero or false. Adapters
 * for entries, exits and host parameters are kept by index, so a repeated request gives the same
 * object until setGraph drops it.
 */
#include "processing/model/ModelController.h"

#include <stdexcept>

#include "processing/graph/Graph.h"
#include "processing/graph/GraphJanitor.h"
#include "processing/hosting/ShellPluginException.h"
#include "processing/model/IPlugin.h"
#include "processing/model/ModelFactory.h"
#include "processing/model/NodeAdapter.h"
#include "processing/model/NodeConnection.h"
#include "processing/model/ObjectAddress.h"
#include "processing/model/ParameterAdapter.h"
#include "processing/model/ParameterConnection.h"
#include "processing/model/PluginAdapter.h"
#include "processing/model/ProcessorAdapter.h"
#include "processing/node/NOPNode.h"
#include "processing/parameter/Parameter.h"

namespace kel::processing {

namespace {

// The janitor's answer for a completed operation; any other value is treated as a refusal.
constexpr int kDone = 0;

}  // namespace

ModelController::ModelController() = default;

// The cached adapters are released first, while this controller still holds its graph.
ModelController::~ModelController()
{
    m_hostParameters.clear();
    m_exits.clear();
    m_entries.clear();
    m_graph.reset();
}

std::shared_ptr<ModelController> ModelController::create()
{
    // The constructor is private, so std::make_shared cannot reach it. m_self is weak and does not
    // keep the controller alive.
    std::shared_ptr<ModelController> controller(new ModelController());
    controller->m_self = controller;
    return controller;
}

void ModelController::setGraph(std::shared_ptr<::processing::Graph> graph)
{
    // Compared before the move below, which leaves the argument empty.
    const bool other = graph != m_graph;
    m_graph = std::move(graph);
    // Unbinding leaves the caches filled, but lookups test m_graph before they touch them. The
    // next non-empty graph differs from the empty pointer, so it clears them even if it is the
    // graph that was bound before.
    if (!m_graph)
        return;
    m_hostParameters.clear();
    // Clearing first makes every slot empty; resize alone would keep the adapters already made.
    // The size taken here is also the limit getHostParameter checks against.
    m_hostParameters.resize(m_graph->getNumHostParameters());
    // Adapters of the old graph's entries and exits would hand scripts nodes that no longer run.
    if (other) {
        m_entries.clear();
        m_exits.clear();
    }
}

std::shared_ptr<IHostInfo> ModelController::getHostInfo() const
{
    return m_graph ? m_graph->getHostInfo() : nullptr;
}

int ModelController::getGraphDelay() const
{
    if (!m_graph || !m_graph->getTerminatorNode())
        return 0;
    return m_graph->getTerminatorNode()->getDelay();
}

void ModelController::updateGraph()
{
    if (!m_graph)
        return;
    // A transaction without edits: dropping the janitor triggers the reordering. Inside a batch of
    // the same thread that waits until the batch handle is dropped.
    auto janitor = m_graph->getJanitor();
    janitor.reset();
}

std::shared_ptr<void> ModelController::beginBatch()
{
    if (!m_graph)
        return {};
    // As shared_ptr<void> the handle hides the janitor's type but still destroys it properly when
    // the last copy goes.
    return m_graph->getJanitor();
}

// ---- Creating processors and plug-ins -------------------------------------------------------

std::shared_ptr<IProcessor> ModelController::createProcessor(const std::string& address, bool connectToOutput)
{
    if (!m_graph)
        return {};
    try {
        // The handlers below run after unwinding has already dropped any janitor taken inside this
        // call.
        return createProcessorUnchecked(address, connectToOutput);
    } catch (const ::processing::ShellPluginException&) {
        // This handler has to stand before the std::exception one, or a shell exception derived
        // from that would lose its type and whatever it carries.
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error("creating " + address + " failed: " + e.what());
    } catch (...) {
        throw std::runtime_error("creating " + address + " failed: unknown error.");
    }
}

std::shared_ptr<IProcessor> ModelController::createProcessorUnchecked(const std::string& address, bool connectToOutput)
{
    // Only the type part decides here; domain and group are checked later by the factory. The
    // plug-in route makes no connection to the output.
    if (ObjectAddress(address).type == "Plugin")
        return createPlugin(address);

    auto janitor = m_graph->getJanitor();
    auto processor = ModelFactory::instance().create(address, getHostInfo());
    // Nothing enters the graph that would stay there without a model object.
    if (!processor)
        return {};
    // The output is looked up before the node is added, so an index error leaves the graph without
    // the new node.
    std::shared_ptr<::processing::ProcessorNode> output;
    if (connectToOutput)
        output = processor->getOutputNode(0);  // a processor without outputs raises its index error here
    janitor->addProcessAdapter(processor);
    if (output)
        janitor->connect(output, m_graph->getOutputNode(0));
    auto adapter = ProcessorAdapter::create(processor);
    janitor.reset();
    return adapter;
}

std::shared_ptr<IProcessor> ModelController::createPlugin(const std::string& address)
{
    // Tested again because this method is public and can be called without going through
    // createProcessor.
    if (!m_graph)
        return {};
    // The node is made before the janitor is taken, so outside a batch the creation itself does
    // not hold the graph's transaction.
    auto node = ModelFactory::instance().create(address, getHostInfo());
    // A node of another kind is released on return, before the graph has seen it.
    if (!node || dynamic_cast<IPlugin*>(node.get()) == nullptr)
        return {};
    auto janitor = m_graph->getJanitor();
    const int answer = janitor->addProcessAdapter(node);
    janitor.reset();
    if (answer != kDone)
        return {};
    auto adapter = PluginAdapter::create();
    adapter->setProcessor(node);
    return adapter;
}

// ---- Parameters -----------------------------------------------------------------------------

int ModelController::getNumHostParameters() const
{
    return m_graph ? static_cast<int>(m_graph->getNumHostParameters()) : 0;
}

std::shared_ptr<IParameter> ModelController::getHostParameter(std::uint32_t index)
{
    // The limit is the cache size set by setGraph, not the graph's present count.
    if (!m_graph || index >= m_hostParameters.size())
        return {};
    // A reference to the slot, so the assignment below fills the cache. If no adapter could be
    // made, the slot stays empty and the next call tries again.
    auto& element = m_hostParameters[index];
    if (!element) {
        element = ParameterAdapter::create(m_graph->getHostParameter(index));
        if (element)
            element->markHostParameter();
    }
    return element;
}

std::shared_ptr<IParameter> ModelController::createParameter()
{
    if (!m_graph)
        return {};
    auto parameter = ::processing::parameter::Parameter::create(0);
    auto janitor = m_graph->getJanitor();
    // The graph becomes an owner of the parameter; without that, only the adapter returned below
    // would refer to it from here.
    const int answer = janitor->takeOwnership(parameter);
    janitor.reset();
    if (answer != kDone)
        return {};
    return ParameterAdapter::create(parameter);
}

bool ModelController::removeParameter(std::shared_ptr<IParameter> parameter)
{
    auto adapter = std::dynamic_pointer_cast<ParameterAdapter>(parameter);
    if (!adapter || !m_graph)
        return false;
    // Host parameters stay with the graph: the call answers true and changes nothing. The mark
    // tested here is set in getHostParameter.
    if (adapter->isHostParameter())
        return true;
    auto janitor = m_graph->getJanitor();
    const int answer = janitor->releaseOwnership(adapter->getParameter());
    janitor.reset();
    return answer == kDone;
}

std::shared_ptr<IConnection> ModelController::connectParameters(std::shared_ptr<IParameter> source,
                                                                std::shared_ptr<IParameter> destination)
{
    // Needs no graph and takes no janitor here; both ends are handed on to the connection.
    return ParameterConnection::create(std::move(source), std::move(destination));
}

void ModelController::addOperator(std::shared_ptr<IConnection> connection, const std::string& operatorName)
{
    // Connections of another kind, and an empty pointer, are ignored without a report.
    if (auto parameterConnection = std::dynamic_pointer_cast<ParameterConnection>(connection))
        parameterConnection->addOperator(operatorName);
}

void ModelController::getOperatorNames(std::vector<std::string>& names) const
{
    ParameterConnection::getOperatorNames(names);
}

// ---- Nodes, connections, inputs, outputs, removal -------------------------------------------

std::shared_ptr<INode> ModelController::portNode(std::vector<std::shared_ptr<NodeAdapter>>& cache, std::uint32_t index,
                                                 bool entry)
{
    if (!m_graph)
        return {};
    // Slots are added only up to the requested index: index 3 on an empty cache gives four slots,
    // and 0 to 2 stay empty until they are asked for.
    if (index >= cache.size())
        cache.resize(static_cast<std::size_t>(index) + 1);
    auto& element = cache[index];
    if (!element) {
        // The flag has to match the cache passed in: true with m_entries, false with m_exits. A
        // mismatch would store exit adapters as entries.
        auto node = entry ? m_graph->getInputNode(index) : m_graph->getOutputNode(index);
        if (!node)
            QEB_THROW(com::qebError::IndexOutOfBoundException, entry ? "OutOfBound-Entries" : "OutOfBound-Exits");
        element = NodeAdapter::create(std::move(node));
    }
    return element;
}

std::shared_ptr<INode> ModelController::getEntry(std::uint32_t entry)
{
    return portNode(m_entries, entry, true);
}

std::shared_ptr<INode> ModelController::getExit(std::uint32_t exit)
{
    return portNode(m_exits, exit, false);
}

int ModelController::getNumEntries() const
{
    return m_graph ? m_graph->getNumInputs() : 0;
}

int ModelController::getNumExits() const
{
    return m_graph ? m_graph->getNumOutputs() : 0;
}

std::shared_ptr<IConnection> ModelController::connectNodes(std::shared_ptr<INode> source,
                                                           std::shared_ptr<INode> destination)
{
    if (!m_graph)
        return {};
    auto from = std::dynamic_pointer_cast<NodeAdapter>(source);
    auto to = std::dynamic_pointer_cast<NodeAdapter>(destination);
    // An empty argument also ends here, since casting an empty pointer gives an empty one.
    if (!from || !to)
        return {};
    auto janitor = m_graph->getJanitor();
    const int answer = janitor->connect(from->getNode(), to->getNode());
    janitor.reset();
    if (answer != kDone)
        return {};
    // The model connection is made only after the graph accepted the edge, so a refused edge
    // leaves no object that claims to represent it.
    auto connection = NodeConnection::create();
    connection->setSource(from);
    connection->setDestination(to);
    return connection;
}

bool ModelController::removeConnection(std::shared_ptr<IConnection> connection)
{
    // Parameter connections fail this cast and give false.
    auto nodeConnection = std::dynamic_pointer_cast<NodeConnection>(connection);
    if (!m_graph || !nodeConnection)
        return false;
    auto janitor = m_graph->getJanitor();
    // The edge is identified by its two end nodes, not by the connection object.
    const int answer = janitor->removeEdge(nodeConnection->getSourceNode(), nodeConnection->getDestinationNode());
    janitor.reset();
    return answer == kDone;
}

std::shared_ptr<INode> ModelController::addInput(std::shared_ptr<IProcessor> processor)
{
    if (!m_graph || !processor)
        return {};
    // Taken before the processor grows, so that growing it and telling the graph about the new
    // input fall into one transaction. The early returns drop the janitor through its destructor.
    auto janitor = m_graph->getJanitor();
    auto node = std::dynamic_pointer_cast<NodeAdapter>(processor->addInput());
    if (!node)
        return {};
    // The graph accepts only the concrete input node type, so the adapter is unwrapped and
    // narrowed first.
    auto input = std::dynamic_pointer_cast<::processing::ProcessAdapter::InputNode>(node->getNode());
    if (!input || janitor->addAdapterInput(input) != kDone)
        return {};
    return node;
}

std::shared_ptr<INode> ModelController::addOutput(std::shared_ptr<IProcessor> processor)
{
    if (!m_graph || !processor)
        return {};
    // As in addInput, one transaction spans both the processor's growth and the graph's
    // registration of the output.
    auto janitor = m_graph->getJanitor();
    auto node = std::dynamic_pointer_cast<NodeAdapter>(processor->addOutput());
    if (!node)
        return {};
    auto output = std::dynamic_pointer_cast<::processing::ProcessAdapter::OutputNode>(node->getNode());
    if (!output || janitor->addAdapterOutput(output) != kDone)
        return {};
    return node;
}

bool ModelController::removeProcessor(std::shared_ptr<IProcessor> processor)
{
    auto adapter = std::dynamic_pointer_cast<ProcessorAdapter>(processor);
    // An adapter that wraps no node has nothing the graph could remove.
    if (!m_graph || !adapter || !adapter->getProcessor())
        return false;
    auto janitor = m_graph->getJanitor();
    const int answer = janitor->removeProcessAdapter(adapter->getProcessor());
    janitor.reset();
    return answer == kDone;
}

}  // namespace kel::processing
