// Presentation attributes, paints by reference, classes and the element classes' own attributes, as
// a document's text sets them.

#include <gtest/gtest.h>

#include "svg/SvgTestSupport.h"
#include "vardun/tavik/drawing/ILinearPattern.h"
#include "vardun/tavik/drawing/IRadialPattern.h"
#include "vardun/tavik/svg/elements/SvgImage.h"
#include "vardun/tavik/svg/elements/SvgPolygon.h"
#include "vardun/tavik/svg/elements/SvgPolyline.h"
#include "vardun/tavik/svg/elements/SvgRect.h"
#include "vardun/tavik/svg/elements/SvgText.h"
#include "vardun/tavik/svg/paint/SvgColorStop.h"
#include "vardun/tavik/svg/paint/SvgLinearGradient.h"

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace svg_test;

namespace {

Style styleOfRect(const std::string& attributes)
{
    const auto root = buildText("<svg><rect id='r' " + attributes + "/></svg>");
    return styleOf(root, "r");
}

template <class T>
std::shared_ptr<T> firstOf(const SvgRoot::Ptr& root)
{
    for (const auto& object : root->getObjects())
        if (auto found = std::dynamic_pointer_cast<T>(object))
            return found;
    return nullptr;
}

ColorRGBA fillColour(const Style& style) { return style.getFillPattern() ? style.getFillPattern()->getColor() : ColorRGBA::NULL_COLOR; }

}  // namespace

