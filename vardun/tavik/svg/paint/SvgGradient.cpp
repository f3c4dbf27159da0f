/*
 * Collects colour stops by value as children join, so a colour or offset set on a stop afterwards
 * does not reach the gradient.
 */
#include "vardun/tavik/svg/paint/SvgGradient.h"

#include "vardun/tavik/svg/paint/SvgColorStop.h"

namespace vardun::tavik::svg {

void SvgGradient::addChild(const SvgObject::Ptr& child)
{
    if (const auto stop = std::dynamic_pointer_cast<SvgColorStop>(child))
        addStop(stop);
}

void SvgGradient::addStop(const std::shared_ptr<SvgColorStop>& stop)
{
    m_colorStops.push_back({stop->getColor(), stop->getOffset()});
}

}  // namespace vardun::tavik::svg
