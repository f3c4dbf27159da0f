#include "com/ModuleStartup.h"

#include "com/CorvaneResourceManager.h"
#include "com/Settings.h"
#include "vardun/com/ArbitraryType.h"
#include "vardun/tavik/components/UiTrace.h"
#include "vardun/tavik/components/windows/WindowToolkit.h"
#include "vardun/tavik/resources/IResourceManager.h"

#include <cstdlib>

namespace com {

void initiateModule(void* moduleHandle, const std::string& moduleFolder)
{
    auto& resources = kel::CorvaneResourceManager::instance();
    resources.setHInstance(moduleHandle);
    vardun::tavik::setResourceManager(&resources);

    Settings::initialize(moduleFolder);

    using vardun::tavik::components::WindowToolkit;
    WindowToolkit::setGlobalProperty("win32.hinstance", vardun::com::ArbitraryType::create(moduleHandle));
    // The host creates instances on its window thread; timers and the editor's pump run there.
    WindowToolkit::getDefaultToolkit()->startTimerPump();

    // Tools that drive the editor from outside read what it draws from this file.
    using vardun::tavik::components::UiTrace;
    if (const char* trace = std::getenv("CORVANE_UI_TRACE"); trace != nullptr && *trace != '\0' && !UiTrace::isOn())
        UiTrace::start(trace);
}

}  // namespace com
