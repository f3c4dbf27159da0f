/*
 * Splits a selector into words and combinators and hands each word or pair of words to the scene
 * graph's queries. selectBySelector uses selectSimple for single words and selectRelated for
 * pairs; the latter collects the first word's elements with selectSimple and then searches below
 * each of them. Results are appended to the caller's list, without clearing it or removing
 * duplicates.
 */
#include "vardun/tavik/svg/Selectors.h"

#include "vardun/tavik/svg/graphicElements/SceneGraph.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/regex.hpp>

namespace vardun::tavik::svg {

namespace {

std::string lower(const std::string& text) { return boost::algorithm::to_lower_copy(text); }

}  // namespace

bool matchTagName::operator()(const IDrawable::Ptr& element) const
{
    return lower(graph->getTagName(element)) == lower(word);
}

bool matchClassName::operator()(const IDrawable::Ptr& element) const
{
    std::vector<std::string> keys;
    graph->getClassNames(element, keys);
    const std::string w = lower(word);
    // One matching class is enough for an element with several.
    for (const auto& key : keys)
        if (lower(key) == w)
            return true;
    return false;
}

bool matchIdName::operator()(const IDrawable::Ptr& element) const
{
    return lower(graph->getIdName(element)) == lower(word);
}

void selectSimple(const std::string& word, graphicElements::SceneGraph& graph, graphicElements::ElementList& result)
{
    if (word == "*") {
        graph.getAllElements(result);
    } else if (!word.empty() && word[0] == '#') {
        if (IDrawable::Ptr element = graph.getElementById(word))
            result.push_back(std::move(element));
    } else if (!word.empty() && word[0] == '.') {
        graph.getElementsByClass(word, result);
    } else {
        graph.getElementsByTag(word, result);
    }
}

void selectRelated(const std::string& first, const std::string& combinator, const std::string& second,
                   graphicElements::SceneGraph& graph, graphicElements::ElementList& result)
{
    // The combinator arrives with its blanks: " > " trims to ">" and makes deep false, while " ",
    // " + " and " ~ " leave it true.
    const bool deep = boost::algorithm::trim_copy(combinator) != ">";
    graphicElements::ElementList context;
    selectSimple(first, graph, context);
    // When context holds nested elements, a deep search can append the same element once for each
    // of them.
    for (const auto& element : context) {
        if (second == "*")
            graph.getRelatives(element, result, true);
        else if (second[0] == '#')
            graph.getRelativesById(element, second, result, deep);
        else if (second[0] == '.')
            graph.getRelativesByClass(element, second, result, deep);
        else
            graph.getRelativesByTag(element, second, result, deep);
    }
}

void selectBySelector(const std::string& selector, graphicElements::SceneGraph& graph,
                      graphicElements::ElementList& result)
{
    // "g > rect" gives "g", " > " and "rect". The first word takes everything up to white space,
    // so a combinator counts only after a blank. "g rect circle" gives the pair g, rect and then
    // circle as a word alone.
    const boost::regex triple("(\\S+)([ >+~]*)(\\S*)");
    for (boost::sregex_iterator it(selector.begin(), selector.end(), triple), end; it != end; ++it) {
        const std::string second = (*it)[3].str();
        if (second.empty())
            selectSimple((*it)[1].str(), graph, result);
        else
            selectRelated((*it)[1].str(), (*it)[2].str(), second, graph, result);
    }
}

}  // namespace vardun::tavik::svg
