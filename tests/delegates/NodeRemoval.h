#pragma once
// What removing a processor node from a circuit view must take along, noted before the removal and
// checked after it: the node, its ports, its knobs, every link that ends on one of them and every
// flag on node or knob leave the view and the view-model map; the processor's nodes leave the graph
// (with their edges) and the graph no longer owns the processor.

#include <memory>
#include <vector>

#include "gui/components/circuit/KelProcessorNode.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "processing/graph/Graph.h"

namespace kel::processing {
class CorvanePlug;
class ModelObject;
}  // namespace kel::processing

namespace processing {
class ProcessAdapter;
}

namespace corvane::test {

/// Whether the graph holds `node` as a vertex.
bool inGraph(const ::processing::NodeGraph& graph, const std::shared_ptr<::processing::ProcessorNode>& node);

class NodeRemoval {
public:
    /// Notes what belongs to `node`; a node that is not paired with a processor in the graph, or that
    /// nothing links, is a failure of the test.
    NodeRemoval(const kel::gui::components::KelCircuidView::Ptr& view, kel::processing::CorvanePlug& plug,
                const std::shared_ptr<kel::gui::components::KelProcessorNode>& node);

    /// Expects every noted part gone from view, map and graph.
    void expectAllGone() const;

private:
    using Part = std::shared_ptr<kel::gui::components::KelComponent>;

    kel::gui::components::KelCircuidView::Ptr m_view;
    kel::processing::CorvanePlug& m_plug;
    std::vector<Part> m_parts;
    std::vector<Part> m_links;
    std::vector<Part> m_flags;
    std::vector<std::shared_ptr<kel::processing::ModelObject>> m_models;
    std::vector<std::shared_ptr<::processing::ProcessorNode>> m_graphNodes;
    std::shared_ptr<::processing::ProcessAdapter> m_processor;
    std::size_t m_vertices = 0;
    std::size_t m_edges = 0;
    std::size_t m_ownEdges = 0;
};

}  // namespace corvane::test
