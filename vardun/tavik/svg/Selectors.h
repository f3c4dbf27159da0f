#pragma once
// The selector grammar shared by the style sheets and the scene graph's selector queries: one
// selector is read as consecutive triples (word, combinator, word); a word alone selects over the
// whole graph with exact keys ("*", "#id", ".class", tag); a pair selects among the children (">")
// or descendants (any other combinator) of the first word's elements, matching the second word
// case-insensitively. Chains are not evaluated as chains.

#include "vardun/tavik/svg/graphicElements/ISceneGraph.h"

#include <string>

namespace vardun::tavik::svg {

namespace graphicElements {
class SceneGraph;
}

/// Selector predicates: the word (with its "#" or "." kept) against the element's tag, class keys
/// or id key, both lower-cased.
struct matchTagName {
    bool operator()(const IDrawable::Ptr& element) const;
    std::string word;
    graphicElements::ISceneGraph* graph;
};
struct matchClassName {
    bool operator()(const IDrawable::Ptr& element) const;
    std::string word;
    graphicElements::ISceneGraph* graph;
};
struct matchIdName {
    bool operator()(const IDrawable::Ptr& element) const;
    std::string word;
    graphicElements::ISceneGraph* graph;
};

/// Appends the elements one selector selects (no splitting at commas); an element may come twice.
void selectBySelector(const std::string& selector, graphicElements::SceneGraph& graph,
                      graphicElements::ElementList& result);
/// One simple selector over the whole graph, exact and case-sensitive.
void selectSimple(const std::string& word, graphicElements::SceneGraph& graph, graphicElements::ElementList& result);
/// The second word's elements among the children or descendants of the first word's elements.
void selectRelated(const std::string& first, const std::string& combinator, const std::string& second,
                   graphicElements::SceneGraph& graph, graphicElements::ElementList& result);

}  // namespace vardun::tavik::svg
