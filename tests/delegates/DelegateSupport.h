#pragma once
// What the delegate tests share: the module started on the build's dist folder (settings, the
// module's images) and a fresh UI store holding the circuit look and feel's values.

#include <memory>

#include "gui/components/ui/KelLookAndFeel.h"

namespace corvane::test {

/// Starts the module once per process on the build's dist folder.
void startDelegateModule();
/// Empties the UI store and installs a new circuit look and feel, whose values it then holds.
std::shared_ptr<kel::gui::components::ui::KelLookAndFeel> freshLookAndFeel();

}  // namespace corvane::test
