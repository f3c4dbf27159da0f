/*
 * Carries out the edits of one graph transaction and settles them when the transaction ends. An
 * edit first tells note whether it touches a node that counts for the processing order, then
 * changes ownership, vertices or edges through the graph. Nothing is reordered per edit: the
 * destructor decides from the collected flags whether a reorder is due, runs it and only then
 * gives the graph lock back. The int results are 0 for done and 1 for refused, except that connect
 * and removeEdge pass on the graph's own result.
 */
#include "processing/graph/GraphJanitor.h"

#include <cstdio>
#include <exception>
#include <string>

#include "com/qebError/QEBError.h"
#include "processing/node/ProcessAdapterNode.h"

namespace processing {

namespace {

void report(const char* step, const char* what) noexcept
{
    std::fprintf(stderr, "graph transaction: %s failed: %s\n", step, what);
}

// Keeps an exception from leaving the destructor, where it would end the process. A failed step is
// reported and the next one still runs, so the unlock is reached either way.
template <class Step>
void runReported(const char* name, Step step) noexcept
{
    try {
        step();
    } catch (const std::exception& e) {
        report(name, e.what());
    } catch (...) {
        report(name, "unknown exception");
    }
}

}  // namespace

Graph::Janitor::Janitor(Graph& graph, bool locked)
    : m_graph(&graph), m_locked(locked), m_owner(std::this_thread::get_id())
{
    // Members are destroyed after the destructor body, so this reference keeps the graph alive
    // until its lock has been released, even if it is the last one.
    if (m_locked)
        m_keepAlive = graph.m_self.lock();
}

Graph::Janitor::~Janitor()
{
    if (!m_locked)
        return;
    // The hooks come before the reorder, which therefore works on the state they leave.
    if (m_changed)
        runReported("host settings", [this] { m_graph->runHostSettingsHooks(); });
    // A transaction without noted edits reorders too, unless reorderNow already did: opening and
    // releasing one is a way to ask for a reorder. The reorder is skipped when edits were noted,
    // none of them touched the order, the settings are unchanged and a plan exists.
    if (m_changed || m_ordersAgain || (m_edits == 0 && !m_ordered) || m_graph->m_plan == nullptr)
        runReported("reorder", [this] { m_graph->reorder(); });
    m_graph->getGraphLock().unlock();
}

bool Graph::Janitor::inOrder(const ProcessorNode* node) const noexcept
{
    // Null counts as in order, the cautious answer. Input, output and terminator nodes count even
    // while inactive.
    return node == nullptr || node->isActive() || m_graph->isInputNode(node) || m_graph->isOutputNode(node) ||
           node == m_graph->m_terminatorNode.get();
}

bool Graph::Janitor::inOrder(const ProcessAdapter* adapter) const noexcept
{
    return adapter == nullptr || inOrder(adapter->getAdapterNode().get());
}

int Graph::Janitor::takeOwnership(const std::shared_ptr<PObject>& object)
{
    const auto* node = dynamic_cast<const ProcessorNode*>(object.get());
    // An object that is not a node, or null, fails the cast and is noted as not touching the
    // order.
    note(node != nullptr && inOrder(node));
    return m_graph->takeOwnership(object) ? 0 : 1;
}

int Graph::Janitor::releaseOwnership(const std::shared_ptr<PObject>& object)
{
    const auto* node = dynamic_cast<const ProcessorNode*>(object.get());
    note(node != nullptr && inOrder(node));
    return m_graph->releaseOwnership(object) ? 0 : 1;
}

int Graph::Janitor::addNode(const std::shared_ptr<ProcessorNode>& node)
{
    note(inOrder(node.get()));
    // Null is refused here too, so addVertex gets a real node.
    if (!m_graph->takeOwnership(node))
        return 1;
    m_graph->addVertex(node);
    return 0;
}

int Graph::Janitor::addVertex(const std::shared_ptr<ProcessorNode>& node)
{
    note(inOrder(node.get()));
    if (node)
        m_graph->addVertex(node);
    return 0;
}

int Graph::Janitor::connect(const std::shared_ptr<ProcessorNode>& source, const std::shared_ptr<ProcessorNode>& target)
{
    // Only the target is asked: an edge from an active source to an inactive inner node is noted
    // as not touching the order.
    note(inOrder(target.get()));
    return m_graph->connect(source, target);
}

int Graph::Janitor::removeEdge(const std::shared_ptr<ProcessorNode>& source,
                               const std::shared_ptr<ProcessorNode>& target)
{
    note(inOrder(target.get()));
    return m_graph->removeEdge(source, target);
}

int Graph::Janitor::addAdapterInput(const std::shared_ptr<ProcessAdapter::InputNode>& input)
{
    note(!input || inOrder(input.get()) || inOrder(input->getOwner()));
    if (!input || !m_graph->takeOwnership(input))
        return 1;
    m_graph->addVertex(input);
    if (auto* adapter = input->getOwner())
        m_graph->connect(input, adapter->getAdapterNode());
    return 0;
}

int Graph::Janitor::addAdapterOutput(const std::shared_ptr<ProcessAdapter::OutputNode>& output)
{
    note(!output || inOrder(output.get()) || inOrder(output->getOwner()));
    if (!output || !m_graph->takeOwnership(output))
        return 1;
    m_graph->addVertex(output);
    if (auto* adapter = output->getOwner())
        m_graph->connect(adapter->getAdapterNode(), output);
    return 0;
}

int Graph::Janitor::addProcessAdapter(const std::shared_ptr<ProcessAdapter>& adapter)
{
    note(inOrder(adapter.get()));
    if (!m_graph->takeOwnership(adapter))
        return 1;
    const auto& adapterNode = adapter->getAdapterNode();
    m_graph->takeOwnership(adapterNode);
    // The adapter's own vertex must exist before the loops, because each input and output added
    // there is connected to it.
    m_graph->addVertex(adapterNode);
    for (const auto& input : adapter->getInputNodes())
        addAdapterInput(input);
    for (const auto& output : adapter->getOutputNodes())
        addAdapterOutput(output);
    m_graph->registerAdapter(adapter);
    return 0;
}

int Graph::Janitor::removeAdapterInput(const std::shared_ptr<ProcessAdapter::InputNode>& input)
{
    note(!input || inOrder(input.get()) || inOrder(input->getOwner()));
    if (!m_graph->releaseOwnership(input))
        return 1;
    m_graph->removeNode(input);
    return 0;
}

int Graph::Janitor::removeAdapterOutput(const std::shared_ptr<ProcessAdapter::OutputNode>& output)
{
    note(!output || inOrder(output.get()) || inOrder(output->getOwner()));
    if (!m_graph->releaseOwnership(output))
        return 1;
    m_graph->removeNode(output);
    return 0;
}

int Graph::Janitor::removeProcessAdapter(const std::shared_ptr<ProcessAdapter>& adapter)
{
    note(inOrder(adapter.get()));
    if (!m_graph->releaseOwnership(adapter))
        return 1;
    // The listeners end before the adapter's nodes are taken apart.
    m_graph->unregisterAdapter(adapter.get());
    for (const auto& input : adapter->getInputNodes())
        removeAdapterInput(input);
    for (const auto& output : adapter->getOutputNodes())
        removeAdapterOutput(output);
    m_graph->removeNode(adapter->getAdapterNode());
    m_graph->releaseOwnership(adapter->getAdapterNode());
    return 0;
}

int Graph::Janitor::removeNode(const std::shared_ptr<ProcessorNode>& node)
{
    note(inOrder(node.get()));
    if (node)
        m_graph->removeNode(node);
    return 0;
}

void Graph::Janitor::renumberVertices()
{
    note(true);
    m_graph->renumberVertices();
}

void Graph::Janitor::reorderNow()
{
    m_graph->reorder();
    // Clears only what this reorder covered; m_changed stays set, so updated host settings still
    // bring the hooks and another reorder at the end.
    m_ordersAgain = false;
    m_ordered = true;
}

void Graph::Janitor::updateHostSettings()
{
    const std::int32_t blockSize = m_graph->getBlockSize();
    if (blockSize < 1)
        throw com::qebError::InvalidBlockSize("Invalid blockSize: " + std::to_string(blockSize), "processing/Graph", 577);
    const float sampleRate = m_graph->getSampleRate();
    // Written as a negation so that NaN is rejected along with 0 and negative rates.
    if (!(sampleRate > 0.0f)) {
        // Whole rates print without a fraction ("0", "44100"), others with the digits they need.
        char text[64];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(sampleRate));
        throw com::qebError::InvalidSampleRate(std::string("Invalid sampleRate: ") + text, "processing/Graph", 581);
    }
    // Reached only when both values passed; a throw above leaves the flag as it was.
    m_changed = true;
}

}  // namespace processing
