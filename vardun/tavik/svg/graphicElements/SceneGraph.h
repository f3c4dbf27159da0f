#pragma once
// The store into which an SVG document is filed for drawing and querying: a directed graph whose
// element vertices form the document tree (parent -> child edges, children numbered in link order),
// with style, transformation and class vertices pointing into the elements they belong to. Vertex 0,
// the first element filed, is the root. Vertices and edges are only ever added.
//
// Drawing walks a flat process list built from the tree (rebuilt when a style or transformation
// object is added); bounding boxes are measured into a table that stays until it is cleared. The
// parent of every vertex (the breadth-first tree from the root) is cached for the computed style and
// transformation and rebuilt after the tree changes.
//
// No locks: one thread at a time; shared use goes through the lock-guarded wrapper.

#include "vardun/tavik/svg/graphicElements/IProcessListObject.h"
#include "vardun/tavik/svg/graphicElements/ISceneGraph.h"
#include "vardun/tavik/svg/graphicElements/KeptCoverage.h"
#include "vardun/tavik/svg/graphicElements/PatternFitting.h"

#include <boost/graph/adjacency_list.hpp>

#include <cstdint>
#include <unordered_map>

namespace vardun::tavik::svg::graphicElements {

class SceneGraph : public ISceneGraph {
public:
    using Ptr = std::shared_ptr<SceneGraph>;
    using ProcessList = std::vector<IProcessListObject::Ptr>;

    enum Kind : std::int32_t { ELEMENT = 0, TRANSFORMATION = 1, STYLE = 2, CLASS = 3 };
    static constexpr std::int32_t HIDDEN = 2;

    struct VertexRecord {
        IDrawable::Ptr element;
        Style::Ptr style;
        TransformationPtr transformation;
        std::int32_t kind = ELEMENT;
        std::int32_t orderNumber = -1;
        std::string name;
        std::string tag;
    };
    using Graph = boost::adjacency_list<boost::listS, boost::vecS, boost::bidirectionalS, VertexRecord,
                                        boost::no_property, boost::no_property, boost::listS>;
    using Vertex = Graph::vertex_descriptor;
    /// The answer for an element that is not filed (all bits set).
    static constexpr Vertex NO_VERTEX = static_cast<Vertex>(-1);

    static Ptr create();

    /// Files the element as a new element vertex; false when it is filed already.
    bool addElement(const IDrawable::Ptr& element);
    /// Links a filed child under a filed parent; the child's order number becomes the parent's
    /// number of children before the link.
    bool connectElements(const IDrawable::Ptr& parent, const IDrawable::Ptr& child);
    /// Links the element to the class vertex of the key (made on first use); false when the link
    /// exists already or the element is not filed.
    bool registerClass(const IDrawable::Ptr& element, const std::string& classKey);
    /// Sets the element's id key; true when the key was new to the id index (the first element of a
    /// key keeps it).
    bool setIdName(const IDrawable::Ptr& element, const std::string& idKey);
    void setTagName(const IDrawable::Ptr& element, const std::string& tag);
    Vertex getRelatedVertex(const IDrawable::Ptr& element) const;
    /// The element of an element vertex; empty for any other vertex.
    IDrawable::Ptr getSceneGraphElement(Vertex vertex) const;
    std::int32_t getOrderNumber(Vertex vertex) const { return m_graph[vertex].orderNumber; }
    void setOrderNumber(Vertex vertex, std::int32_t number) { m_graph[vertex].orderNumber = number; }
    std::size_t getVertexCount() const { return boost::num_vertices(m_graph); }
    const Graph& getGraph() const { return m_graph; }
    /// Every element in vertex order.
    void getAllElements(ElementList& result) const;

    /// The scene graph's own list, built first when out of date.
    const ProcessList& getProcessList();
    /// Fills the list with the steps of the current graph, in stored order (the reverse of drawing).
    void buildProcessList(ProcessList& list);
    /// "{step, step, ...}" of a freshly built list.
    std::string processListToString();

    /// The two halves of a drawing cut at one element's step (see drawPart).
    enum class Part { BELOW, FROM };
    /// Draws one half of the drawing cut at `cut`: BELOW the steps before the element's own (what
    /// lies under it), FROM the element and everything after, in the state its ancestors set. The two
    /// halves drawn one after the other draw what draw() draws, as long as no group draws ink of its
    /// own. An element that is not drawn cuts nowhere: BELOW draws nothing, FROM everything.
    void drawPart(const IDrawContext::Ptr& context, const IDrawable::Ptr& cut, Part part);

