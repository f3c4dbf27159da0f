/*
 * Copies part of one scene graph into another with a Boost breadth-first search. The visitor's
 * constructor files the start element; each examined vertex then becomes the parent, and the
 * vertices discovered from it are filed and linked below it. Both graphs share the element
 * objects.
 */
#include "vardun/tavik/svg/graphicElements/CopySubGraph.h"

namespace vardun::tavik::svg::graphicElements {

void copyElementProperties(const SceneGraph::Ptr& source, const SceneGraph::Ptr& target,
                           const IDrawable::Ptr& sourceElement, const IDrawable::Ptr& targetElement)
{
    target->setStyleRef(targetElement, source->getStyleRef(sourceElement));
    target->setTransformationRef(targetElement, source->getTransformationRef(sourceElement));
    const SceneGraph::Vertex from = source->getRelatedVertex(sourceElement);
    const SceneGraph::Vertex to = target->getRelatedVertex(targetElement);
    // Callers pass filed elements; a missing one must not become an index.
    if (from != SceneGraph::NO_VERTEX && to != SceneGraph::NO_VERTEX)
        target->setOrderNumber(to, source->getOrderNumber(from));
    const std::string id = source->getIdName(sourceElement);
    // An element without an id leaves the target element's id alone.
    if (!id.empty())
        target->setIdName(targetElement, id);
    std::vector<std::string> classes;
    source->getClassNames(sourceElement, classes);
    for (const auto& key : classes)
        target->registerClass(targetElement, key);
}

void copyElement(const SceneGraph::Ptr& source, const SceneGraph::Ptr& target, const IDrawable::Ptr& element)
{
    if (!element)
        return;
    // Filing comes first, because the properties are set on the element's entry in the target
    // graph.
    target->addElement(element);
    copyElementProperties(source, target, element, element);
}

CopySubGraphVisitor::CopySubGraphVisitor(SceneGraph::Ptr source, SceneGraph::Ptr target,
                                         const SceneGraph::Vertex& start)
    : m_source(std::move(source)), m_target(std::move(target))
{
    copyVertex(start);
}

void CopySubGraphVisitor::copyVertex(SceneGraph::Vertex vertex) { copyElement(m_source->getSceneGraphElement(vertex)); }

void CopySubGraphVisitor::copyElement(const IDrawable::Ptr& element)
{
    graphicElements::copyElement(m_source, m_target, element);
}

// Boost takes the visitor by value, so the parent is written through a shared pointer that its
// copies see too.
void CopySubGraphVisitor::examineVertex(SceneGraph::Vertex vertex, const SceneGraph::Graph&)
{
    *m_currentParent = m_source->getSceneGraphElement(vertex);
}

void CopySubGraphVisitor::reachVertex(SceneGraph::Vertex vertex, const SceneGraph::Graph&)
{
    // The start vertex is discovered before any is examined, so the parent is still null and the
    // start is not linked. Children of a vertex without an element are skipped as well.
    if (!*m_currentParent)
        return;
    const IDrawable::Ptr element = m_source->getSceneGraphElement(vertex);
    copyElement(element);
    // With edges A to B, A to C and B to C, C is discovered while A is examined, so it is linked
    // under A only.
    m_target->connectElements(*m_currentParent, element);
}

void copySubGraph(const SceneGraph::Ptr& source, const SceneGraph::Ptr& target, const SceneGraph::Vertex& start)
{
    // A start outside the graph copies nothing; this also covers an empty graph.
    if (start >= source->getVertexCount())
        return;
    CopySubGraphVisitor visitor(source, target, start);
    boost::breadth_first_search(source->getGraph(), start, boost::visitor(visitor));
}

}  // namespace vardun::tavik::svg::graphicElements
