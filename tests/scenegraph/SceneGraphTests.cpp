/*
 * Builds a small SVG tree afresh for each test and checks how the scene graph files, finds,
 * styles, transforms and hides its elements. All questions go through the graph with the element
 * pointer as the key, so an element has to be added before names, styles or links can be attached
 * to it. Result lists are compared in order, which makes filing and linking order part of what is
 * checked. Elements that were not added serve to pin the fallback answers.
 */
#include <gtest/gtest.h>

#include "scenegraph/StyleRecordingContext.h"
#include "vardun/math/Transform2D.h"
#include "vardun/tavik/svg/graphicElements/SceneGraph.h"
#include "vardun/tavik/svg/graphicElements/content/Compound.h"
#include "vardun/tavik/svg/graphicElements/shapes/Line.h"
#include "vardun/tavik/svg/graphicElements/shapes/Rect.h"
#include "vardun/tavik/svg/style/StyleDeclarations.h"

#include <sstream>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace vardun::tavik::svg::graphicElements;

using scenegraph_test::styleOf;

namespace {

// svg
// +- g#grp.tavik
// |  +- rect#knob.a.tavik
// |  +- g
// |     +- rect.a
// +- rect
// +- line
struct Document : ::testing::Test {
    // Members are initialised in declaration order and file() already uses the graph, so graph has
    // to stay first and each parent has to stand before its children. The same order is the filing
    // order, which several expected lists rely on.
    SceneGraph::Ptr graph = SceneGraph::create();
    IDrawable::Ptr svg = file("svg");
    IDrawable::Ptr group = file("g", svg);
    IDrawable::Ptr knob = file("rect", group);
    IDrawable::Ptr inner = file("g", group);
    IDrawable::Ptr innerRect = file("rect", inner);
    IDrawable::Ptr rect = file("rect", svg);
    IDrawable::Ptr line = file("line", svg, Line::create());

    // Runs after the member initialisers, so the class vertices come behind the seven element
    // vertices. Names are stored with their "." or "#", and the lookups use the same spelling.
    Document()
    {
        graph->setIdName(group, "#grp");
        graph->setIdName(knob, "#knob");
        graph->registerClass(group, ".tavik");
        graph->registerClass(knob, ".a");
        graph->registerClass(knob, ".tavik");
        graph->registerClass(innerRect, ".a");
    }

    IDrawable::Ptr file(const std::string& tag, const IDrawable::Ptr& parent = {}, IDrawable::Ptr element = {})
    {
        // Only "rect" selects a shape here. Other tags become a Compound unless the caller passes
        // an element, as it does for the line.
        if (!element)
            element = tag == "rect" ? IDrawable::Ptr(Rect::create()) : IDrawable::Ptr(Compound::create());
        // Adding comes first because connectElements refuses a link when either end is not filed.
        graph->addElement(element);
        graph->setTagName(element, tag);
        if (parent)
            graph->connectElements(parent, element);
        return element;
    }
};

}  // namespace

TEST_F(Document, FilingLinkingAndOrderNumbers)
{
    EXPECT_FALSE(graph->addElement(knob));
    // Four class registrations make two vertices, since ".tavik" and ".a" are each shared by two
    // elements. The refused second add of knob makes none.
    EXPECT_EQ(graph->getVertexCount(), 9u);  // seven elements, two class vertices
    EXPECT_EQ(graph->getRootElement(), svg);
    EXPECT_EQ(graph->getSceneGraphElement(graph->getRelatedVertex(rect)), rect);
    const auto stranger = Rect::create();
    EXPECT_FALSE(graph->connectElements(svg, stranger));
    EXPECT_FALSE(graph->connectElements(stranger, svg));
    EXPECT_EQ(graph->getRelatedVertex(stranger), SceneGraph::NO_VERTEX);
    // An order number is the zero-based position among the children of one parent, in linking
    // order. The root has no parent and gives -1; inner was linked to group after knob and gets 1,
    // while innerRect starts again at 0.
    const struct {
        IDrawable::Ptr element;
        int order;
    } orders[] = {{svg, -1}, {group, 0}, {rect, 1}, {line, 2}, {knob, 0}, {inner, 1}, {innerRect, 0}};
    for (const auto& o : orders)
        EXPECT_EQ(graph->getOrderNumber(graph->getRelatedVertex(o.element)), o.order) << graph->getTagName(o.element);
    EXPECT_FALSE(graph->getSceneGraphElement(graph->getVertexCount() - 1));  // a class vertex
    EXPECT_FALSE(SceneGraph::create()->getRootElement());
}

