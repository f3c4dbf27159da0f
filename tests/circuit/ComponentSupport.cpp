#include "ComponentSupport.h"

#include "com/Settings.h"

namespace corvane::test {

std::shared_ptr<kel::gui::components::KelCircuidView> makeCircuitView()
{
    // The settings (and with them the style folder) of a program that set them already stay: a
    // program of drawn delegates would otherwise find the build's SVG styles for every later test.
    if (com::Settings::instance().getBaseFolder().empty())
        com::Settings::initialize(CORVANE_DIST_DIR);
    return kel::gui::components::KelCircuidView::create();
}

}  // namespace corvane::test
