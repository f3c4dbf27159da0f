/*
 * Files a document's elements, styles, transformations and class names as vertices of one directed
 * graph, and draws, measures and searches the document from it. Edges run from parent to child,
 * and from a style, transformation or class vertex to the elements it applies to. Vertex 0 is
 * taken as the root, so the root element has to be filed first, and an element must be filed
 * before it can be linked, named or styled. For drawing, the tree is flattened into a process list
 * that is stored back to front; draw, drawPart and computeBoundingBoxes read it from its end. The
 * list, the bounding boxes and the parent table are caches, filled on demand and emptied by the
 * methods that change what they rest on.
 */
#include "vardun/tavik/svg/graphicElements/SceneGraph.h"

#include "vardun/math/Transform2D.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/svg/Selectors.h"
#include "vardun/tavik/svg/graphicElements/ProcessDrawable.h"
#include "vardun/tavik/svg/graphicElements/RestoreContextState.h"

#include <deque>
#include <limits>
#include <set>

namespace vardun::tavik::svg::graphicElements {

namespace {

Rectangle join(const Rectangle& a, const Rectangle& b)
{
    Rectangle r(minimize(a.getOrigin(), b.getOrigin()), 0.0, 0.0);
    r.setX1(maximize(a.getX1(), b.getX1()));
    return r;
}

}  // namespace

SceneGraph::Ptr SceneGraph::create()
{
    Ptr graph(new SceneGraph());
    graph->m_self = graph;
    return graph;
}

// Gives the element the next vertex number, which stands for it in the indexes and the flags.
// Filing the same pointer twice is refused and changes nothing.
bool SceneGraph::addElement(const IDrawable::Ptr& element)
{
    if (m_elementIndex.count(element) != 0)
        return false;
    VertexRecord record;
    record.element = element;
    m_elementIndex.emplace(element, boost::add_vertex(record, m_graph));
    m_parents.clear();
    return true;
}

bool SceneGraph::connectElements(const IDrawable::Ptr& parent, const IDrawable::Ptr& child)
{
    const Vertex p = getRelatedVertex(parent);
    const Vertex c = getRelatedVertex(child);
    if (p == NO_VERTEX || c == NO_VERTEX)
        return false;
    // Counted before the edge is added, so the first child gets 0 and the third gets 2. The number
    // is stored on the child and not on the edge: linking the child under another parent replaces
    // it.
    m_graph[c].orderNumber = static_cast<std::int32_t>(boost::out_degree(p, m_graph));
    boost::add_edge(p, c, m_graph);
    m_parents.clear();
    return true;
}

// All elements of a class share one class vertex, made when the class is first used. False means
// that the element is not filed or already has the class.
bool SceneGraph::registerClass(const IDrawable::Ptr& element, const std::string& classKey)
{
    const Vertex v = getRelatedVertex(element);
    if (v == NO_VERTEX)
        return false;
    auto found = m_classIndex.find(classKey);
    if (found == m_classIndex.end()) {
        VertexRecord record;
        record.kind = CLASS;
        // On a class vertex the name is the class key; on an element the same field holds the id
        // key.
        record.name = classKey;
        // The parent table needs no clearing here: the added vertex makes its size differ from the
        // graph's, which ancestorChain takes as a sign to rebuild it.
        found = m_classIndex.emplace(classKey, boost::add_vertex(record, m_graph)).first;
    }
    if (boost::edge(found->second, v, m_graph).second)
        return false;
    boost::add_edge(found->second, v, m_graph);
    return true;
}

bool SceneGraph::setIdName(const IDrawable::Ptr& element, const std::string& idKey)
{
    const Vertex v = getRelatedVertex(element);
    if (v == NO_VERTEX)
        return false;
    // The element takes the name in any case, but the index keeps the first holder of a key: a
    // second element with the same id gets false, and getElementById goes on answering the first.
    m_graph[v].name = idKey;
    return m_idIndex.emplace(idKey, v).second;
}

void SceneGraph::setTagName(const IDrawable::Ptr& element, const std::string& tag)
{
    const Vertex v = getRelatedVertex(element);
    if (v == NO_VERTEX)
        return;
    m_graph[v].tag = tag;
    // Appending keeps getElementsByTag in the order in which the tags were set.
    m_tagIndex[tag].push_back(v);
}

SceneGraph::Vertex SceneGraph::getRelatedVertex(const IDrawable::Ptr& element) const
{
    const auto found = m_elementIndex.find(element);
    return found == m_elementIndex.end() ? NO_VERTEX : found->second;
}

IDrawable::Ptr SceneGraph::getSceneGraphElement(Vertex vertex) const
{
    // Style, transformation and class vertices share the numbering with elements, so a number
    // within range may still not be an element.
    if (vertex >= boost::num_vertices(m_graph) || m_graph[vertex].kind != ELEMENT)
        return {};
    return m_graph[vertex].element;
}

void SceneGraph::getAllElements(ElementList& result) const
{
    for (Vertex v = 0; v < boost::num_vertices(m_graph); ++v)
        if (m_graph[v].kind == ELEMENT)
            result.push_back(m_graph[v].element);
}

// --- process list -------------------------------------------------------------------------------

const SceneGraph::ProcessList& SceneGraph::getProcessList()
{
    // An empty list stands for one that is out of date, which is how clearProcessList asks for a
    // rebuild.
    if (m_processList.empty() && boost::num_vertices(m_graph) > 0)
        buildProcessList(m_processList);
    return m_processList;
}

// Appends the steps in the reverse of drawing order. A root with the leaves A and B, linked in
// that order, gives restore, B, A, root; read from the end that is root, A, B, restore, so parents
// are drawn before their children and later siblings on top.
void SceneGraph::buildProcessList(ProcessList& list)
{
    const std::size_t count = boost::num_vertices(m_graph);
    if (count == 0)
        return;
    // Children by descending order number; of children with equal numbers only the first linked.
    auto childrenOf = [&](Vertex v) {
        std::vector<Vertex> children;
        std::set<std::int32_t> seen;
        for (auto [it, end] = boost::out_edges(v, m_graph); it != end; ++it) {
            const Vertex c = boost::target(*it, m_graph);
            if (seen.insert(m_graph[c].orderNumber).second)
                children.push_back(c);
        }
        std::stable_sort(children.begin(), children.end(),
                         [&](Vertex a, Vertex b) { return m_graph[a].orderNumber > m_graph[b].orderNumber; });
        return children;
    };
    auto finish = [&](Vertex v, bool leaf) {
        const VertexRecord& r = m_graph[v];
        if (r.kind == ELEMENT)
            list.push_back(ProcessDrawable::create(r.element, leaf, getStyleRef(r.element),
                                                   getTransformationRef(r.element), m_patternFitting,
                                                   m_keptCoverage));
    };

    // Depth first from the root only: everything the search would meet after the root finishes
    // adds nothing.
    struct Frame {
        // The search keeps its own stack of frames instead of recursing, so a deeply nested
        // document does not use up the call stack.
        Vertex vertex;
        std::vector<Vertex> children;
        std::size_t next = 0;
    };
    std::vector<bool> visited(count, false);
    std::vector<Frame> stack;
    auto discover = [&](Vertex v) {
        visited[v] = true;
        Frame frame{v, childrenOf(v)};
        // Appended when the group is met, before its children, so that it is performed after them
        // when the list is read from its end.
        if (m_graph[v].kind == ELEMENT && !frame.children.empty())
            list.push_back(RestoreContextState::create());
        stack.push_back(std::move(frame));
    };
    discover(0);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.children.size()) {
            // next is advanced before discover runs, because the push in discover may move the
            // frames and leave top dangling.
            const Vertex c = top.children[top.next++];
            if (!visited[c])
                discover(c);
            continue;
        }
        // Both values are taken before pop_back destroys the frame. leaf rests on the same child
        // list as the restore step in discover, so a step that leaves its save open always has a
        // restore step to match.
        const Vertex v = top.vertex;
        const bool leaf = top.children.empty();
        stack.pop_back();
        finish(v, leaf);
    }
}

