/*
 * Turns sheet text into rules with regular expressions and then fills element styles from them,
 * rule by rule. applyStyleSheet chains parseStyleSheet and applyStyleRules; the latter parses a
 * rule's declarations once and merges the result into every element that selectElements finds. The
 * order of the rules decides, since a merge leaves set members alone.
 */
#include "vardun/tavik/svg/StyleSheet.h"

#include "vardun/tavik/svg/Selectors.h"
#include "vardun/tavik/svg/style/StyleDeclarations.h"

#include <boost/regex.hpp>

#include <sstream>

namespace vardun::tavik::svg {

void parseStyleSheet(const std::string& sheet, StyleRules& rules)
{
    if (sheet.empty())
        return;
    // Perl syntax: "." also matches line breaks, so comments and blocks may span lines.
    static const boost::regex comment("/\\*.*?\\*/");
    static const boost::regex rule("(.+?)\\{(.*?)\\}");
    // Comments go first, or a brace inside one would be taken for the start or end of a block.
    const std::string text = boost::regex_replace(sheet, comment, "");
    for (boost::sregex_iterator it(text.begin(), text.end(), rule), end; it != end; ++it)
        rules.push_back({(*it)[1].str(), (*it)[2].str()});
}

void selectElements(const std::string& selectors, graphicElements::SceneGraph& graph,
                    graphicElements::ElementList& result)
{
    if (selectors.empty())
        return;
    static const boost::regex separator("\\s*,\\s*");
    // The -1 asks for the pieces between the separators: "g , rect" gives "g" and "rect".
    for (boost::sregex_token_iterator it(selectors.begin(), selectors.end(), separator, -1), end; it != end; ++it)
        selectBySelector(it->str(), graph, result);
}

void applyStyleRules(const StyleRules& rules, graphicElements::SceneGraph& graph)
{
    for (const StyleRule& rule : rules) {
        Style style;
        std::istringstream declarations(rule.declarationText);
        declarations >> style;
        graphicElements::ElementList selected;
        selectElements(rule.selectorText, graph, selected);
        for (const auto& element : selected) {
            // The stored style itself is filled, so an element selected twice gains nothing the
            // second time: the rule's members are set by then.
            if (const Style::Ptr stored = graph.getStyleRef(element))
                stored->add(style);
            else
                graph.setStyle(element, style);
        }
    }
}

void applyStyleSheet(const std::string& sheet, graphicElements::SceneGraph& graph)
{
    StyleRules rules;
    parseStyleSheet(sheet, rules);
    applyStyleRules(rules, graph);
}

}  // namespace vardun::tavik::svg
