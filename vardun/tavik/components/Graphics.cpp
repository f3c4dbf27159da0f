#include "vardun/tavik/components/Graphics.h"

#include <algorithm>

namespace vardun::tavik::components {

namespace {

// Strict comparisons: boxes that share only an edge or a corner still meet.
bool boxesMeet(const Rectangle& r, const Rectangle& e)
{
    const Point2D r1 = r.getFarCorner();
    const Point2D e1 = e.getFarCorner();
    return !(r1.x < e.getX() || r.getX() > e1.x || r1.y < e.getY() || r.getY() > e1.y);
}

}  // namespace

void Graphics::fillRect(const Rectangle& r)
{
    rect(r);
    fill();
}

void Graphics::drawLine(const double& x1, const double& y1, const double& x2, const double& y2)
{
    moveTo(Point2D(x1, y1));
    lineTo(Point2D(x2, y2));
    stroke();
}

void Graphics::copyArea(const Rectangle& source, const Point2D& offset)
{
    copyAreaTo(m_context, source, Point2D(source.getX() + offset.x, source.getY() + offset.y));
}

void Graphics::intersectClip(const Rectangle& r)
{
    const Rectangle extents = clipExtents();
    if (!boxesMeet(r, extents)) {
        // An empty box: cairo's clip then lets nothing through.
        clip(Rectangle(extents.getX(), extents.getY(), 0.0, 0.0));
        return;
    }
    const Point2D r1 = r.getFarCorner();
    const Point2D e1 = extents.getFarCorner();
    const double x0 = std::max(r.getX(), extents.getX());
    const double y0 = std::max(r.getY(), extents.getY());
    const double x1 = std::min(r1.x, e1.x);
    const double y1 = std::min(r1.y, e1.y);
    clip(Rectangle(x0, y0, x1 - x0, y1 - y0));
}

bool Graphics::meetsClip(const Rectangle& r)
{
    return boxesMeet(r, clipExtents());
}

}  // namespace vardun::tavik::components