// Builds a list of its own and leaves the kept one alone. The text follows the stored order, so
// the step drawn last is printed first.
std::string SceneGraph::processListToString()
{
    ProcessList list;
    buildProcessList(list);
    std::string out = "{";
    for (std::size_t i = 0; i < list.size(); ++i)
        out += (i ? ", " : "") + list[i]->toString();
    return out + "}";
}

void SceneGraph::clearProcessList()
{
    // The boxes are measured from the steps of this list, so they go with it.
    m_processList.clear();
    m_boundingBoxes.clear();
}

void SceneGraph::clearBoundingBoxes() { m_boundingBoxes.clear(); }

void SceneGraph::updateBoundingBoxes(double width, double height)
{
    // computeBoundingBoxes reads m_processList as it stands and would find nothing to measure in a
    // cleared list.
    getProcessList();
    computeBoundingBoxes(width, height);
}

void SceneGraph::computeBoundingBoxes(double width, double height)
{
    // Boxes once measured are kept, so another width or height has no effect until
    // clearBoundingBoxes is called.
    if (!m_boundingBoxes.empty() && boost::num_vertices(m_graph) > 0)
        return;
    const IDrawContext::Ptr m = getTavikFactory()->createContext();
    m->rect(Rectangle(0.0, 0.0, width, height));
    m->clip();

    std::vector<IDrawable::Ptr> groups;
    // Runs in drawing order, so each step finds its ancestors' transformations and styles on the
    // context. Hidden elements are measured like shown ones.
    for (auto it = m_processList.rbegin(); it != m_processList.rend(); ++it) {
        auto* step = dynamic_cast<ProcessDrawable*>(it->get());
        // What is not a ProcessDrawable is the restore step of a group, and it closes the save
        // that the group's getBoundingBox left open.
        if (step == nullptr) {
            (*it)->perform(m);
            continue;
        }
        Rectangle box = step->getBoundingBox(m);
        const Vertex v = getRelatedVertex(step->drawable);
        if (v != NO_VERTEX && boost::out_degree(v, m_graph) > 0) {
            groups.push_back(step->drawable);
            // The group's own answer is dropped, yet the call above could not be left out: it puts
            // the group's state on the context for its children.
            box = nothingRectangle();
        }
        m_boundingBoxes[step->drawable] = box;
    }
    // Groups wait until every leaf has its box. Their order among themselves does not matter,
    // since each one joins all its descendants and not just its children: leaves at (0, 0) to (10,
    // 10) and (20, 5) to (30, 40) give (0, 0) to (30, 40).
    for (const auto& group : groups) {
        ElementList descendants;
        getRelatives(group, descendants, true);
        Rectangle box = nothingRectangle();
        for (const auto& d : descendants) {
            const auto found = m_boundingBoxes.find(d);
            if (found != m_boundingBoxes.end())
                box = join(box, found->second);
        }
        m_boundingBoxes[group] = box;
    }
}

