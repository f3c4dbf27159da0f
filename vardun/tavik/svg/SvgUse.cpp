/*
 * Expands a use element into reference elements that mirror its target's subtree. init looks up
 * the target, refuses uses that lead back to themselves and expansions beyond the document's
 * limit, and then adds one reference per copied element to the document's graph, linked like the
 * originals. The cycle set and the copy count are shared by all uses through the root's
 * UseExpansion. init needs the complete document, since the target may follow the use.
 */
#include "vardun/tavik/svg/SvgUse.h"

#include "vardun/tavik/svg/SvgReader.h"
#include "vardun/tavik/svg/SvgRoot.h"
#include "vardun/tavik/svg/graphicElements/CopySubGraph.h"

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/strong_components.hpp>

#include <unordered_map>

namespace vardun::tavik::svg {

using graphicElements::RefElement;
using graphicElements::SceneGraph;

std::shared_ptr<SvgUse> SvgUse::create(SvgRoot* root)
{
    return createJoined(std::shared_ptr<SvgUse>(new SvgUse()), root);
}

void SvgUse::registerAttributes(SvgReader& reader)
{
    reader.registerAttribute<std::string, HRef_tag, SvgUse>("xlink:href");
}

std::unordered_set<const IDrawable*> SvgUse::findCyclicUses(const SvgRoot& root, SceneGraph& graph)
{
    std::vector<std::shared_ptr<SvgUse>> uses;
    std::unordered_map<const IDrawable*, std::size_t> indexOf;
    for (const auto& object : root.getObjects()) {
        if (auto use = std::dynamic_pointer_cast<SvgUse>(object)) {
            // The raw pointers serve as keys only; the uses vector keeps their owners alive
            // meanwhile.
            indexOf.emplace(use->m_reference.get(), uses.size());
            uses.push_back(std::move(use));
        }
    }
    // An edge from each use to every use inside its target (the target itself included).
    using UseGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS>;
    UseGraph dependencies(uses.size());
    std::vector<bool> selfLoop(uses.size(), false);
    for (std::size_t i = 0; i < uses.size(); ++i) {
        const IDrawable::Ptr target = graph.getElementById(uses[i]->m_href);
        if (!target)
            continue;
        // The list starts with the target because the href may name another use directly.
        graphicElements::ElementList inside{target};
        graph.getRelatives(target, inside, true);
        for (const auto& element : inside) {
            const auto found = indexOf.find(element.get());
            if (found == indexOf.end())
                continue;
            // Noted apart because a use that contains itself still forms a component of size one,
            // just like a harmless use.
            if (found->second == i)
                selfLoop[i] = true;
            else
                boost::add_edge(i, found->second, dependencies);
        }
    }
    std::vector<std::size_t> component(uses.size());
    const std::size_t count = boost::strong_components(dependencies, component.data());
    std::vector<std::size_t> sizes(count, 0);
    for (const std::size_t c : component)
        ++sizes[c];
    std::unordered_set<const IDrawable*> cyclic;
    // If A's target contains B and B's target contains A, both share a component of size two and
    // are cyclic. A third use that merely points at A has a component of its own and is still
    // expanded.
    for (std::size_t i = 0; i < uses.size(); ++i)
        if (selfLoop[i] || sizes[component[i]] > 1)
            cyclic.insert(uses[i]->m_reference.get());
    return cyclic;
}

void SvgUse::init()
{
    const auto graph = getRelatedSceneGraph();
    const auto root = std::dynamic_pointer_cast<SvgRoot>(getRoot());
    if (!graph || !root)
        return;
    const IDrawable::Ptr target = graph->getElementById(m_href);
    if (!target || !std::dynamic_pointer_cast<graphicElements::GraphicElement>(target))
        return;

    SvgRoot::UseExpansion& expansion = root->getUseExpansion();
    // Must happen before the first expansion, because expansions add elements and edges to the
    // graph that is searched here.
    if (!expansion.cyclesFound) {
        expansion.cyclicUses = findCyclicUses(*root, *graph);
        expansion.cyclesFound = true;
    }
    if (expansion.cyclicUses.count(m_reference.get()) != 0)
        return;

    // Works from a separate copy, since the loops below add vertices and edges to the document's
    // graph.
    const SceneGraph::Ptr copy = SceneGraph::create();
    graphicElements::copySubGraph(graph, copy, graph->getRelatedVertex(target));
    const std::size_t copies = copy->getVertexCount();
    // Checked before the document's graph is changed, so a refused use stays empty rather than
    // half built. The limit matters because nesting multiplies: a group with two uses of a group
    // that again holds two uses doubles the elements at each level.
    if (expansion.copiesMade + copies > kMaxReferenceCopies)
        return;
    expansion.copiesMade += copies;

    m_reference->setReference(target);
    Style style = graph->getStyle(target);
    style.add(graph->getStyle(m_reference));
    graph->setStyle(m_reference, style);

    std::unordered_map<IDrawable::Ptr, IDrawable::Ptr> references(11);
    references.max_load_factor(1.0f);
    const SceneGraph::Graph& copyGraph = copy->getGraph();
    for (auto [it, end] = boost::vertices(copyGraph); it != end; ++it) {
        const IDrawable::Ptr element = copy->getSceneGraphElement(*it);
        // A vertex can stand for no element; it gets no reference, and its edges are skipped
        // below.
        if (!element)
            continue;
        const RefElement::Ptr reference = RefElement::create();
        reference->setReference(element);
        graph->addElement(reference);
        references.emplace(element, reference);
        graphicElements::copyElementProperties(copy, graph, element, reference);
    }
    // A second pass, because both ends of an edge need their references first. A group with two
    // paths gives three references and two edges, and the group's reference is then hung below
    // this use.
    for (auto [it, end] = boost::edges(copyGraph); it != end; ++it) {
        const IDrawable::Ptr from = copy->getSceneGraphElement(boost::source(*it, copyGraph));
        const IDrawable::Ptr to = copy->getSceneGraphElement(boost::target(*it, copyGraph));
        if (from && to)
            graph->connectElements(references[from], references[to]);
    }
    graph->connectElements(m_reference, references[copy->getRootElement()]);
}

}  // namespace vardun::tavik::svg
