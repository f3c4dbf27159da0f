// Use elements (expansion, styles, refused cycles, the copy budget), pattern tiles and the outlines
// of circles and ellipses.

#include <gtest/gtest.h>

#include "drawing/DrawingSupport.h"
#include "svg/SvgTestSupport.h"
#include "vardun/tavik/drawing/ISurfacePattern.h"
#include "vardun/tavik/svg/SvgUse.h"
#include "vardun/tavik/svg/elements/SvgCircle.h"
#include "vardun/tavik/svg/elements/SvgEllipse.h"

#include <chrono>

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace svg_test;

namespace {

std::vector<std::shared_ptr<SvgUse>> usesOf(const SvgRoot::Ptr& root)
{
    std::vector<std::shared_ptr<SvgUse>> uses;
    for (const auto& object : root->getObjects())
        if (auto use = std::dynamic_pointer_cast<SvgUse>(object))
            uses.push_back(use);
    return uses;
}

graphicElements::ElementList childrenOf(const SvgRoot::Ptr& root, const IDrawable::Ptr& element)
{
    graphicElements::ElementList children;
    root->getRelatedSceneGraph()->getRelatives(element, children, false);
    return children;
}

IDrawable::Ptr referenceOf(const IDrawable::Ptr& element)
{
    const auto ref = std::dynamic_pointer_cast<graphicElements::RefElement>(element);
    return ref ? ref->getReference() : nullptr;
}

bool drawsWithoutError(const SvgRoot::Ptr& root)
{
    const auto image = drawing_test::makeImage(60, 60);
    root->getRelatedSceneGraph()->draw(image.context);
    return true;
}

}  // namespace

TEST(UseElement, repeats_the_structure_of_its_target_below_itself)
{
    const auto root = buildText("<svg><defs><g id='a' transform='translate(1,0)'><rect id='r1' width='5' height='5'/>"
                                "<rect id='r2' x='10' width='5' height='5'/></g></defs><use id='u' xlink:href='#a'/></svg>");
    const auto use = usesOf(root).at(0);
    EXPECT_EQ(use->getReferenceElement()->getReference(), element(root, "a"));
    const auto copies = childrenOf(root, use->getGraphicElement());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(referenceOf(copies[0]), element(root, "a"));
    const auto graph = root->getRelatedSceneGraph();
    // The copy shares the target's transformation object.
    EXPECT_EQ(graph->getTransformationRef(copies[0]), graph->getTransformationRef(element(root, "a")));
    const auto rects = childrenOf(root, copies[0]);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(referenceOf(rects[0]), element(root, "r1"));
    EXPECT_EQ(referenceOf(rects[1]), element(root, "r2"));
    // The copies keep their originals' id keys without taking over the id index.
    EXPECT_EQ(graph->getIdName(rects[0]), "#r1");
    EXPECT_EQ(element(root, "r1"), graph->getElementById("#r1"));
}

TEST(UseElement, the_targets_own_style_wins_over_the_uses)
{
    const auto root = buildText("<svg><rect id='r' fill='red'/><use xlink:href='#r' fill='blue' stroke='green'/></svg>");
    const auto use = usesOf(root).at(0);
    const Style style = root->getRelatedSceneGraph()->getStyle(use->getGraphicElement());
    EXPECT_EQ(style.getFillPattern()->getColor(), ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(style.getStrokePattern()->getColor(), ColorRGBA::getColorByName("green"));
}

TEST(UseElement, references_without_a_number_sign_or_target_draw_nothing)
{
    for (const char* href : {"r", "#nothing", "#g"}) {
        const auto root = buildText(std::string("<svg><rect id='r'/><linearGradient id='g'/><use xlink:href='") + href +
                                    "'/></svg>");
        const auto use = usesOf(root).at(0);
        EXPECT_FALSE(use->getReferenceElement()->getReference()) << href;
        EXPECT_TRUE(childrenOf(root, use->getGraphicElement()).empty()) << href;
    }
}

TEST(UseElement, uses_that_lead_back_to_themselves_stay_empty_and_the_document_draws)
{
    const char* const documents[] = {
        "<svg><use id='u' xlink:href='#u'/></svg>",
        "<svg><g id='a'><rect width='9' height='9'/><use xlink:href='#a'/></g></svg>",
        "<svg><g id='a'><use xlink:href='#b'/></g><g id='b'><use xlink:href='#a'/></g></svg>",
        "<svg><use id='x' xlink:href='#y'/><use id='y' xlink:href='#z'/><use id='z' xlink:href='#x'/></svg>",
    };
    for (const char* text : documents) {
        SvgRoot::Ptr root;
        ASSERT_NO_THROW(root = buildText(text)) << text;
        for (const auto& use : usesOf(root))
            EXPECT_FALSE(use->getReferenceElement()->getReference()) << text;
        EXPECT_TRUE(drawsWithoutError(root)) << text;
        EXPECT_NO_THROW(root->getRelatedSceneGraph()->updateBoundingBoxes(60, 60)) << text;
    }
    // A use of a use that is not on a cycle still expands.
    const auto chained = buildText("<svg><rect id='r'/><use id='a' xlink:href='#r'/><use xlink:href='#a'/></svg>");
    for (const auto& use : usesOf(chained))
        EXPECT_TRUE(use->getReferenceElement()->getReference());
}

TEST(UseElement, doubling_nests_stop_at_the_copy_budget)
{
    std::string text = "<svg><defs><g id='l0'><rect width='1' height='1'/></g>";
    for (int level = 1; level <= 30; ++level)
        text += "<g id='l" + std::to_string(level) + "'><use xlink:href='#l" + std::to_string(level - 1) +
                "'/><use xlink:href='#l" + std::to_string(level - 1) + "'/></g>";
    text += "</defs><use xlink:href='#l30'/></svg>";
    const auto start = std::chrono::steady_clock::now();
    const auto root = buildText(text);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(root->getRelatedSceneGraph()->getVertexCount(), 2 * SvgUse::kMaxReferenceCopies + 1000);
    EXPECT_LT(seconds, 30.0);  // a bound on the blow-up, not a speed measurement
    // Lower levels did expand.
    EXPECT_TRUE(usesOf(root).front()->getReferenceElement()->getReference());
}

TEST(PatternElement, tiles_are_truncated_and_the_transform_is_read_inverted)
{
    const auto root = buildText("<svg><defs><pattern id='p' width='20' height='10.9' patternTransform='scale(2)'>"
                                "<rect width='5' height='5' fill='red'/></pattern>"
                                "<pattern id='q' width='50%' height='1e12'/></defs>"
                                "<rect id='r' fill='url(#p)'/><rect id='s' fill='url(#q)'/></svg>");
    const auto paint = std::dynamic_pointer_cast<ISurfacePattern>(styleOf(root, "r").getFillPattern());
    ASSERT_TRUE(paint);
    EXPECT_EQ(paint->getSurface()->getSize(), Rectangle(0, 0, 20, 10));
    EXPECT_EQ(paint->getExtend(), IPattern::Extend::REPEAT);
    EXPECT_DOUBLE_EQ(paint->getMatrix()(0, 0), 0.5);
    EXPECT_DOUBLE_EQ(paint->getMatrix()(1, 1), 0.5);
    const auto huge = std::dynamic_pointer_cast<ISurfacePattern>(styleOf(root, "s").getFillPattern());
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->getSurface()->getSize(), Rectangle(0, 0, 50, 0));
}

