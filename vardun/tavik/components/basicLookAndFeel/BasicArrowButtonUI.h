#pragma once
// The basic delegate of the arrow buttons: the state style's fill as a box, then a triangle in the
// stroke colour (filled half transparent, then outlined). Clicks as a push button.

#include <cstdint>

#include "vardun/tavik/components/basicLookAndFeel/BasicButtonUI.h"

namespace vardun::tavik::components::ui::basic {

template <class Model>
class BasicArrowButtonUI : public BasicButtonUI<Model> {
public:
    using typename AComponentUI::ContextPtr;

    Dimension getPreferredSize(const AComponent& component) const override
    {
        return BasicButtonUI<Model>::getPreferredSize(component);
    }
    void installDefaults(AComponent& component) override { BasicButtonUI<Model>::installDefaults(component); }
    void draw(const ContextPtr& context, AComponent& component) override;
    /// Adds the triangle for `direction` inside `area` to the path (nothing for an unknown direction).
    virtual void drawArrow(const ContextPtr& context, std::int32_t direction, const Rectangle& area);
};

}  // namespace vardun::tavik::components::ui::basic
