#include "gui/components/VerticalFormatter.h"

namespace kel::gui::components {

VerticalFormatter::~VerticalFormatter() = default;

}  // namespace kel::gui::components
