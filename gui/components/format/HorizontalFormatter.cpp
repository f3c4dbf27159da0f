/*
 * Defines the destructor; the downward stacking is LineFormatter's, with alongX false.
 */
#include "gui/components/format/HorizontalFormatter.h"

namespace kel::gui::components {

HorizontalFormatter::~HorizontalFormatter() = default;

}  // namespace kel::gui::components
