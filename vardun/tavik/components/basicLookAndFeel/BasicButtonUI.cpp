/*
 * Connects a button's model to the mouse and the screen. Installing fills the styles and measures
 * and then attaches two listeners: mouse events set the rollover and pressed flags on the model,
 * and the model's change events make the parent redraw. Painting reads those flags back to choose
 * a style, so the mouse code does not draw anything itself. Installation has to come before
 * painting, because the styles, margin and corner radius get their values there. Subclasses change
 * single steps through the virtual methods.
 */
#include "vardun/tavik/components/basicLookAndFeel/BasicButtonUI.h"

#include <algorithm>

#include "vardun/tavik/components/models/DefaultButtonModell.h"
#include "vardun/tavik/components/ui/UIManager.h"
#include "vardun/tavik/drawing/IGradient.h"
#include "vardun/tavik/drawing/ITavikFactory.h"
#include "vardun/tavik/genFormatter/IconAndText.h"
#include "vardun/tavik/text/PaintString.h"

namespace vardun::tavik::components::ui::basic {

namespace {

/// The far corner of a component's insets rectangle holds right and bottom.
Insets componentInsets(const AComponent& component)
{
    return Insets::of(component.getInsets());
}

// The field must hold its default before the call, since a missing key leaves it as it is.
template <class T>
void readProperty(const char* key, T& field)
{
    UIManager::instance().getProperty(key, field);
}

}  // namespace

template <class Model>
BasicButtonUI<Model>::BasicButtonUI() = default;

template <class Model>
BasicButtonUI<Model>::~BasicButtonUI() = default;

template <class Model>
svg::Style BasicButtonUI<Model>::defaultStyle()
{
    svg::Style style;
    style.setFillColor(ColorRGBA(0, 0, 0, 0));
    style.setStrokeColor(ColorRGBA(0, 0, 0, 1));
    style.setStrokeWidth(1);
    return style;
}

template <class Model>
AComponentUI::ContextPtr BasicButtonUI<Model>::measuringContext(const ButtonType& button)
{
    auto context = getTavikFactory()->createContext();
    context->setFont(button.getFont());
    return context;
}

// Maximum and minimum both go through the virtual getPreferredSize, so a subclass that overrides
// that one method changes all three sizes together.
template <class Model>
Dimension BasicButtonUI<Model>::getMaximumSize(const AComponent& component) const
{
    return getPreferredSize(component);
}

template <class Model>
Dimension BasicButtonUI<Model>::getMinimumSize(const AComponent& component) const
{
    return getPreferredSize(component);
}

// With 15 of padding left and right and 10 above and below, a text of 40 x 12 and an ascent of 10
// gives 70 x 32. An icon adds the ascent and kIconSpace to the width: 70 + 10 + 25.5 = 105.5. A
// component that is no button of this model gets NONE for both sides.
template <class Model>
Dimension BasicButtonUI<Model>::getPreferredSize(const AComponent& component) const
{
    const auto* button = dynamic_cast<const ButtonType*>(&component);
    if (!button)
        return Dimension(NONE, NONE);
    const auto context = measuringContext(*button);
    const Rectangle extents = context->textExtents(button->getText());
    const Coordinate ascent = context->getFontAscent();
    // A text lower than the font's ascent still reserves the full ascent, so buttons with flat
    // texts do not shrink.
    const Coordinate height = std::max(ascent, extents.getHeight());
    Coordinate width = extents.getWidth() + m_padding.left + m_padding.right;
    if (button->getIcon())
        width += ascent + kIconSpace;
    return Dimension(width, height + m_padding.top + m_padding.bottom);
}

// The order matters: client properties overwrite what the defaults have set, and the listeners
// come last, when the values they lead to are in place. The defaults step is virtual, so a
// subclass's own version runs here.
template <class Model>
void BasicButtonUI<Model>::installUI(AComponent& component)
{
    installDefaults(component);
    installClientProperties(component);
    installListeners(component);
}

template <class Model>
void BasicButtonUI<Model>::installDefaults(AComponent&)
{
    // Starting again from the default style keeps values of an earlier installation from showing
    // through where a property is missing.
    for (auto* style : {&m_normalStyle, &m_pressedStyle, &m_rolloverStyle, &m_disabledStyle})
        *style = defaultStyle();
    readProperty("Button.normal", m_normalStyle);
    readProperty("Button.pressed", m_pressedStyle);
    readProperty("Button.rollover", m_rolloverStyle);
    readProperty("Button.disabled", m_disabledStyle);
    m_cornerRadius = 2;
    readProperty("Button.cornerRadius", m_cornerRadius);
    m_iconGap = 2;
    readProperty("Button.iconGap", m_iconGap);
    m_drawRect = true;
    readProperty("Button.drawRect", m_drawRect);
    // Padding and margin have no UI property here; a client property of the button is what can
    // replace them.
    m_padding = Insets{15, 15, 10, 10};
    m_margin = Insets{5, 5, 5, 5};
}

template <class Model>
void BasicButtonUI<Model>::installClientProperties(AComponent& component)
{
    component.getClientProperty("Button.normal", m_normalStyle);
    component.getClientProperty("Button.pressed", m_pressedStyle);
    component.getClientProperty("Button.rollover", m_rolloverStyle);
    component.getClientProperty("Button.disabled", m_disabledStyle);
    component.getClientProperty("padding", m_padding);
    component.getClientProperty("margin", m_margin);
    component.getClientProperty("Button.cornerRadius", m_cornerRadius);
    component.getClientProperty("Button.iconGap", m_iconGap);
    component.getClientProperty("Button.drawRect", m_drawRect);
}

template <class Model>
void BasicButtonUI<Model>::installListeners(AComponent& component)
{
    auto* button = dynamic_cast<ButtonType*>(&component);
    if (!button)
        return;
    // The connections live in the button's own senders, so they end with it; tracking the
    // delegate ends them when a new delegate replaces this one.
    component.AComponent::MouseSender::addTrackedEventListener(
        [this](void*, const events::MouseEvent& event) { onMouseEvent(event); }, lifetime());
    // This stays a plain pointer: a shared pointer to the button, stored in the button's own
    // sender, would keep the button alive.
    const AComponent* target = &component;
    button->Model::ChangeSender::addTrackedEventListener(
        [target](void*, const typename Model::ChangeEvent&) { onModelChanged(*target); }, lifetime());
}

// Redraws the parent instead of the button, so what lies beneath is painted too. A button without
// a parent asks for no redraw.
template <class Model>
void BasicButtonUI<Model>::onModelChanged(const AComponent& component)
{
    if (const auto parent = component.getParent())
        parent->redraw();
}

template <class Model>
void BasicButtonUI<Model>::onMouseEvent(const events::MouseEvent& event)
{
    auto* button = dynamic_cast<ButtonType*>(event.getSource().get());
    if (!button)
        return;
    switch (event.getType()) {
    case events::TAVIK_MOUSE_ENTERED:
        button->setRollover(true);
        break;
    // Leaving also drops the press, so a press that is dragged out and back in does not click on
    // release.
    case events::TAVIK_MOUSE_EXITED:
        button->setRollover(false);
        button->setPressed(false);
        break;
    case events::TAVIK_MOUSE_PRESSED:
        if (event.getButtons() == 1)
            button->setPressed(true);
        break;
    case events::TAVIK_MOUSE_RELEASED:
        if (event.getButtons() == 1)
            onRelease(*button, event);
        break;
    default:
        break;
    }
}

// The pressed flag is read before it is cleared, because the click depends on the old value. It is
// cleared in any case, also for a disabled button, and before the caller fires the action, so
// callbacks see a released button. A release outside clears the rollover flag as well.
template <class Model>
bool BasicButtonUI<Model>::releaseEndsInClick(ButtonType& button, const events::MouseEvent& event)
{
    const bool wasPressed = button.isPressed();
    button.setPressed(false);
    if (!wasPressed)
        return false;
    if (!button.contains(event.getLocation())) {
        button.setRollover(false);
        return false;
    }
    return button.isEnabled();
}

template <class Model>
void BasicButtonUI<Model>::onRelease(ButtonType& button, const events::MouseEvent& event)
{
    if (releaseEndsInClick(button, event))
        button.fireAction(button.getPtr());
}

template <class Model>
svg::Style BasicButtonUI<Model>::getStateStyle(const ButtonType& button) const
{
    if (!button.isEnabled())
        return m_disabledStyle;
    if (button.isRollover())
        return button.isPressed() ? m_pressedStyle : m_rolloverStyle;
    return m_normalStyle;
}

// The right and bottom amounts are subtracted once and the rest is centred, so half of them ends
// up on each side. A 100 x 40 component with no insets, margins of 5 and a line width of 1 gives a
// 94 x 34 shape at (3, 3).
template <class Model>
Rectangle BasicButtonUI<Model>::getShapeBounds(const ContextPtr& context, const AComponent& component) const
{
    const Coordinate lineWidth = context->getStrokeWidth();
    const Insets insets = componentInsets(component);
    const Coordinate fullWidth = component.getWidth();
    const Coordinate fullHeight = component.getHeight();
    const Coordinate width = fullWidth - insets.right - m_margin.right - lineWidth;
    const Coordinate height = fullHeight - insets.bottom - m_margin.bottom - lineWidth;
    return Rectangle(fullWidth / 2 - width / 2, fullHeight / 2 - height / 2, width, height);
}

template <class Model>
void BasicButtonUI<Model>::drawShape(const ContextPtr& context, AComponent&, const Rectangle& shape)
{
    context->rect(shape, m_cornerRadius);
    context->fill();
    // The shape is added a second time because the fill is treated as ending the path.
    context->rect(shape, m_cornerRadius);
    context->stroke();
}

template <class Model>
void BasicButtonUI<Model>::draw(const ContextPtr& context, AComponent& component)
{
    auto* button = dynamic_cast<ButtonType*>(&component);
    if (!button || !context)
        return;
    const Rectangle shape = getShapeBounds(context, component);
    const svg::Style style = getStateStyle(*button);
    style.intoContext(context);
    if (m_drawRect) {
        const auto fill = style.getFillPattern();
        // A component smaller than its margins gives a width or height of zero or less, over which
        // a gradient cannot be stretched. Other fills stay as the style has set them.
        if (std::dynamic_pointer_cast<IGradient>(fill) && shape.getWidth() > 0 && shape.getHeight() > 0) {
            fitPatternToBounds(context, fill, shape);
            context->setFillPattern(fill);
        }
        drawShape(context, component, shape);
    }
    context->setFont(button->getFont());
    // Icon and text are drawn with the stroke colour as fill. This has to wait until the shape is
    // filled, or the box would take the text's colour.
    context->setFillColor(context->getStrokeColor());
    genFormatter::drawIconAndText(context, button->getIcon(), button->getText(), shape, true, true);
}

// The method bodies are in a source file, so a further model type needs its own instantiation here
// to link.
template class BasicButtonUI<DefaultButtonModell>;

}  // namespace vardun::tavik::components::ui::basic
