/*
 * Checks that copySubGraph() carries an element and its descendants from one SceneGraph to another
 * while both graphs refer to the same element objects. A fixture builds a small tree in the source
 * graph before each test and leaves the target empty. The tests then add styles, names or links,
 * fetch the start vertex, copy, and query the target with the same pointers used on the source,
 * which works because elements are shared, not cloned.
 */
#include <gtest/gtest.h>

#include "vardun/math/Transform2D.h"
#include "vardun/tavik/svg/graphicElements/CopySubGraph.h"
#include "vardun/tavik/svg/graphicElements/content/Compound.h"
#include "vardun/tavik/svg/graphicElements/shapes/Rect.h"

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace vardun::tavik::svg::graphicElements;

namespace {

// root -> x, root -> a; a -> b, a -> c, b -> d
struct Source : ::testing::Test {
    // Members are initialised in declaration order, so the graph that file() uses and each parent
    // must stand above the elements that need them. x is linked before a, which gives a the order
    // number 1 that the first test expects.
    SceneGraph::Ptr source = SceneGraph::create();
    SceneGraph::Ptr target = SceneGraph::create();
    IDrawable::Ptr root = file();
    IDrawable::Ptr x = file(root);
    IDrawable::Ptr a = file(root);
    IDrawable::Ptr b = file(a);
    IDrawable::Ptr c = file(a);
    IDrawable::Ptr d = file(b, Rect::create());

    IDrawable::Ptr file(const IDrawable::Ptr& parent = {}, IDrawable::Ptr element = Compound::create())
    {
        source->addElement(element);
        if (parent)
            source->connectElements(parent, element);
        return element;
    }
    SceneGraph::Vertex vertexIn(const SceneGraph::Ptr& graph, const IDrawable::Ptr& e)
    {
        return graph->getRelatedVertex(e);
    }
    int orderIn(const SceneGraph::Ptr& graph, const IDrawable::Ptr& e) { return graph->getOrderNumber(vertexIn(graph, e)); }
};

}  // namespace

TEST_F(Source, CopiesTheSubtreeWithOrderNumbersAndSharedObjects)
{
    const Style::Ptr style = std::make_shared<Style>(Style::fromString("stroke-width: 2"));
    source->setStyleRef(b, style);
    source->setTransformation(c, vardun::math::translate2D(1, 2));
    source->setIdName(d, "#x");
    source->registerClass(d, ".two");
    source->registerClass(d, ".one");

    SceneGraph::Vertex start = vertexIn(source, a);
    copySubGraph(source, target, start);

    EXPECT_EQ(target->getRootElement(), a);
    ElementList all;
    target->getRelatives(a, all, true);
    EXPECT_EQ(all, (ElementList{b, c, d}));
    ElementList children;
    target->getRelatives(a, children, false);
    EXPECT_EQ(children, (ElementList{b, c}));
    EXPECT_EQ(orderIn(target, a), 1);  // as in the source
    EXPECT_EQ(orderIn(target, b), 0);
    EXPECT_EQ(orderIn(target, c), 1);
    EXPECT_EQ(orderIn(target, d), 0);
    EXPECT_EQ(target->getRelatedVertex(x), SceneGraph::NO_VERTEX);

    EXPECT_EQ(target->getStyleRef(b), style);
    // The change is made after the copy: d has no style of its own, so reading 5 for it shows both
    // that the target holds the same style object and that d still inherits from b.
    style->setStrokeWidth(5);
    EXPECT_EQ(target->getComputedStyle(d).getStrokeWidth(), 5);
    EXPECT_EQ(target->getTransformationRef(c), source->getTransformationRef(c));
    EXPECT_FALSE(target->getStyleRef(c));
    EXPECT_FALSE(target->getTransformationRef(b));
    EXPECT_EQ(target->getElementById("#x"), d);
    EXPECT_EQ(target->getIdName(b), "");
    std::vector<std::string> classes;
    target->getClassNames(d, classes);
    EXPECT_EQ(classes, (std::vector<std::string>{".two", ".one"}));
    EXPECT_EQ(target->getTagName(d), "");  // tags are not copied
}

TEST_F(Source, ALeafStartCopiesOneElementAndATargetStyleKeepsItsObject)
{
    const Style::Ptr mine = std::make_shared<Style>();
    // d is already in the target with a style object of its own; the copy must write the width 7
    // into that object instead of replacing it.
    target->addElement(d);
    target->setStyleRef(d, mine);
    source->setStyle(d, Style::fromString("stroke-width: 7"));
    SceneGraph::Vertex start = vertexIn(source, d);
    copySubGraph(source, target, start);
    EXPECT_EQ(target->getVertexCount(), 2u);  // the element and its style
    EXPECT_EQ(target->getStyleRef(d), mine);
    EXPECT_EQ(mine->getStrokeWidth(), 7);
    ElementList none;
    target->getRelatives(d, none, true);
    EXPECT_TRUE(none.empty());
}

TEST_F(Source, AnElementWithTwoParentsIsEnteredOnceUnderTheFirst)
{
    // d now hangs below both b and c. b has order number 0 and is reached first, so d lands there
    // and the link from c is not copied.
    source->connectElements(c, d);
    SceneGraph::Vertex start = vertexIn(source, a);
    copySubGraph(source, target, start);
    ElementList underB, underC;
    target->getRelatives(b, underB, false);
    target->getRelatives(c, underC, false);
    EXPECT_EQ(underB, (ElementList{d}));
    EXPECT_TRUE(underC.empty());
}
