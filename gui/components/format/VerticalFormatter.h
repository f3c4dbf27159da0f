#pragma once
// Lines components up in a row: each goes right of the one before, top edges on the start y (the
// name follows the system's own wording).

#include "gui/components/format/detail/LineFormatter.h"

namespace kel::gui::components {

class VerticalFormatter : public detail::LineFormatter {
public:
    VerticalFormatter() : LineFormatter(true) {}
    ~VerticalFormatter() override;
};

}  // namespace kel::gui::components