IDrawable::Ptr SceneGraph::getRootElement()
{
    return boost::num_vertices(m_graph) == 0 ? IDrawable::Ptr() : m_graph[0].element;
}

void SceneGraph::draw(const IDrawContext::Ptr& context)
{
    const ProcessList& list = getProcessList();
    // Without any flags nothing can be hidden, which saves a lookup at each step. Flags may also
    // be present when all elements are shown, because setVisible writes an entry when showing too.
    const bool anyHidden = !m_flags.empty();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        IProcessListObject& step = **it;
        bool visible = true;
        if (anyHidden) {
            // A restore step has no element and counts as visible.
            const IDrawable::Ptr element = step.getDrawable();
            visible = !element || isVisible(element);
        }
        if (visible)
            step.perform(context);
        else
            step.skip(context);
    }
}

// Splits one drawing at the step of cut. With root, A, B, C and restore cut at B, BELOW draws root
// and A and closes root, while FROM only sets up root's state, then draws B and C and restores.
// When cut is empty or not in the list, FROM draws everything and BELOW nothing, so the two halves
// still add up to one whole drawing.
void SceneGraph::drawPart(const IDrawContext::Ptr& context, const IDrawable::Ptr& cut, Part part)
{
    const ProcessList& list = getProcessList();
    const std::size_t count = list.size();
    // Steps in drawing order: the list is stored the other way round.
    auto stepAt = [&](std::size_t i) -> IProcessListObject& { return *list[count - 1 - i]; };
    std::size_t at = count;
    for (std::size_t i = 0; cut && i < count; ++i)
        if (stepAt(i).getDrawable() == cut) {
            at = i;
            break;
        }
    if (at == count) {
        if (part == Part::FROM)
            draw(context);
        return;
    }
    const bool anyHidden = !m_flags.empty();
    auto visible = [&](IProcessListObject& step) {
        const IDrawable::Ptr element = anyHidden ? step.getDrawable() : IDrawable::Ptr();
        return !element || isVisible(element);
    };
    if (part == Part::BELOW) {
        // The groups still open at the cut are closed here, as their restore steps would.
        int open = 0;
        for (std::size_t i = 0; i < at; ++i) {
            IProcessListObject& step = stepAt(i);
            // A group opens one save, a restore step closes one, and a leaf leaves the count as it
            // is. Visibility plays no part, because a skipped group saves as well.
            const auto* drawing = dynamic_cast<ProcessDrawable*>(&step);
            if (drawing != nullptr && !drawing->restoreAfter)
                ++open;
            else if (drawing == nullptr)
                --open;
            if (visible(step))
                step.perform(context);
            else
                step.skip(context);
        }
        for (; open > 0; --open)
            context->restore();
        return;
    }
    // Before the cut only the groups' state is set up again (and taken down where a group ends):
    // their shapes are the other half's.
    for (std::size_t i = 0; i < at; ++i) {
        IProcessListObject& step = stepAt(i);
        auto* drawing = dynamic_cast<ProcessDrawable*>(&step);
        // Leaves before the cut are passed over entirely. They would have closed their own saves,
        // so no later step depends on them.
        if (drawing == nullptr)
            step.perform(context);
        else if (!drawing->restoreAfter) {
            if (visible(step))
                drawing->enter(context);
            else
                step.skip(context);
        }
    }
    for (std::size_t i = at; i < count; ++i) {
        IProcessListObject& step = stepAt(i);
        if (visible(step))
            step.perform(context);
        else
            step.skip(context);
    }
}

