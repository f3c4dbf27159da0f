/*
 * Places each component at the insertion point, then moves that point past it along one axis.
 */
#include "gui/components/format/detail/LineFormatter.h"

namespace kel::gui::components::detail {

void LineFormatter::setCount(int count)
{
    m_count = count;
    if (count > 0)
        m_gathered.reserve(static_cast<std::size_t>(count));
}

void LineFormatter::add(const vardun::tavik::components::AComponent::Ptr& component)
{
    if (!component)
        return;
    // Along x from (0, 0), widths 40 and 30 give positions 0 and 40 and leave the point at 70.
    component->setLocation(m_location);
    if (m_alongX)
        m_location.x += component->getWidth() + m_spacing;
    else
        m_location.y += component->getHeight() + m_spacing;
    component->redraw();
}

}  // namespace kel::gui::components::detail