TEST(PresentationAttributes, a_style_attribute_replaces_what_came_before_it)
{
    const Style before = styleOfRect("fill='red' style='stroke: blue'");
    EXPECT_FALSE(before.getFillPattern());
    EXPECT_EQ(before.getStrokePattern()->getColor(), ColorRGBA(0, 0, 1, 1));
    const Style after = styleOfRect("style='stroke: blue' fill='red'");
    EXPECT_EQ(fillColour(after), ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(after.getStrokePattern()->getColor(), ColorRGBA(0, 0, 1, 1));
}

TEST(PresentationAttributes, paint_texts)
{
    EXPECT_EQ(fillColour(styleOfRect("fill='none'")), ColorRGBA::NONE_COLOR);
    EXPECT_FALSE(styleOfRect("fill='foo'").getFillPattern());
    EXPECT_EQ(fillColour(styleOfRect("style='fill: red' fill='foo'")), ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(fillColour(styleOfRect("fill=''")), ColorRGBA(0, 0, 0, 1));
    EXPECT_FALSE(styleOfRect("fill='url(g)'").getFillPattern());
    EXPECT_FALSE(styleOfRect("fill='url(#nothing)'").getFillPattern());
    EXPECT_FALSE(styleOfRect("style='fill: foo'").getFillPattern());
    EXPECT_FALSE(styleOfRect("Fill='red'").getFillPattern());  // attribute names are exact
    EXPECT_EQ(fillColour(styleOfRect("style='FILL: red'")), ColorRGBA(1, 0, 0, 1));
}

TEST(PresentationAttributes, numbers_keywords_and_opacities)
{
    EXPECT_EQ(styleOfRect("stroke-width='2px'").getStrokeWidth(), 2.0);
    EXPECT_EQ(styleOfRect("stroke-width='abc'").getStrokeWidth(), 0.0);
    EXPECT_EQ(styleOfRect("font-style='oblique'").getFontSlant(), Font::Slant::NORMAL);
    EXPECT_EQ(styleOfRect("style='font-style: oblique'").getFontSlant(), Font::Slant::OBLIQUE);
    EXPECT_EQ(styleOfRect("font-weight='bolder'").getFontWeight(), Font::Weight::NORMAL);
    EXPECT_EQ(styleOfRect("font-weight='bold'").getFontWeight(), Font::Weight::BOLD);
    EXPECT_EQ(styleOfRect("stroke-linecap='pointy'").getLineCap(), IDrawContext::LineCapStyle::BUTT);
    EXPECT_EQ(styleOfRect("stroke-linejoin='round'").getLineJoin(), IDrawContext::LineJoin::ROUND);
    EXPECT_EQ(styleOfRect("font-family='serif' font-size='14'").getFontFamily(), "serif");
    const Style half = styleOfRect("opacity='50%'");
    EXPECT_EQ(half.getFillOpacity(), 0.5);
    EXPECT_EQ(half.getStrokeOpacity(), 0.5);
    EXPECT_EQ(styleOfRect("opacity='150%'").getFillOpacity(), 1.5);
    EXPECT_EQ(styleOfRect("opacity='half'").getStrokeOpacity(), 1.0);
    EXPECT_EQ(styleOfRect("fill-opacity='0.25'").getFillOpacity(), 0.25);
    EXPECT_EQ(styleOfRect("fill-opacity='0.25'").getStrokeOpacity(), NONE);
}

TEST(PresentationAttributes, dash_lengths_and_offset_in_either_order)
{
    for (const char* attributes : {"stroke-dasharray='5 3' stroke-dashoffset='2'",
                                   "stroke-dashoffset='2' stroke-dasharray='5,3'"}) {
        const Dash::Ptr dash = styleOfRect(attributes).getDash();
        ASSERT_TRUE(dash) << attributes;
        EXPECT_EQ(dash->dashes, (std::vector<double>{5, 3})) << attributes;
        EXPECT_EQ(dash->offset, 2.0) << attributes;
    }
    const Dash::Ptr offsetOnly = styleOfRect("stroke-dashoffset='2'").getDash();
    ASSERT_TRUE(offsetOnly);
    EXPECT_TRUE(offsetOnly->dashes.empty());
    EXPECT_FALSE(styleOfRect("stroke-dasharray=''").getDash());
}

TEST(PresentationAttributes, class_texts_split_at_spaces)
{
    const auto root = buildText("<svg><rect id='a' class='a  b'/><rect id='b' class=' a'/><rect id='c' class=''/></svg>");
    const auto graph = root->getRelatedSceneGraph();
    std::vector<std::string> keys;
    graph->getClassNames(element(root, "a"), keys);
    EXPECT_EQ(keys, (std::vector<std::string>{".a", ".b"}));
    keys.clear();
    graph->getClassNames(element(root, "b"), keys);
    EXPECT_EQ(keys, (std::vector<std::string>{".", ".a"}));
    keys.clear();
    graph->getClassNames(element(root, "c"), keys);
    EXPECT_EQ(keys, (std::vector<std::string>{"."}));
}

TEST(PresentationAttributes, transform_and_user_data_reach_the_element)
{
    const auto root = buildText("<svg><rect id='r' transform='translate(3,4)' user-data='knob 1'/></svg>");
    const vardun::math::Matrix m = root->getRelatedSceneGraph()->getTransformation(element(root, "r"));
    EXPECT_EQ(m(0, 2), 3.0);
    EXPECT_EQ(m(1, 2), 4.0);
    EXPECT_EQ(std::dynamic_pointer_cast<graphicElements::GraphicElement>(element(root, "r"))->getUserData(), "knob 1");
}

TEST(PaintReferences, gradients_from_defs_give_each_element_its_own_paint)
{
    const auto root = buildText(
        "<svg><defs><linearGradient id='g' fill='red'><stop offset='100%' stop-color='red'/>"
        "<stop offset='0%'/><stop offset='50%'/></linearGradient>"
        "<radialGradient id='h'/></defs>"
        "<rect id='a' fill='url(#g)'/><rect id='b' style='fill: blue' stroke='url(#g)' fill='url(#h)'/></svg>");
    const auto a = std::dynamic_pointer_cast<ILinearPattern>(styleOf(root, "a").getFillPattern());
    const auto b = std::dynamic_pointer_cast<ILinearPattern>(styleOf(root, "b").getStrokePattern());
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getLinearPoints().first, Point2D(0, 0));
    EXPECT_EQ(a->getLinearPoints().second, Point2D(100, 0));
    ASSERT_EQ(a->getNumberOfColorStops(), 3);
    // Stops reach the paint in document order, neither sorted nor merged.
    const auto& stops = firstOf<SvgLinearGradient>(root)->getColorStops();
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0].offset, 1.0);
    EXPECT_EQ(stops[0].color, ColorRGBA(1, 0, 0, 1));
    EXPECT_EQ(stops[1].offset, 0.0);
    EXPECT_EQ(stops[2].offset, 0.5);
    const auto h = std::dynamic_pointer_cast<IRadialPattern>(styleOf(root, "b").getFillPattern());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->getRadialCircles().centre0, Point2D(50, 50));
    EXPECT_EQ(h->getRadialCircles().radius0, 0.0);
    EXPECT_EQ(h->getRadialCircles().radius1, 50.0);
    // The defs compound is a vertex without a parent.
    const auto graph = root->getRelatedSceneGraph();
    graphicElements::ElementList children;
    graph->getRelatives(root->getGraphicElement(), children, false);
    EXPECT_EQ(children, (graphicElements::ElementList{element(root, "a"), element(root, "b")}));
}

TEST(PaintReferences, a_reference_to_something_that_is_no_paint_source_changes_nothing)
{
    const auto root = buildText("<svg><rect id='g'/><rect id='r' style='fill: green' fill='url(#g)'/></svg>");
    EXPECT_EQ(fillColour(styleOf(root, "r")), ColorRGBA::getColorByName("green"));
}