// --- styles and transformations -----------------------------------------------------------------

SceneGraph::Vertex SceneGraph::relatedVertexOfKind(Vertex element, std::int32_t kind) const
{
    // Style, transformation and class vertices point at their element, so they are found among its
    // incoming edges, next to its parent. setRelatedRef adds a holder only when this search finds
    // none, which keeps each element to one style and one transformation.
    Vertex last = NO_VERTEX;
    for (auto [it, end] = boost::in_edges(element, m_graph); it != end; ++it) {
        const Vertex s = boost::source(*it, m_graph);
        if (m_graph[s].kind == kind)
            last = s;
    }
    return last;
}

bool SceneGraph::setTransformation(const IDrawable::Ptr& element, const math::Matrix& matrix)
{
    return setTransformationRef(element, std::make_shared<math::Matrix>(matrix));
}

bool SceneGraph::setStyle(const IDrawable::Ptr& element, const Style& style)
{
    return setStyleRef(element, std::make_shared<Style>(style));
}

// Serves styles and transformations alike: slot and kind have to name the same thing, as
// &VertexRecord::style and STYLE do, or the value would be stored where the getters do not look.
template <typename T>
bool SceneGraph::setRelatedRef(const IDrawable::Ptr& element, const std::shared_ptr<T>& value,
                               std::shared_ptr<T> VertexRecord::*slot, Kind kind)
{
    const Vertex v = getRelatedVertex(element);
    if (!value || v == NO_VERTEX)
        return false;
    const Vertex holder = relatedVertexOfKind(v, kind);
    // The value is written into the object that the drawing steps already hold, so the process
    // list stays valid and the next drawing shows the change. Measured boxes stay as they are
    // until clearBoundingBoxes is called.
    if (holder != NO_VERTEX) {
        *(m_graph[holder].*slot) = *value;
        return true;
    }
    VertexRecord record;
    record.*slot = value;
    record.kind = kind;
    const Vertex added = boost::add_vertex(record, m_graph);
    const bool linked = boost::add_edge(added, v, m_graph).second;
    // The steps took their pointers when the list was built, so only a rebuilt list can pick up a
    // new object.
    clearProcessList();
    return linked;
}

