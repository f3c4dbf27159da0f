/*
 * Derives size and location from getBounds and setBounds, so an implementation need only supply
 * those two; each setter reads the current bounds first and passes the half it does not change
 * back as it was.
 */
#include "vardun/tavik/components/windows/AWindowImpl.h"

namespace vardun::tavik::components {

void AWindowImpl::setSize(const Dimension& size)
{
    Rectangle bounds = getBounds();
    setBounds(Rectangle(bounds.getX(), bounds.getY(), size.width, size.height));
}

void AWindowImpl::setLocation(const Point2D& location)
{
    Rectangle bounds = getBounds();
    setBounds(Rectangle(location.x, location.y, bounds.getWidth(), bounds.getHeight()));
}

Dimension AWindowImpl::getSize()
{
    Rectangle bounds = getBounds();
    return Dimension(bounds.getWidth(), bounds.getHeight());
}

Point2D AWindowImpl::getLocation()
{
    return getBounds().getOrigin();
}

}  // namespace vardun::tavik::components
