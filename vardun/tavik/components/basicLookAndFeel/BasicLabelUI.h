#pragma once
// The basic delegate of labels: measures the text (ink width, font ascent) with the label's font
// and draws icon and text left-aligned, centred vertically, in the foreground colour. Preferred and
// maximum size leave 25.5 of free space on each axis. Any other component measures (0, 0) and
// draws nothing.

#include "vardun/tavik/components/ui/AComponentUI.h"

namespace vardun::tavik::components::ui::basic {

class BasicLabelUI : public AComponentUI {
public:
    static constexpr Coordinate kFreeSpace = 25.5;

    Dimension getMaximumSize(const AComponent& component) const override;
    Dimension getMinimumSize(const AComponent& component) const override;
    Dimension getPreferredSize(const AComponent& component) const override;
    void installUI(AComponent& component) override;
    void draw(const ContextPtr& context, AComponent& component) override;
};

}  // namespace vardun::tavik::components::ui::basic
