#pragma once
// Copies the elements below one vertex of a scene graph into another scene graph (for use and
// pattern elements): the same element objects, with their style and transformation objects, order
// numbers, ids and classes, linked again under the parent from which a breadth-first walk first
// reached them. Window thread; neither graph may change meanwhile.

#include "vardun/tavik/svg/graphicElements/SceneGraph.h"

#include <boost/graph/breadth_first_search.hpp>

namespace vardun::tavik::svg::graphicElements {

/// Gives the target element, in the target graph, the source element's style and transformation
/// (the same objects when the target element has none yet, else their values), order number, id
/// key (when it has one) and class keys.
void copyElementProperties(const SceneGraph::Ptr& source, const SceneGraph::Ptr& target,
                           const IDrawable::Ptr& sourceElement, const IDrawable::Ptr& targetElement);
/// Files the element in the target graph (unless it is there already) with its source properties.
void copyElement(const SceneGraph::Ptr& source, const SceneGraph::Ptr& target, const IDrawable::Ptr& element);
/// The start vertex's element and everything below it; the start element is linked to nothing.
void copySubGraph(const SceneGraph::Ptr& source, const SceneGraph::Ptr& target, const SceneGraph::Vertex& start);

/// The breadth-first visitor of copySubGraph. Copies share the current parent.
class CopySubGraphVisitor : public boost::default_bfs_visitor {
public:
    /// Copies the start vertex's element at once.
    CopySubGraphVisitor(SceneGraph::Ptr source, SceneGraph::Ptr target, const SceneGraph::Vertex& start);

    void copyVertex(SceneGraph::Vertex vertex);
    void copyElement(const IDrawable::Ptr& element);
    /// The examined vertex's element becomes the current parent.
    void examineVertex(SceneGraph::Vertex vertex, const SceneGraph::Graph& graph);
    /// A vertex reached for the first time is copied and linked under the current parent (nothing
    /// before the first examination: the start vertex is copied by the constructor).
    void reachVertex(SceneGraph::Vertex vertex, const SceneGraph::Graph& graph);

    // The search's event points.
    void examine_vertex(SceneGraph::Vertex v, const SceneGraph::Graph& g) { examineVertex(v, g); }
    void discover_vertex(SceneGraph::Vertex v, const SceneGraph::Graph& g) { reachVertex(v, g); }

private:
    std::shared_ptr<IDrawable::Ptr> m_currentParent = std::make_shared<IDrawable::Ptr>();
    SceneGraph::Ptr m_source;
    SceneGraph::Ptr m_target;
};

}  // namespace vardun::tavik::svg::graphicElements
