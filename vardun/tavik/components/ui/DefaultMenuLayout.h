#pragma once
// The layout of popup menus: a box layout whose preferred size always reflects the entries' current
// sizes, so a menu never shows a stale size after an entry changed.

#include "vardun/tavik/components/BoxLayout.h"

namespace vardun::tavik::components::ui {

class DefaultMenuLayout : public BoxLayout {
public:
    DefaultMenuLayout(const ContainerPtr& target, int axis) : BoxLayout(target, axis) {}

    Dimension preferredLayoutSize(ContainerPtr container) override
    {
        BoxLayout::invalidateLayout(container);
        return BoxLayout::preferredLayoutSize(container);
    }
};

}  // namespace vardun::tavik::components::ui