TEST_F(Document, ClassesIdsAndTags)
{
    EXPECT_TRUE(graph->registerClass(rect, ".b"));
    EXPECT_FALSE(graph->registerClass(rect, ".b"));
    ElementList byClass;
    graph->getElementsByClass(".a", byClass);
    EXPECT_EQ(byClass, (ElementList{knob, innerRect}));
    // Class lookup needs the dot and tag lookup respects case. Both misses go into the same list,
    // so one check covers them.
    ElementList none;
    graph->getElementsByClass("a", none);
    graph->getElementsByTag("RECT", none);
    EXPECT_TRUE(none.empty());
    std::vector<std::string> classes;
    graph->getClassNames(knob, classes);
    EXPECT_EQ(classes, (std::vector<std::string>{".a", ".tavik"}));

    EXPECT_EQ(graph->getElementById("#knob"), knob);
    EXPECT_FALSE(graph->getElementById("knob"));
    EXPECT_FALSE(graph->getElementById("#Knob"));
    // The refused call still stores the name on rect, but the lookup stays with knob, its first
    // owner. An id read from an element therefore need not lead back to that element.
    EXPECT_FALSE(graph->setIdName(rect, "#knob"));
    EXPECT_EQ(graph->getElementById("#knob"), knob);
    EXPECT_EQ(graph->getIdName(rect), "#knob");
    EXPECT_EQ(graph->getIdName(line), "");
    EXPECT_EQ(graph->getTagName(Rect::create()), "");

    // The result follows filing order, not depth: rect is nearest to the root but was filed last
    // of the three.
    ElementList rects;
    graph->getElementsByTag("rect", rects);
    EXPECT_EQ(rects, (ElementList{knob, innerRect, rect}));
}

TEST_F(Document, Relatives)
{
    ElementList leaf;
    graph->getRelatives(innerRect, leaf, true);
    EXPECT_TRUE(leaf.empty());
    // With true the search goes down level by level: the three children of svg, then knob and
    // inner, then innerRect. The start element is not part of its own result.
    ElementList all;
    graph->getRelatives(svg, all, true);
    EXPECT_EQ(all, (ElementList{group, rect, line, knob, inner, innerRect}));
    ElementList children;
    graph->getRelatives(svg, children, false);
    EXPECT_EQ(children, (ElementList{group, rect, line}));
    ElementList byClass;
    // Searches below an element ignore the case of class and id names, whereas getElementById
    // needs the exact spelling.
    graph->getRelativesByClass(svg, ".A", byClass, true);
    EXPECT_EQ(byClass, (ElementList{knob, innerRect}));
    ElementList byId;
    graph->getRelativesById(group, "#KNOB", byId, false);
    EXPECT_EQ(byId, (ElementList{knob}));
}

TEST_F(Document, Selectors)
{
    // Spaces delimit the parts of a selector. "g rect" looks below group (knob, innerRect) and
    // below inner (innerRect again), hence three entries. A tab does not start a search below the
    // first part: the g elements are followed by the rect elements. "#grp > *" also returns the
    // grandchild innerRect. An id behind a context matches in any case, while "#Knob" alone finds
    // nothing.
    const struct {
        const char* selector;
        ElementList expected;
    } cases[] = {
        {"g > rect", {knob, innerRect}},
        {"svg > rect", {rect}},
        {"g rect", {knob, innerRect, innerRect}},  // once per context element
        {"#missing", {}},
        {"svg #Knob", {knob}},
        {"#Knob", {}},
        {".tavik", {group, knob}},
        {"#grp > *", {knob, inner, innerRect}},
        {"g\trect", {group, inner, knob, innerRect, rect}},
        {"g>rect", {}},
        {"svg > g > rect", {group}},  // no chain: "> rect" reads ">" as a tag
        {"svg ~ line", {line}},
        {"*", {svg, group, knob, inner, innerRect, rect, line}},
    };
    for (const auto& c : cases) {
        ElementList result;
        graph->getElementsBySelector(c.selector, result);
        EXPECT_EQ(result, c.expected) << c.selector;
    }
}

