/*
 * Defines the virtual destructor of the dual delegates' abstract base.
 */
#include "gui/components/circuit/ui/svg/AKelDualUI.h"

namespace kel::gui::components::ui {

AKelDualUI::~AKelDualUI() = default;

}  // namespace kel::gui::components::ui
