#pragma once
// Stacks components in a column: each goes below the one before, left edges on the start x (the
// name follows the system's own wording).

#include "gui/components/format/detail/LineFormatter.h"

namespace kel::gui::components {

class HorizontalFormatter : public detail::LineFormatter {
public:
    HorizontalFormatter() : LineFormatter(false) {}
    ~HorizontalFormatter() override;
};

}  // namespace kel::gui::components