TEST_F(Document, StylesAreStoredOnceAndComputedFromTheAncestors)
{
    EXPECT_FALSE(graph->setStyleRef(knob, Style::Ptr()));
    EXPECT_FALSE(graph->setStyle(Rect::create(), Style()));
    // Kept in a local because later steps compare its stroke pointer and change its width through
    // this same object.
    const Style::Ptr groupStyle = styleOf("fill: blue; stroke: black; stroke-width: 3");
    ASSERT_TRUE(graph->setStyleRef(group, groupStyle));
    ASSERT_TRUE(graph->setStyleRef(knob, styleOf("fill: red")));
    // The identity of the first step tells whether the list was kept or built again.
    const IProcessListObject::Ptr firstStep = graph->getProcessList().front();

    // A second style for the same element is copied into its object; the list stays.
    const Style::Ptr own = graph->getStyleRef(knob);
    EXPECT_TRUE(graph->setStyleRef(knob, styleOf("fill: #ff0000; stroke-width: 1")));
    EXPECT_EQ(graph->getStyleRef(knob), own);
    EXPECT_EQ(graph->getProcessList().front(), firstStep);
    // A new style object empties the list.
    graph->setStyle(line, Style());
    EXPECT_NE(graph->getProcessList().front(), firstStep);

    // Own values win and gaps are filled from the ancestors: red and width 1 belong to knob, while
    // the stroke is the group's pattern object itself. The result is not written back, so the
    // stored style of knob still has no stroke.
    const Style computed = graph->getComputedStyle(knob);
    EXPECT_EQ(computed.getFillPattern()->getColor(), ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(computed.getStrokePattern(), groupStyle->getStrokePattern());
    EXPECT_EQ(computed.getStrokeWidth(), 1);
    EXPECT_FALSE(graph->getStyle(knob).getStrokePattern());
    EXPECT_EQ(graph->getComputedStyle(innerRect).getStrokeWidth(), 3);
    EXPECT_EQ(graph->getComputedStyle(Rect::create()).toString(), Style().toString());
    EXPECT_EQ(graph->getStyle(rect).toString(), Style().toString());

    // The group sets no font size, so innerRect gets 4 from the root. Its width still comes from
    // the group, because the nearer ancestor wins over the root's 9.
    graph->setStyleRef(svg, styleOf("stroke-width: 9; font-size: 4"));
    EXPECT_EQ(graph->getComputedStyle(svg).getFontSize(), 4);
    EXPECT_EQ(graph->getComputedStyle(innerRect).getFontSize(), 4);
    // A change through the shared object shows at the next lookup.
    groupStyle->setStrokeWidth(5);
    EXPECT_EQ(graph->getComputedStyle(innerRect).getStrokeWidth(), 5);
    // A later link changes the ancestors.
    const auto late = Rect::create();
    graph->addElement(late);
    EXPECT_EQ(graph->getComputedStyle(late).getFontSize(), 4);  // detached: a child of the root
    graph->connectElements(inner, late);
    EXPECT_EQ(graph->getComputedStyle(late).getStrokeWidth(), 5);
}

TEST_F(Document, Transformations)
{
    EXPECT_TRUE(vardun::math::isNotSetMatrix(graph->getTransformation(knob)));
    EXPECT_TRUE(vardun::math::isNotSetMatrix(graph->getComputedTransformation(Rect::create())));
    graph->setTransformation(svg, vardun::math::scale2D(2, 2));
    graph->setTransformation(group, vardun::math::translate2D(10, 0));
    graph->setTransformation(knob, vardun::math::translate2D(0, 5));
    // The two translations add up to (10, 5), and the scale to their right leaves them unchanged:
    // the upper rows are 2 0 10 and 0 2 5. In reverse order the offsets would be scaled to 20 and
    // 10. Small whole numbers allow the exact comparison.
    const auto m = graph->getComputedTransformation(knob);
    // identity x T(knob) x T(group) x T(svg): the element's own matrix is the leftmost factor.
    const auto expected = vardun::math::multiply3(
        vardun::math::multiply3(vardun::math::translate2D(0, 5), vardun::math::translate2D(10, 0)),
        vardun::math::scale2D(2, 2));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m(r, c), expected(r, c));
    // Setting a matrix again writes into the existing object, so a reference taken earlier sees
    // the new value. Row 1, column 2 holds the shift in y.
    const TransformationPtr ref = graph->getTransformationRef(knob);
    graph->setTransformation(knob, vardun::math::translate2D(0, 7));
    EXPECT_EQ(graph->getTransformationRef(knob), ref);
    EXPECT_EQ((*ref)(1, 2), 7);
    EXPECT_FALSE(graph->setTransformationRef(knob, TransformationPtr()));
}

TEST_F(Document, VisibilityIsWrittenDownTheTree)
{
    EXPECT_TRUE(graph->isVisible(Rect::create()));
    EXPECT_EQ(graph->getBoundingBox(Rect::create()), Rectangle());
    // The flag is written into the descendants at the time of the call, not looked up from the
    // ancestors later. So knob can be shown again below a hidden group, and the call on svg
    // overwrites the earlier settings.
    graph->setVisible(group, false);
    for (const auto& e : {group, knob, inner, innerRect})
        EXPECT_FALSE(graph->isVisible(e));
    EXPECT_TRUE(graph->isVisible(rect));
    graph->setVisible(knob, true);
    EXPECT_TRUE(graph->isVisible(knob));
    EXPECT_FALSE(graph->isVisible(group));
    // This call has no check of its own; it only has to return without throwing.
    graph->setVisible(IDrawable::Ptr(), false);
    graph->setVisible(svg, true);
    EXPECT_TRUE(graph->isVisible(innerRect));
}
