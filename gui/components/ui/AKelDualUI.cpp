#include "gui/components/ui/AKelDualUI.h"

namespace kel::gui::components::ui {

AKelDualUI::~AKelDualUI() = default;

}  // namespace kel::gui::components::ui