bool SceneGraph::setTransformationRef(const IDrawable::Ptr& element, const TransformationPtr& matrix)
{
    return setRelatedRef(element, matrix, &VertexRecord::transformation, TRANSFORMATION);
}

bool SceneGraph::setStyleRef(const IDrawable::Ptr& element, const Style::Ptr& style)
{
    return setRelatedRef(element, style, &VertexRecord::style, STYLE);
}

TransformationPtr SceneGraph::getTransformationRef(const IDrawable::Ptr& element)
{
    const Vertex v = getRelatedVertex(element);
    if (v == NO_VERTEX)
        return {};
    const Vertex holder = relatedVertexOfKind(v, TRANSFORMATION);
    return holder == NO_VERTEX ? TransformationPtr() : m_graph[holder].transformation;
}

math::Matrix SceneGraph::getTransformation(const IDrawable::Ptr& element)
{
    const TransformationPtr m = getTransformationRef(element);
    return m ? *m : math::notSetMatrix3();
}

Style::Ptr SceneGraph::getStyleRef(const IDrawable::Ptr& element)
{
    const Vertex v = getRelatedVertex(element);
    if (v == NO_VERTEX)
        return {};
    const Vertex holder = relatedVertexOfKind(v, STYLE);
    return holder == NO_VERTEX ? Style::Ptr() : m_graph[holder].style;
}

Style SceneGraph::getStyle(const IDrawable::Ptr& element)
{
    const Style::Ptr s = getStyleRef(element);
    return s ? *s : *Style::getNullStyle();
}

// Returns the vertex itself first, then its parents up to the root, for instance rect, g, svg. The
// parent table is worked out once and serves until the graph changes.
std::vector<SceneGraph::Vertex> SceneGraph::ancestorChain(Vertex vertex)
{
    const std::size_t count = boost::num_vertices(m_graph);
    // A new link empties the table and a new vertex raises the count, so both show up here as a
    // difference in size.
    if (m_parents.size() != count) {
        // Breadth first from the root; a vertex the search does not reach counts as a child of it.
        m_parents.assign(count, 0);
        std::vector<bool> seen(count, false);
        std::deque<Vertex> queue{0};
        seen[0] = true;
        // This ends the walk at the bottom of the method. Vertices that the search does not reach
        // have parent 0, so their walk passes through the root and ends too.
        m_parents[0] = NO_VERTEX;
        while (!queue.empty()) {
            const Vertex u = queue.front();
            queue.pop_front();
            for (auto [it, end] = boost::out_edges(u, m_graph); it != end; ++it) {
                const Vertex w = boost::target(*it, m_graph);
                // Of several parents, the one the search meets first is kept.
                if (!seen[w]) {
                    seen[w] = true;
                    m_parents[w] = u;
                    queue.push_back(w);
                }
            }
        }
    }
    std::vector<Vertex> chain;
    for (Vertex v = vertex; v != NO_VERTEX; v = m_parents[v])
        chain.push_back(v);
    return chain;
}

