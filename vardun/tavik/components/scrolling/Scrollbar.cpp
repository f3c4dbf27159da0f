/*
 * Sets up a scroll bar's increments and range through the base class and asks the look and feel
 * for its delegate, giving an empty pointer when there is no look and feel.
 */
#include "vardun/tavik/components/scrolling/Scrollbar.h"

#include "vardun/com/exceptions/Exception.h"
#include "vardun/com/exceptions/Exceptions.h"
#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace vardun::tavik::components {

Scrollbar::Scrollbar(std::int32_t orientation, Coordinate value, Coordinate extent, Coordinate minimum,
                     Coordinate maximum)
{
    setName("Scrollbar");
    if (orientation != HORIZONTAL && orientation != VERTICAL)
        VARDUN_THROW(vardun::com::exceptions::IllegalArgumentException,
                     "orientation must be one of: VERTICAL, HORIZONTAL");
    m_unitIncrement = 1;
    // An extent of 10 gives a block step of 10; an extent of 0 falls back to 1, so that a block
    // step still moves.
    m_blockIncrement = extent == 0 ? 1.0 : double(extent);
    m_orientation = orientation;
    setValue(value);
    setExtent(extent);
    setMinimum(minimum);
    setMaximum(maximum);
}

Scrollbar::~Scrollbar() = default;

AComponent::UIPtr Scrollbar::createUI(const LookAndFeelPtr& lookAndFeel)
{
    return lookAndFeel ? lookAndFeel->createComponentUI<Scrollbar>() : UIPtr();
}

}  // namespace vardun::tavik::components
