#include "gui/components/HorizontalFormatter.h"

namespace kel::gui::components {

HorizontalFormatter::~HorizontalFormatter() = default;

}  // namespace kel::gui::components