Style SceneGraph::getComputedStyle(const IDrawable::Ptr& element)
{
    Style computed;
    const Vertex v = getRelatedVertex(element);
    if (v == NO_VERTEX)
        return computed;
    // The element's own style is added first and the root's last; the order matters, because
    // nearer styles are to win over those further up.
    for (const Vertex a : ancestorChain(v)) {
        const Vertex holder = relatedVertexOfKind(a, STYLE);
        if (holder != NO_VERTEX)
            computed.add(*m_graph[holder].style);
    }
    return computed;
}

math::Matrix SceneGraph::getComputedTransformation(const IDrawable::Ptr& element)
{
    const Vertex v = getRelatedVertex(element);
    if (v == NO_VERTEX)
        return math::notSetMatrix3();
    // A filed element without any transformation up to the root thus gets the identity, while one
    // that is not filed gets the not-set matrix.
    math::Matrix computed = math::identity3();
    for (const Vertex a : ancestorChain(v)) {
        // Ancestors without a transformation are left out of the product, and the order from the
        // element to the root has to be kept because matrix products do not commute.
        const Vertex holder = relatedVertexOfKind(a, TRANSFORMATION);
        if (holder != NO_VERTEX)
            computed = math::multiply3(computed, *m_graph[holder].transformation);
    }
    return computed;
}

// --- queries ------------------------------------------------------------------------------------

template <typename Predicate>
void SceneGraph::collectRelatives(Vertex vertex, ElementList& result, bool deep, Predicate&& keep)
{
    if (!deep) {
        for (auto [it, end] = boost::out_edges(vertex, m_graph); it != end; ++it) {
            const IDrawable::Ptr& e = m_graph[boost::target(*it, m_graph)].element;
            if (keep(e))
                result.push_back(e);
        }
        return;
    }
    std::vector<bool> seen(boost::num_vertices(m_graph), false);
    std::deque<Vertex> queue{vertex};
    // Marking the start keeps it out of its own result. Each vertex is marked when it is queued,
    // so one that can be reached along two paths is listed once.
    seen[vertex] = true;
    while (!queue.empty()) {
        const Vertex u = queue.front();
        queue.pop_front();
        for (auto [it, end] = boost::out_edges(u, m_graph); it != end; ++it) {
            const Vertex w = boost::target(*it, m_graph);
            if (seen[w])
                continue;
            seen[w] = true;
            // Queued before keep is asked: a descendant that does not match may still have
            // matching ones below it.
            queue.push_back(w);
            if (keep(m_graph[w].element))
                result.push_back(m_graph[w].element);
        }
    }
}

void SceneGraph::getRelatives(const IDrawable::Ptr& element, ElementList& result, bool deep)
{
    const Vertex v = getRelatedVertex(element);
    if (v != NO_VERTEX)
        collectRelatives(v, result, deep, [](const IDrawable::Ptr&) { return true; });
}

void SceneGraph::getRelativesByTag(const IDrawable::Ptr& element, const std::string& tag, ElementList& result,
                                   bool deep)
{
    const Vertex v = getRelatedVertex(element);
    if (v != NO_VERTEX)
        collectRelatives(v, result, deep, matchTagName{tag, this});
}

void SceneGraph::getRelativesByClass(const IDrawable::Ptr& element, const std::string& classKey,
                                     ElementList& result, bool deep)
{
    const Vertex v = getRelatedVertex(element);
    if (v != NO_VERTEX)
        collectRelatives(v, result, deep, matchClassName{classKey, this});
}

