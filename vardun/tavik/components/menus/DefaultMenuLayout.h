#pragma once
// The layout of popup menus: a box layout whose preferred size always reflects the entries' current
// sizes, so a menu never shows a stale size after an entry changed.

#include "vardun/tavik/components/layout/BoxLayout.h"

namespace vardun::tavik::components::ui {

class DefaultMenuLayout : public BoxLayout {
public:
    DefaultMenuLayout(const ContainerPtr& target, int axis) : BoxLayout(target, axis) {}
    /// Raises IllegalArgumentException "invalid axes" for an axis outside 0..3.
    static std::shared_ptr<DefaultMenuLayout> create(const ContainerPtr& target, int axis)
    {
        auto layout = std::make_shared<DefaultMenuLayout>(target, axis);
        layout->setSelf(layout);
        return layout;
    }

    Dimension preferredLayoutSize(ContainerPtr container) override
    {
        BoxLayout::invalidateLayout(container);
        return BoxLayout::preferredLayoutSize(container);
    }
};

}  // namespace vardun::tavik::components::ui
