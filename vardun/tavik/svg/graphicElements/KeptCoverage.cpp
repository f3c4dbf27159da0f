/*
 * Finds or makes an element's entry and, once the map has grown to its mark, first sweeps out
 * those whose element has ended.
 */
#include "vardun/tavik/svg/graphicElements/KeptCoverage.h"

namespace vardun::tavik::svg::graphicElements {

KeptCoverage::Entry& KeptCoverage::forElement(const IDrawable::Ptr& element, const std::string& outlineKey)
{
    if (m_entries.size() >= m_sweepAt) {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = it->second.element.expired() ? m_entries.erase(it) : std::next(it);
        // With 100 entries left the next sweep waits for 200, with 10 left for 64.
        m_sweepAt = std::max<std::size_t>(64, 2 * m_entries.size());
    }
    Entry& entry = m_entries[element.get()];
    if (entry.element.lock() != element || entry.outlineKey != outlineKey) {
        entry.element = element;
        entry.outlineKey = outlineKey;
        entry.fill.forget();
        entry.stroke.forget();
    }
    return entry;
}

}  // namespace vardun::tavik::svg::graphicElements