void SceneGraph::getRelativesById(const IDrawable::Ptr& element, const std::string& idKey, ElementList& result,
                                  bool deep)
{
    const Vertex v = getRelatedVertex(element);
    if (v != NO_VERTEX)
        collectRelatives(v, result, deep, matchIdName{idKey, this});
}

void SceneGraph::getClassNames(const IDrawable::Ptr& element, std::vector<std::string>& result)
{
    const Vertex v = getRelatedVertex(element);
    if (v == NO_VERTEX)
        return;
    for (auto [it, end] = boost::in_edges(v, m_graph); it != end; ++it) {
        // The parent, the style and the transformation come in over the same edges, so the kind
        // has to be tested.
        const VertexRecord& s = m_graph[boost::source(*it, m_graph)];
        if (s.kind == CLASS)
            result.push_back(s.name);
    }
}

void SceneGraph::getElementsByClass(const std::string& classKey, ElementList& result)
{
    const auto found = m_classIndex.find(classKey);
    if (found == m_classIndex.end())
        return;
    // Only registerClass adds edges that leave a class vertex, so each target here is an element.
    for (auto [it, end] = boost::out_edges(found->second, m_graph); it != end; ++it)
        result.push_back(m_graph[boost::target(*it, m_graph)].element);
}

void SceneGraph::getElementsByTag(const std::string& tag, ElementList& result)
{
    const auto found = m_tagIndex.find(tag);
    if (found == m_tagIndex.end())
        return;
    for (const Vertex v : found->second)
        result.push_back(m_graph[v].element);
}

void SceneGraph::getElementsBySelector(const std::string& selector, ElementList& result)
{
    selectBySelector(selector, *this, result);
}

std::string SceneGraph::getTagName(const IDrawable::Ptr& element)
{
    const Vertex v = getRelatedVertex(element);
    return v == NO_VERTEX ? std::string() : m_graph[v].tag;
}

std::string SceneGraph::getIdName(const IDrawable::Ptr& element)
{
    const Vertex v = getRelatedVertex(element);
    return v == NO_VERTEX ? std::string() : m_graph[v].name;
}

IDrawable::Ptr SceneGraph::getElementById(const std::string& idKey)
{
    const auto found = m_idIndex.find(idKey);
    return found == m_idIndex.end() ? IDrawable::Ptr() : m_graph[found->second].element;
}

Rectangle SceneGraph::getBoundingBox(const IDrawable::Ptr& element)
{
    const auto found = m_boundingBoxes.find(element);
    return found == m_boundingBoxes.end() ? Rectangle() : found->second;
}

// --- visibility ---------------------------------------------------------------------------------

void SceneGraph::setVisible(const IDrawable::Ptr& element, bool shown)
{
    const Vertex v = getRelatedVertex(element);
    if (!element || v == NO_VERTEX)
        return;
    auto write = [&](Vertex u) {
        std::int32_t& flags = m_flags[u];
        // Changes the hidden bit alone and leaves the other bits of the word standing; an element
        // without an entry starts from 0.
        flags = shown ? (flags & ~HIDDEN) : (flags | HIDDEN);
    };
    write(v);
    // The bit is copied to every descendant because isVisible looks at one element and not at its
    // ancestors. Showing a group therefore also shows a child that had been hidden on its own. The
    // process list needs no rebuild, since the flags are read at each drawing.
    ElementList descendants;
    getRelatives(element, descendants, true);
    for (const auto& d : descendants)
        write(getRelatedVertex(d));
}

bool SceneGraph::isHidden(Vertex vertex) const
{
    // An element that setVisible has not touched has no entry and counts as shown.
    const auto found = m_flags.find(vertex);
    return found != m_flags.end() && (found->second & HIDDEN) != 0;
}

bool SceneGraph::isVisible(const IDrawable::Ptr& element)
{
    const Vertex v = getRelatedVertex(element);
    return v == NO_VERTEX || !isHidden(v);
}

}  // namespace vardun::tavik::svg::graphicElements
