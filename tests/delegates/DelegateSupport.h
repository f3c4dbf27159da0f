#pragma once
// What the delegate tests share: the module started on the build's dist folder (settings, the
// module's images) and a fresh UI store holding the circuit look and feel's values.

#include <memory>
#include <string>

#include "gui/components/KelLookAndFeel.h"

namespace corvane::test {

/// Starts the module once per process on the build's dist folder. Built with
/// CORVANE_DELEGATES_DRAWN_ONLY, the settings then move to a folder of the process's own whose
/// "default" style holds only the background, so every node keeps its drawn delegate.
void startDelegateModule();
/// The settings folder startDelegateModule left in force.
const std::string& delegateSettingsFolder();
/// Empties the UI store and installs a new circuit look and feel, whose values it then holds.
std::shared_ptr<kel::gui::components::ui::KelLookAndFeel> freshLookAndFeel();

}  // namespace corvane::test
