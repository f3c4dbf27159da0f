#include "gui/components/ui/KelSvgProcessorUI.h"

namespace kel::gui::components::ui {

KelSvgProcessorUI::~KelSvgProcessorUI() = default;

}  // namespace kel::gui::components::ui
