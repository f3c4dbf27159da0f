// Style sheets: rule scanning, selector lists and the rule that the first value reaching an element
// wins.

#include <gtest/gtest.h>

#include "svg/SvgTestSupport.h"
#include "vardun/tavik/svg/StyleSheet.h"

using namespace vardun::tavik;
using namespace vardun::tavik::svg;
using namespace svg_test;

namespace {

// A document whose elements are named by id: r1 directly in the svg, g1 with r2 and (inside g2) r3,
// c1 directly in the svg, and k (class "hot") inside g1.
const char* const kDocument =
    "<svg><rect id='r1'/><g id='g1'><rect id='r2'/><g id='g2'><rect id='r3'/></g>"
    "<circle id='k' class='hot'/></g><circle id='c1'/></svg>";

// Applies style sheets to small documents and reads back which elements they reached. fillsAfter
// builds the sample document, applies a sheet and joins the fill names that fillOf gives for its
// five elements, with "-" for an element without a fill, so a whole outcome fits one table cell.
// The other tests look at the scanned rules, and at sheets meeting values that are already set.
// Throughout, a sheet only adds what an element lacks, so the order in which values arrive decides
// the result.
std::string fillOf(const SvgRoot::Ptr& root, const std::string& id)
{
    const Style style = styleOf(root, id);
    if (!style.getFillPattern())
        return "-";
    const ColorRGBA c = style.getFillPattern()->getColor();
    if (c == ColorRGBA(1, 0, 0, 1))
        return "red";
    if (c == ColorRGBA(0, 0, 1, 1))
        return "blue";
    return "other";
}

// Builds a new document on every call, since a fill left by an earlier sheet would keep later ones
// out. The result lists r1 r2 r3 k c1 in this order, as in "red red red - -".
std::string fillsAfter(const std::string& sheet)
{
    const auto root = buildText(kDocument);
    applyStyleSheet(sheet, *root->getRelatedSceneGraph());
    std::string result;
    for (const char* id : {"r1", "r2", "r3", "k", "c1"})
        result += std::string(result.empty() ? "" : " ") + fillOf(root, id);
    return result;
}

}  // namespace

TEST(StyleSheet, rules_are_scanned_as_text_between_braces)
{
    StyleRules rules;
    parseStyleSheet("/* a\n comment */rect { fill: red }\n circle{stroke:blue}g{ trailing", rules);
    // Three selectors open a brace, but the last is never closed and gives no rule. The texts keep
    // their white space, line ends included.
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].selectorText, "rect ");
    EXPECT_EQ(rules[0].declarationText, " fill: red ");
    EXPECT_EQ(rules[1].selectorText, "\n circle");
    EXPECT_EQ(rules[1].declarationText, "stroke:blue");
    rules.clear();
    parseStyleSheet("@media screen { rect { fill: red } }", rules);
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].selectorText, "@media screen ");
    // A declaration ends at the first closing brace, nested or not. The inner rule is thus
    // swallowed as declaration text under the selector "@media screen ", which is why the same
    // sheet fills nothing in the table below.
    EXPECT_EQ(rules[0].declarationText, " rect { fill: red ");
}

TEST(StyleSheet, selectors_and_precedence)
{
    struct Case {
        const char* sheet;
        const char* fills;  // r1 r2 r3 k c1
    };
    // "g > rect" takes r2 and r3 because both sit directly in a g, while "#g1 > rect" stops at r2,
    // as r3 is a child of g2. A space, + or ~ between the names gives the same row as > does. Of
    // two rules for one element the earlier wins, so "#r1" placed first keeps r1 blue.
    const Case cases[] = {
        {"rect { fill: red } rect { fill: blue }", "red red red - -"},
        {"g > rect { fill: red }", "- red red - -"},
        {"g rect { fill: red }", "- red red - -"},
        {"g + rect { fill: red }", "- red red - -"},
        {"g ~ rect { fill: red }", "- red red - -"},
        {"g>rect { fill: red }", "- - - - -"},
        {"g > * { fill: red }", "- red red red -"},
        {"#g1 > rect { fill: red }", "- red - - -"},
        {"rect,\n .hot ,#c1 { fill: red }", "red red red red red"},
        {".Hot { fill: red }", "- - - - -"},
        {"g .Hot { fill: red }", "- - - red -"},
        {"svg #C1 { fill: red }", "- - - - red"},
        {"#C1 { fill: red }", "- - - - -"},
        {"#missing { fill: red }", "- - - - -"},
        {"@media screen { rect { fill: red } }", "- - - - -"},
        {"/* rect { fill: red } */ circle { fill: red }", "- - - red red"},
        {"g\trect { fill: red }", "red red red - -"},
        {"g > rect > circle { fill: red }", "- red red - -"},
        {"#r1 { fill: blue } rect { fill: red }", "blue red red - -"},
        {"circle { fill: red } rect { fill: blue", "- - - red red"},
        {"rect.hot { fill: red }", "- - - - -"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fillsAfter(c.sheet), c.fills) << c.sheet;
}

TEST(StyleSheet, sheets_only_fill_what_is_not_set)
{
    // Precedence goes by property, not by element: the attribute keeps the fill red, while the
    // stroke, which nothing had set, is taken from the sheet.
    const auto root = buildText("<svg><rect id='r' fill='red'/><style>rect { fill: blue; stroke: black }</style></svg>");
    EXPECT_EQ(fillOf(root, "r"), "red");
    EXPECT_EQ(styleOf(root, "r").getStrokePattern()->getColor(), ColorRGBA(0, 0, 0, 1));
}

TEST(StyleSheet, a_rule_without_declarations_still_gives_an_empty_style)
{
    const auto root = buildText("<svg><rect id='r'/></svg>");
    const auto graph = root->getRelatedSceneGraph();
    // Checked beforehand to show that the style found afterwards was made by the sheet.
    EXPECT_FALSE(graph->getStyleRef(element(root, "r")));
    applyStyleSheet("rect { }", *graph);
    EXPECT_TRUE(graph->getStyleRef(element(root, "r")));
}

TEST(StyleSheet, the_root_of_a_file_document_keeps_its_default_fill)
{
    const TempFolder folder("sheet_root");
    // The root of a file document starts with a black fill, so the red comes too late. It has no
    // stroke by default, so the blue one is accepted.
    const auto root = buildFile(folder.file("doc.svg", "<svg><style>svg { fill: red; stroke: blue }</style></svg>"));
    const Style style = root->getRelatedSceneGraph()->getStyle(root->getGraphicElement());
    EXPECT_EQ(style.getFillPattern()->getColor(), ColorRGBA(0, 0, 0, 1));
    EXPECT_EQ(style.getStrokePattern()->getColor(), ColorRGBA(0, 0, 1, 1));
}
