/*
 * Measures an element by drawing it on a fresh context set up like the given one and reading the
 * size of the resulting surface.
 */
#include "vardun/tavik/svg/graphicElements/GraphicElement.h"

#include "vardun/tavik/drawing/ITavikFactory.h"

namespace vardun::tavik::svg::graphicElements {

Rectangle GraphicElement::getBoundingBox(const IDrawContext::Ptr& context)
{
    const IDrawContext::Ptr measuring = getTavikFactory()->createContext();
    measuring->setStrokeWidth(context->getStrokeWidth());
    measuring->setStrokeColor(context->getStrokeColor());
    measuring->setFillColor(context->getFillColor());
    math::Matrix m = math::identity3();  // read into a 3x3 matrix; others are left as they are
    context->getMatrix(m);
    // Has to come before draw: under a scale of 2, a shape 10 wide then measures 20, stroke aside.
    measuring->transform(m);
    draw(measuring);
    return measuring->getSurface()->getSize();
}

}  // namespace vardun::tavik::svg::graphicElements
