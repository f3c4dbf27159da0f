#pragma once
// The basic delegate of push buttons over a button model: turns the button's mouse events into model
// changes and clicks (callback, then ActionEvent), draws a rounded shape in the style of the
// button's state (gradients stretched over the shape) with icon and text centred, and measures the
// text plus padding. Values come from the UI properties "Button.*" and can be replaced per button
// by client properties of the same keys ("padding" and "margin" as Insets).
//
// The listeners are connected when the delegate is installed and end when the button or the
// delegate goes: a button that receives a new delegate (a second look and feel) clicks once.

#include <memory>

#include "vardun/tavik/components/controls/AButton.h"
#include "vardun/tavik/components/events/MouseEvent.h"
#include "vardun/tavik/components/ui/IButtonUI.h"
#include "vardun/tavik/geometry/Insets.h"
#include "vardun/tavik/svg/style/Style.h"

namespace vardun::tavik::components::ui::basic {

template <class Model>
class BasicButtonUI : public IButtonUI {
public:
    using ButtonType = AButton<Model>;
    /// The free room around the icon box that the preferred size adds (not iconGap).
    static constexpr Coordinate kIconSpace = 25.5;

    BasicButtonUI();
    ~BasicButtonUI() override;

    Dimension getMaximumSize(const AComponent& component) const override;
    Dimension getMinimumSize(const AComponent& component) const override;
    Dimension getPreferredSize(const AComponent& component) const override;
    void installUI(AComponent& component) override;
    void draw(const ContextPtr& context, AComponent& component) override;

    virtual void installListeners(AComponent& component);
    virtual void installDefaults(AComponent& component);
    virtual void installClientProperties(AComponent& component);
    /// The shape: the component's area less the right and bottom inset, margin and line width,
    /// centred in the component.
    virtual Rectangle getShapeBounds(const ContextPtr& context, const AComponent& component) const;
    /// Disabled, else rollover (pressed with rollover: pressed), else normal.
    virtual svg::Style getStateStyle(const ButtonType& button) const;
    virtual void drawShape(const ContextPtr& context, AComponent& component, const Rectangle& shape);

    /// The style every state style starts from: transparent fill, black stroke of width 1.
    static svg::Style defaultStyle();

    const svg::Style& getNormalStyle() const { return m_normalStyle; }
    const Insets& getMargin() const { return m_margin; }
    const Insets& getPadding() const { return m_padding; }
    double getCornerRadius() const { return m_cornerRadius; }
    bool getDrawRect() const { return m_drawRect; }

protected:
    /// A scratch context with the button's font, to measure its text on.
    static ContextPtr measuringContext(const ButtonType& button);
    /// Dispatches the button's mouse events (entered, exited, pressed, released).
    void onMouseEvent(const events::MouseEvent& event);
    /// The release of the left button: a click when it was pressed, is inside and enabled.
    virtual void onRelease(ButtonType& button, const events::MouseEvent& event);
    /// The part of the release step all buttons share; false when no click happened.
    bool releaseEndsInClick(ButtonType& button, const events::MouseEvent& event);
    /// Asks the button's parent to redraw itself.
    static void onModelChanged(const AComponent& component);
    /// Ends every connection of this delegate when the delegate goes.
    std::weak_ptr<void> lifetime() const { return m_lifetime; }

    svg::Style m_normalStyle;
    svg::Style m_rolloverStyle;
    svg::Style m_pressedStyle;
    svg::Style m_disabledStyle;
    Insets m_margin;
    Insets m_padding;
    Coordinate m_cornerRadius = 0;
    Coordinate m_iconGap = 0;
    bool m_drawRect = true;

private:
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace vardun::tavik::components::ui::basic
