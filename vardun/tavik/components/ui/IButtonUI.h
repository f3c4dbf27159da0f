#pragma once
// Marker base of the delegates of buttons, check boxes, arrow buttons and menu entries.

#include "vardun/tavik/components/ui/AComponentUI.h"

namespace vardun::tavik::components::ui {

class IButtonUI : public AComponentUI {
};

}  // namespace vardun::tavik::components::ui
