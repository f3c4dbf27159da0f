#include "vardun/tavik/svg/graphicElements/PatternFitting.h"

namespace vardun::tavik::svg::graphicElements {

const math::Matrix& PatternFitting::baseMatrix(const IPattern::Ptr& pattern)
{
    auto found = m_entries.find(pattern.get());
    // An address reused by a new paint after the old one ended is a new paint.
    if (found != m_entries.end() && found->second.pattern.lock() == pattern)
        return found->second.base;
    if (m_entries.size() > 64) {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->second.pattern.expired() ? m_entries.erase(it) : std::next(it);
    }
    Entry& entry = m_entries[pattern.get()];
    entry.pattern = pattern;
    entry.base = pattern->getMatrix();
    return entry.base;
}

}  // namespace vardun::tavik::svg::graphicElements
