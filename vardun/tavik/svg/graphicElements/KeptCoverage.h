#pragma once
// What the drawing steps of one scene graph keep of their shapes' coverage (vardun::tavik::
// ShapeCoverage), per element: the steps are made anew whenever the graph's drawing order is built
// again (a mark shown or hidden), the elements and what they keep stay. An element's entry holds
// for the outline it was kept for; another outline key forgets it. Entries of elements gone are
// dropped as the store grows. Window thread only.

#include <memory>
#include <string>
#include <unordered_map>

#include "vardun/tavik/drawing/IDrawable.h"
#include "vardun/tavik/drawing/ShapeCoverage.h"

namespace vardun::tavik::svg::graphicElements {

class KeptCoverage {
public:
    using Ptr = std::shared_ptr<KeptCoverage>;

    struct Entry {
        std::weak_ptr<IDrawable> element;
        std::string outlineKey;
        ShapeCoverage fill;
        ShapeCoverage stroke;
    };

    /// The entry of `element` for the outline `outlineKey`: what it kept for another outline (or
    /// for an element gone at the same address) is forgotten first.
    Entry& forElement(const IDrawable::Ptr& element, const std::string& outlineKey);
    std::size_t size() const noexcept { return m_entries.size(); }

private:
    std::unordered_map<const IDrawable*, Entry> m_entries;
    std::size_t m_sweepAt = 64;
};

}  // namespace vardun::tavik::svg::graphicElements