    void clearProcessList() override;
    void clearBoundingBoxes() override;
    void updateBoundingBoxes(double width, double height) override;
    void computeBoundingBoxes(double width, double height) override;
    IDrawable::Ptr getRootElement() override;
    void draw(const IDrawContext::Ptr& context) override;
    bool setTransformation(const IDrawable::Ptr& element, const math::Matrix& matrix) override;
    bool setStyle(const IDrawable::Ptr& element, const Style& style) override;
    bool setTransformationRef(const IDrawable::Ptr& element, const TransformationPtr& matrix) override;
    bool setStyleRef(const IDrawable::Ptr& element, const Style::Ptr& style) override;
    TransformationPtr getTransformationRef(const IDrawable::Ptr& element) override;
    math::Matrix getTransformation(const IDrawable::Ptr& element) override;
    Style getStyle(const IDrawable::Ptr& element) override;
    Style getComputedStyle(const IDrawable::Ptr& element) override;
    math::Matrix getComputedTransformation(const IDrawable::Ptr& element) override;
    Style::Ptr getStyleRef(const IDrawable::Ptr& element) override;
    void getRelatives(const IDrawable::Ptr& element, ElementList& result, bool deep) override;
    void getRelativesByTag(const IDrawable::Ptr& element, const std::string& tag, ElementList& result,
                           bool deep) override;
    void getRelativesByClass(const IDrawable::Ptr& element, const std::string& classKey, ElementList& result,
                             bool deep) override;
    void getRelativesById(const IDrawable::Ptr& element, const std::string& idKey, ElementList& result,
                          bool deep) override;
    void getClassNames(const IDrawable::Ptr& element, std::vector<std::string>& result) override;
    void getElementsByClass(const std::string& classKey, ElementList& result) override;
    void getElementsByTag(const std::string& tag, ElementList& result) override;
    void getElementsBySelector(const std::string& selector, ElementList& result) override;
    std::string getTagName(const IDrawable::Ptr& element) override;
    std::string getIdName(const IDrawable::Ptr& element) override;
    IDrawable::Ptr getElementById(const std::string& idKey) override;
    Rectangle getBoundingBox(const IDrawable::Ptr& element) override;
    void setVisible(const IDrawable::Ptr& element, bool shown) override;
    bool isVisible(const IDrawable::Ptr& element) override;

protected:
    SceneGraph() = default;

private:
    template <typename Predicate>
    void collectRelatives(Vertex vertex, ElementList& result, bool deep, Predicate&& keep);
    /// The last in-edge source of the kind, NO_VERTEX when there is none.
    Vertex relatedVertexOfKind(Vertex element, std::int32_t kind) const;
    /// Copies `value` into the element's vertex of `kind` (member `slot`), or links a new one holding it.
    template <typename T>
    bool setRelatedRef(const IDrawable::Ptr& element, const std::shared_ptr<T>& value,
                       std::shared_ptr<T> VertexRecord::*slot, Kind kind);
    /// The element and its ancestors up to the root, element first.
    std::vector<Vertex> ancestorChain(Vertex vertex);
    bool isHidden(Vertex vertex) const;

    ProcessList m_processList;
    std::weak_ptr<SceneGraph> m_self;
    Graph m_graph;
    std::unordered_map<IDrawable::Ptr, Vertex> m_elementIndex;
    std::unordered_map<IDrawable::Ptr, Rectangle> m_boundingBoxes;
    std::unordered_map<std::string, Vertex> m_idIndex;
    std::unordered_map<std::string, Vertex> m_classIndex;
    std::unordered_map<std::string, std::vector<Vertex>> m_tagIndex;
    std::unordered_map<Vertex, std::int32_t> m_flags;
    /// Parent of every vertex in the breadth-first tree from vertex 0; empty when out of date.
    std::vector<Vertex> m_parents;
    PatternFitting::Ptr m_patternFitting = std::make_shared<PatternFitting>();
    KeptCoverage::Ptr m_keptCoverage = std::make_shared<KeptCoverage>();
};

}  // namespace vardun::tavik::svg::graphicElements
