#pragma once
// The delegate of panels and viewports: the base behaviour alone (colours from the global style, the
// background filled when opaque, nothing else drawn).

#include "vardun/tavik/components/ui/AComponentUI.h"

namespace vardun::tavik::components::ui::basic {

class BasicPanelUI : public AComponentUI {
};

}  // namespace vardun::tavik::components::ui::basic
