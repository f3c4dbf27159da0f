/*
 * Paints an arrow button in two layers: a box in the fill of the button's state, then a triangle
 * inside it. State style, bounds and mouse handling come from the push button delegate, and the
 * direction is read from the button at paint time. The triangle helper just extends the context's
 * path, so its caller has to fill or stroke afterwards.
 */
#include "vardun/tavik/components/basicLookAndFeel/BasicArrowButtonUI.h"

#include "vardun/tavik/components/models/DefaultButtonModell.h"
#include "vardun/tavik/components/basicLookAndFeel/BasicArrowButton.h"

namespace vardun::tavik::components::ui::basic {

template <class Model>
void BasicArrowButtonUI<Model>::draw(const ContextPtr& context, AComponent& component)
{
    auto* button = dynamic_cast<BasicArrowButton*>(&component);
    if (!button || !context)
        return;
    const Rectangle shape = this->getShapeBounds(context, component);
    this->getStateStyle(*button).intoContext(context);
    context->setStrokeWidth(1);
    context->rect(shape);
    context->fill();
    constexpr Coordinate inset = 3.5;
    // A 20 x 20 button with no insets, margins of 5 and a line width of 1 has a 14 x 14 shape at
    // (3, 3), which leaves a 7 x 7 triangle area at (6.5, 6.5).
    const Rectangle arrow(shape.getX() + inset, shape.getY() + inset, shape.getWidth() - 2 * inset,
                          shape.getHeight() - 2 * inset);
    drawArrow(context, button->getDirection(), arrow);
    ColorRGBA colour = context->getStrokeColor();
    colour[3] = 0.5;
    context->setFillColor(colour);
    context->fill();
    // The fill is treated as using up the path, so the triangle is added again for the outline.
    drawArrow(context, button->getDirection(), arrow);
    context->stroke();
}

template <class Model>
void BasicArrowButtonUI<Model>::drawArrow(const ContextPtr& context, std::int32_t direction, const Rectangle& area)
{
    const Coordinate x = area.getX();
    const Coordinate y = area.getY();
    const Coordinate w = area.getWidth();
    const Coordinate h = area.getHeight();
    Point2D corners[4];
    switch (direction) {
    case BasicArrowButton::kUp:
        corners[0] = Point2D(x + w, y + h), corners[1] = Point2D(x, y + h), corners[2] = Point2D(x + w / 2, y);
        break;
    case BasicArrowButton::kLeft:
        corners[0] = Point2D(x + w, y), corners[1] = Point2D(x + w, y + h), corners[2] = Point2D(x, y + h / 2);
        break;
    case BasicArrowButton::kDown:
        corners[0] = Point2D(x, y), corners[1] = Point2D(x + w, y), corners[2] = Point2D(x + w / 2, y + h);
        break;
    case BasicArrowButton::kRight:
        corners[0] = Point2D(x, y), corners[1] = Point2D(x, y + h), corners[2] = Point2D(x + w, y + h / 2);
        break;
    default:
        return;
    }
    // Ending on the first corner makes the outline include the third side.
    corners[3] = corners[0];
    context->moveTo(corners[0]);
    for (int i = 1; i < 4; ++i)
        context->lineTo(corners[i]);
}

template class BasicArrowButtonUI<DefaultButtonModell>;

}  // namespace vardun::tavik::components::ui::basic