TEST(ArcElement, circles_and_ellipses_resolve_against_the_context)
{
    const auto root = buildText("<svg><circle cx='50' cy='50' r='10'/><ellipse cx='50' cy='50' rx='20' ry='10'/>"
                                "<ellipse cx='50' cy='50' rx='15'/><circle r='50%'/>"
                                "<ellipse rx='50%' ry='50%'/><circle r='0'/></svg>");
    std::vector<graphicElements::Arc::Ptr> arcs;
    for (const auto& object : root->getObjects()) {
        if (auto circle = std::dynamic_pointer_cast<SvgCircle>(object))
            arcs.push_back(circle->getArc());
        if (auto ellipse = std::dynamic_pointer_cast<SvgEllipse>(object))
            arcs.push_back(ellipse->getArc());
    }
    ASSERT_EQ(arcs.size(), 6u);
    const auto extentsOf = [&](const graphicElements::Arc::Ptr& arc) {
        const auto image = drawing_test::makeImage(300, 400);
        arc->shape(image.context);
        return image.context->pathExtents();
    };
    EXPECT_EQ(extentsOf(arcs[0]), Rectangle(40, 40, 20, 20));
    EXPECT_EQ(extentsOf(arcs[1]), Rectangle(30, 40, 40, 20));
    EXPECT_EQ(extentsOf(arcs[2]), Rectangle(35, 35, 30, 30));
    const double r = 0.5 * 500 / std::sqrt(2.0);
    EXPECT_NEAR(extentsOf(arcs[3]).getWidth(), 2 * r, 0.01);
    EXPECT_NEAR(extentsOf(arcs[4]).getWidth(), 300, 0.01);
    EXPECT_NEAR(extentsOf(arcs[4]).getHeight(), 400, 0.01);
    EXPECT_EQ(extentsOf(arcs[5]).getWidth(), 0.0);
    const auto image = drawing_test::makeImage(300, 400);
    arcs[0]->shape(image.context);
    EXPECT_EQ(image.context->getCurrentPoint(), Point2D(60, 50));
}

TEST(UseElement, two_uses_make_independent_copies_that_share_the_originals_styles)
{
    const auto root = buildText("<svg><rect id='r' fill='red'/><use xlink:href='#r'/><use xlink:href='#r'/></svg>");
    const auto uses = usesOf(root);
    ASSERT_EQ(uses.size(), 2u);
    const auto first = childrenOf(root, uses[0]->getGraphicElement());
    const auto second = childrenOf(root, uses[1]->getGraphicElement());
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(first[0], second[0]);
    const auto graph = root->getRelatedSceneGraph();
    const Style::Ptr original = graph->getStyleRef(element(root, "r"));
    EXPECT_EQ(graph->getStyleRef(first[0]), original);
    EXPECT_EQ(graph->getStyleRef(second[0]), original);
    // A single rectangle without a transform is painted twice: by the use's reference and its copy.
    EXPECT_EQ(uses[0]->getReferenceElement()->getReference(), element(root, "r"));
}

TEST(PatternElement, a_pattern_outside_defs_is_also_drawn_in_place)
{
    const auto root = buildText("<svg><pattern id='p' width='10' height='10'><rect id='inner' width='4' height='4' fill='black'/>"
                                "</pattern></svg>");
    const auto children = childrenOf(root, root->getGraphicElement());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(childrenOf(root, children[0]), graphicElements::ElementList{element(root, "inner")});
    const auto image = drawing_test::makeImage(20, 20);
    root->getRelatedSceneGraph()->draw(image.context);
    EXPECT_GT(drawing_test::pixelAt(image.surface, 2, 2).a, 0);
}
