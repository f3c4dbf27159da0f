#pragma once
// The matrices that gradient and surface paints had before any drawing step fitted them to a shape,
// kept per scene graph. A paint object shared by several elements is fitted from this matrix for
// each of them in turn, so one element's fit never shifts what another draws.

#include "vardun/tavik/drawing/IPattern.h"

#include <unordered_map>

namespace vardun::tavik::svg::graphicElements {

class PatternFitting {
public:
    using Ptr = std::shared_ptr<PatternFitting>;

    /// The paint's matrix as first seen by any step of the graph.
    const math::Matrix& baseMatrix(const IPattern::Ptr& pattern);

private:
    struct Entry {
        std::weak_ptr<IPattern> pattern;
        math::Matrix base;
    };
    std::unordered_map<const IPattern*, Entry> m_entries;
};

}  // namespace vardun::tavik::svg::graphicElements
