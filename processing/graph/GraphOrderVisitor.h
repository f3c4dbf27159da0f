#pragma once
// The ordering pass of a graph: one depth-first walk over the reversed node graph that decides
// which nodes run in each block and in which order, which active predecessors feed each node, how
// many blocks each node pushes, each node's delay and the size of every block and delay buffer.
// The walk starts at the terminator, so the nodes finished before it are exactly those that feed
// an output; nodes met afterwards stay inactive. A back edge marks a cycle.
//
// A node's delay is its own process delay plus the largest delay of its active inputs, so a node
// that adds latency after aligning several inputs reports what its output really lags.
//
// Runs inside a change transaction (graph lock held), never on the audio path; it allocates.

#include <boost/graph/depth_first_search.hpp>
#include <boost/graph/reverse_graph.hpp>

#include "processing/graph/Graph.h"

namespace processing {

class GraphOrderVisitor : public boost::default_dfs_visitor {
public:
    using Reversed = boost::reverse_graph<NodeGraph>;

    GraphOrderVisitor(Graph& graph, int blockSize) : m_graph(&graph), m_blockSize(blockSize) {}

    /// Recomputes order, activity, delays and buffers of `graph` for the host's block size; returns
    /// that block size. Throws what the graph's getBlockSize throws (nothing reset then).
    static int run(Graph& graph);

    void initialize_vertex(Graph::Vertex v, const Reversed&) const;
    void back_edge(const Reversed::edge_descriptor&, const Reversed&) const;
    void finish_vertex(Graph::Vertex v, const Reversed&) const;

private:
    void prepareNode(ProcessorNode& node, Graph::Vertex v) const;

    Graph* m_graph;
    int m_blockSize;
    // The visitor is copied by value into the search; the flag must survive the copies.
    std::shared_ptr<bool> m_terminatorReached = std::make_shared<bool>(false);
};

}  // namespace processing
