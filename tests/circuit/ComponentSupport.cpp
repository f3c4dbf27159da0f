#include "ComponentSupport.h"

#include "com/Settings.h"

namespace corvane::test {

std::shared_ptr<kel::gui::components::KelCircuidView> makeCircuitView()
{
    static const bool initialised = [] {
        com::Settings::initialize(CORVANE_DIST_DIR);
        return true;
    }();
    (void)initialised;
    return kel::gui::components::KelCircuidView::create();
}

}  // namespace corvane::test
