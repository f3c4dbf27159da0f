/*
 * Paints a figure: shape() builds the path once, and fillPreserve keeps that path for the stroke,
 * since a plain fill would consume it.
 */
#include "vardun/tavik/drawing/Shape.h"

namespace vardun::tavik {

void Shape::draw(const IDrawContext::Ptr& context)
{
    const bool filled = context->isFilled();
    const bool stroked = context->isStroked();
    if (!filled && !stroked)
        return;
    shape(context);
    if (filled && stroked) {
        context->fillPreserve();
        context->stroke();
    } else if (filled) {
        context->fill();
    } else {
        context->stroke();
    }
}

}  // namespace vardun::tavik
