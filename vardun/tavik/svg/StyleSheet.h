#pragma once
// CSS style sheets of documents (style elements and the file named by xml-stylesheet): rules of a
// comma-separated selector list and a declaration block, comments removed. A rule's declarations
// only fill what an element's stored style does not have yet, so the first value that reaches an
// element wins: its own attributes over every sheet, an earlier rule over a later one. There is no
// specificity. The selector grammar is the scene graph's (Selectors.h).

#include "vardun/tavik/svg/graphicElements/SceneGraph.h"

#include <string>
#include <vector>

namespace vardun::tavik::svg {

/// One rule: everything before its "{" (untrimmed, from the end of the previous rule) and everything
/// between "{" and the first "}" after it.
struct StyleRule {
    std::string selectorText;
    std::string declarationText;
};
using StyleRules = std::vector<StyleRule>;

/// Parses the sheet and applies its rules to the graph.
void applyStyleSheet(const std::string& sheet, graphicElements::SceneGraph& graph);
/// Appends the rules of the text (comments "/* */" removed first); text after the last complete rule
/// is ignored; blocks do not nest.
void parseStyleSheet(const std::string& sheet, StyleRules& rules);
/// Applies each rule in order: its style fills the unset members of every selected element's style
/// (an element without a style gets a copy of the rule's).
void applyStyleRules(const StyleRules& rules, graphicElements::SceneGraph& graph);
/// Appends the elements of every selector of a comma-separated list (white space around the commas
/// dropped); an element may come more than once.
void selectElements(const std::string& selectors, graphicElements::SceneGraph& graph,
                    graphicElements::ElementList& result);

}  // namespace vardun::tavik::svg
