/*
 * Turns the push button delegate into a check box by replacing its measuring, its painting and the
 * last step of a click. Press and rollover tracking stay with the base class, which calls the
 * release step here through virtual dispatch. The selected flag lives in the button's model, and
 * painting reads it from there.
 */
#include "vardun/tavik/components/basicLookAndFeel/BasicCheckBoxUI.h"

#include <algorithm>

#include "vardun/tavik/components/models/DefaultButtonModell.h"

namespace vardun::tavik::components::ui::basic {

template <class Model>
Dimension BasicCheckBoxUI<Model>::getPreferredSize(const AComponent& component) const
{
    const auto* button = dynamic_cast<const ButtonType*>(&component);
    if (!button)
        return Dimension(NONE, NONE);
    const Rectangle extents = this->measuringContext(*button)->textExtents(button->getText());
    // A text of 40 x 12 gives 65 x 27. The text is drawn from x = 25 and so ends exactly at that
    // width; the box decides the height for texts lower than 5.
    return Dimension(m_boxBounds.getWidth() + extents.getWidth() + 10,
                     std::max(extents.getHeight() + 15, m_boxBounds.getHeight() + 5));
}

template <class Model>
void BasicCheckBoxUI<Model>::installDefaults(AComponent& component)
{
    BasicButtonUI<Model>::installDefaults(component);
    // The width and height are what count; draw works out the position itself.
    m_boxBounds = Rectangle(0, 0, 15, 15);
}

template <class Model>
void BasicCheckBoxUI<Model>::onRelease(ButtonType& button, const events::MouseEvent& event)
{
    if (!this->releaseEndsInClick(button, event))
        return;
    if (button.isSelected()) {
        button.setSelected(false);
        return;
    }
    // Selected before the action is fired, so callbacks already see the new state.
    button.setSelected(true);
    button.fireAction(button.getPtr());
}

template <class Model>
void BasicCheckBoxUI<Model>::draw(const ContextPtr& context, AComponent& component)
{
    auto* button = dynamic_cast<ButtonType*>(&component);
    if (!button || !context)
        return;
    this->m_normalStyle.intoContext(context);
    const Coordinate height = component.getHeight();
    // At a height of 27 the 15 x 15 box starts at y = 13.5 - 7.5 = 6.
    const Rectangle box(5, height / 2 - m_boxBounds.getHeight() / 2, m_boxBounds.getWidth(), m_boxBounds.getHeight());
    drawCheckBox(context, box, button->isSelected(), button->isRollover());
    // The text takes the font the normal style put into the context.
    const Rectangle extents = context->textExtents(button->getText());
    context->setFillColor(context->getStrokeColor());
    context->moveTo(Point2D(m_boxBounds.getWidth() + 10, height / 2 + extents.getHeight() / 2));
    context->textPath(button->getText());
    context->fill();
}

template <class Model>
void BasicCheckBoxUI<Model>::drawCheckBox(const ContextPtr& context, const Rectangle& box, bool selected, bool rollover)
{
    const Coordinate x = box.getX();
    const Coordinate y = box.getY();
    const Coordinate w = box.getWidth();
    const Coordinate h = box.getHeight();
    if (rollover) {
        context->rect(box);
        // Just the alpha is replaced, so the default style's transparent black becomes a half
        // transparent black. The colour stays in the context, and draw sets its own before the
        // text.
        ColorRGBA colour = context->getFillColor();
        colour[3] = 0.5;
        context->setFillColor(colour);
        context->fill();
    }
    context->rect(box);
    context->stroke();
    if (selected) {
        constexpr Coordinate inset = 3.5;
        // For a box at (5, 6) the first line of the cross runs from (8.5, 9.5) to (16.5, 17.5).
        // Both lines share one path and one stroke.
        context->moveTo(Point2D(x + inset, y + inset));
        context->lineTo(Point2D(x + w - inset, y + h - inset));
        context->moveTo(Point2D(x + inset, y + h - inset));
        context->lineTo(Point2D(x + w - inset, y + inset));
        context->stroke();
    }
}

template class BasicCheckBoxUI<DefaultButtonModell>;

}  // namespace vardun::tavik::components::ui::basic
