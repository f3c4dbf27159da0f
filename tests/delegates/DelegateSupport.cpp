#include "DelegateSupport.h"

#include "com/ModuleDirectory.h"
#include "com/ModuleStartup.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace corvane::test {

void startDelegateModule()
{
    static const bool started = [] {
        com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
        return true;
    }();
    (void)started;
}

std::shared_ptr<kel::gui::components::ui::KelLookAndFeel> freshLookAndFeel()
{
    startDelegateModule();
    vardun::tavik::components::ui::UIManager::instance().resetPropertiesForTest();
    return kel::gui::components::ui::KelLookAndFeel::create();
}

}  // namespace corvane::test