TEST(ElementAttributes, colour_stops)
{
    const auto root = buildText("<svg><linearGradient><stop offset='50%' stop-opacity='0.3' stop-color='red'/>"
                                "<stop stop-color='red' stop-opacity='0.3' offset='1'/>"
                                "<stop style='stop-color: red; stop-opacity: 0.5' fill='red'/></linearGradient></svg>");
    std::vector<std::shared_ptr<SvgColorStop>> stops;
    for (const auto& object : root->getObjects())
        if (auto stop = std::dynamic_pointer_cast<SvgColorStop>(object))
            stops.push_back(stop);
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0]->getOffset(), 0.5);
    EXPECT_EQ(stops[0]->getColor(), ColorRGBA(1, 0, 0, 0.3));
    EXPECT_EQ(stops[1]->getOffset(), 0.01);
    EXPECT_EQ(stops[1]->getColor(), ColorRGBA(1, 0, 0, 0.3));
    EXPECT_EQ(stops[2]->getColor(), ColorRGBA(0, 0, 0, 1));
}

TEST(ElementAttributes, polyline_and_polygon_points)
{
    using graphicElements::pathInstruction::InstructionOp;
    const auto root = buildText("<svg><polyline points='0,0 10,0 10,10'/><polygon points='5'/></svg>");
    const PathInstructions expectedLine = {{{0, 0}, InstructionOp::MOVE_TO_ABS},
                                           {{0, 0, 10, 0, 10, 10}, InstructionOp::LINE_TO_ABS}};
    EXPECT_EQ(firstOf<SvgPolyline>(root)->getPath()->getPathInstructions(), expectedLine);
    const PathInstructions expectedGon = {{{5, 0}, InstructionOp::MOVE_TO_ABS},
                                          {{5}, InstructionOp::LINE_TO_ABS},
                                          {{}, InstructionOp::CLOSE_PATH}};
    EXPECT_EQ(firstOf<SvgPolygon>(root)->getPath()->getPathInstructions(), expectedGon);
    EXPECT_TRUE(firstOf<SvgPolyline>(buildText("<svg><polyline points='x'/></svg>"))->getPath()->getPathInstructions().empty());
}

TEST(ElementAttributes, rectangle_radii_are_plain_numbers)
{
    const auto root = buildText("<svg><rect rx='abc' ry='3.5px'/></svg>");
    const auto rect = firstOf<SvgRect>(root)->getRect();
    EXPECT_EQ(rect->getRx(), 0.0);
    EXPECT_EQ(rect->getRy(), 3.5);
}

TEST(ElementAttributes, image_references_stay_inside_the_document_folder)
{
    const TempFolder folder("image_refs");
    const std::string doc = folder.file(
        "a/b/doc.svg", "<svg><image xlink:href='pic.png' opacity='50%' fill-opacity='0.2'/>"
                       "<image xlink:href='/x/pic.png'/><image xlink:href='../pic.png'/></svg>");
    const auto root = buildFile(doc);
    std::vector<std::shared_ptr<SvgImage>> images;
    for (const auto& object : root->getObjects())
        if (auto image = std::dynamic_pointer_cast<SvgImage>(object))
            images.push_back(image);
    ASSERT_EQ(images.size(), 3u);
    const std::string base = (folder.path / "a/b").string();
    EXPECT_EQ(images[0]->getImage()->path, base + "/pic.png");
    EXPECT_EQ(images[0]->getImage()->opacity, 0.5);
    const Style style = root->getRelatedSceneGraph()->getStyle(images[0]->getGraphicElement());
    EXPECT_EQ(style.getFillOpacity(), 0.2);
    EXPECT_EQ(style.getStrokeOpacity(), NONE);
    EXPECT_EQ(images[1]->getImage()->path, base + "//x/pic.png");
    EXPECT_EQ(images[2]->getImage()->path, "");  // refused: drawn as the placeholder
}

TEST(ElementAttributes, text_content_and_position)
{
    const auto root = buildText("<svg><text id='t' x='5' y='10%'>A nbsp;B</text><text id='u'><!-- c -->x</text></svg>");
    const auto text = std::dynamic_pointer_cast<graphicElements::Text>(element(root, "t"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getText(), "A  B");  // the blank before "nbsp;" stays
    EXPECT_EQ(text->pos.x.value, 5.0);
    EXPECT_EQ(text->pos.y.type, units::Unit::PERCENT);
    EXPECT_EQ(std::dynamic_pointer_cast<graphicElements::Text>(element(root, "u"))->getText(), "");
}
