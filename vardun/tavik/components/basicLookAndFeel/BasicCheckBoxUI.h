#pragma once
// The basic delegate of check boxes: always drawn in the normal button style, a 15 x 15 box at the
// left (filled half transparent under the mouse, crossed when selected) and the text after it. A
// click selects (callback and ActionEvent) or deselects (neither).

#include "vardun/tavik/components/basicLookAndFeel/BasicButtonUI.h"

namespace vardun::tavik::components::ui::basic {

template <class Model>
class BasicCheckBoxUI : public BasicButtonUI<Model> {
public:
    using typename BasicButtonUI<Model>::ButtonType;
    using typename AComponentUI::ContextPtr;

    Dimension getPreferredSize(const AComponent& component) const override;
    void draw(const ContextPtr& context, AComponent& component) override;
    void installDefaults(AComponent& component) override;
    virtual void drawCheckBox(const ContextPtr& context, const Rectangle& box, bool selected, bool rollover);

    const Rectangle& getBoxBounds() const { return m_boxBounds; }

protected:
    void onRelease(ButtonType& button, const events::MouseEvent& event) override;

private:
    Rectangle m_boxBounds{0, 0, 0, 0};
};

}  // namespace vardun::tavik::components::ui::basic
