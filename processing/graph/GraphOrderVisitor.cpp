/*
 * Rebuilds a graph's processing order by walking depth first against the edges from the
 * terminator, so a node finishes only after its sources and can be appended at once. The run first
 * resets every node, then each finished node reads its sources' activity and delay and raises
 * their consumer counts. Spare blocks are sized last, when those counts are final.
 */
#include "processing/graph/GraphOrderVisitor.h"

#include <algorithm>
#include <vector>

#include <boost/property_map/property_map.hpp>

namespace processing {

int GraphOrderVisitor::run(Graph& graph)
{
    // A refused host block size (below 1) leaves the graph without blocks: it stays silent.
    const int blockSize = std::max(graph.getBlockSize(), 0);
    graph.m_cycle = false;
    graph.m_processingOrder.clear();
    NodeGraph& nodes = graph.m_nodeGraph;
    const auto count = boost::num_vertices(nodes);
    graph.m_processingOrder.reserve(count);
    std::vector<boost::default_color_type> colours(count);
    const auto colourMap = boost::make_iterator_property_map(colours.begin(), boost::get(boost::vertex_index, nodes));
    GraphOrderVisitor visitor(graph, blockSize);
    Reversed reversed(nodes);
    // Without a terminator at a valid index the walk starts at vertex 0; an empty graph has no
    // such vertex and skips it.
    Graph::Vertex start = 0;
    if (graph.m_terminatorNode && graph.m_terminatorNode->getVertexIndex() >= 0 &&
        static_cast<std::size_t>(graph.m_terminatorNode->getVertexIndex()) < count)
        start = static_cast<Graph::Vertex>(graph.m_terminatorNode->getVertexIndex());
    if (count > 0)
        boost::depth_first_search(reversed, visitor, colourMap, start);
    for (auto [it, end] = boost::vertices(nodes); it != end; ++it)
        graph.nodeAt(*it)->sizeSpares(blockSize);
    return blockSize;
}

void GraphOrderVisitor::initialize_vertex(Graph::Vertex v, const Reversed&) const
{
    m_graph->nodeAt(v)->resetForOrder(m_blockSize);
}

void GraphOrderVisitor::back_edge(const Reversed::edge_descriptor&, const Reversed&) const
{
    // Only flags the cycle: the walk carries on and still fills the order.
    m_graph->m_cycle = true;
}

void GraphOrderVisitor::finish_vertex(Graph::Vertex v, const Reversed&) const
{
    ProcessorNode* node = m_graph->nodeAt(v);
    // Tested before the terminator flag, so graph inputs become active even when they feed no
    // output; they never enter the order.
    if (m_graph->isInputNode(node)) {
        node->setActive(true);
        return;
    }
    if (m_graph->isOutputNode(node)) {
        if (boost::in_degree(v, m_graph->m_nodeGraph) == 0)
            return;
        node->setActive(true);
        prepareNode(*node, v);
        m_graph->m_processingOrder.push_back(node);
        return;
    }
    if (node == m_graph->m_terminatorNode.get()) {
        *m_terminatorReached = true;
        // Outputs feeding the terminator have finished by now, so their activity is settled.
        if (m_graph->hasActiveOutput()) {
            node->setActive(true);
            prepareNode(*node, v);
        }
        return;
    }
    if (*m_terminatorReached)
        return;
    node->setActive(true);
    prepareNode(*node, v);
    m_graph->m_processingOrder.push_back(node);
}

void GraphOrderVisitor::prepareNode(ProcessorNode& node, Graph::Vertex v) const
{
    const NodeGraph& nodes = m_graph->m_nodeGraph;
    int largestInput = 0;
    for (auto [it, end] = boost::in_edges(v, nodes); it != end; ++it) {
        ProcessorNode* source = m_graph->nodeAt(boost::source(*it, nodes));
        // Runs only for active consumers, so edges into inactive nodes are not counted.
        source->setConsumerCount(source->getConsumerCount() + 1);
        if (source->isActive())
            node.addActiveInput(source);
        largestInput = std::max(largestInput, source->getDelay());
    }
    // With a process delay of 64 and sources at 0 and 128, the node reports 192.
    node.setDelay(node.processDelay() + largestInput);
    node.prepareStream(m_blockSize);
}

}  // namespace processing
