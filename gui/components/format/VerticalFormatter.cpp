/*
 * Defines the destructor; the rightward placing is LineFormatter's, with alongX true.
 */
#include "gui/components/format/VerticalFormatter.h"

namespace kel::gui::components {

VerticalFormatter::~VerticalFormatter() = default;

}  // namespace kel::gui::components
