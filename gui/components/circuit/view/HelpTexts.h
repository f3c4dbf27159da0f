#pragma once
// Short help texts of circuit component classes, which the component delegates make a component's
// tooltip when it has none. Looked up by the component's run-time class: a class derived from a
// listed one has no text unless it is listed itself. Window thread.

#include <string>
#include <typeinfo>

namespace kel::gui::components {

/// The help text of `componentClass`, or an empty text; the reference stays valid until the module
/// unloads. The first call fills the table.
const std::string& getHelpText(const std::type_info& componentClass);

/// Makes the five entries of the IOs and the view the table's contents (the processor kinds' texts
/// are in their look rows). Called by getHelpText only.
void initHelpTexts();

}  // namespace kel::gui::components
