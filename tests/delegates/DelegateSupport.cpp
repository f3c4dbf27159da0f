#include "DelegateSupport.h"

#include <unistd.h>

#include <filesystem>

#include "com/ModuleDirectory.h"
#include "com/Settings.h"
#include "com/ModuleStartup.h"
#include "vardun/tavik/components/ui/UIManager.h"

namespace corvane::test {

namespace {

std::string s_settingsFolder = CORVANE_DIST_DIR;

}  // namespace

void startDelegateModule()
{
    static const bool started = [] {
        com::initiateModule(com::getModuleHandle(), CORVANE_DIST_DIR);
#ifdef CORVANE_DELEGATES_DRAWN_ONLY
        namespace fs = std::filesystem;
        const fs::path base = fs::temp_directory_path() / ("corvane-drawn-" + std::to_string(::getpid()));
        const fs::path style = base / "styles" / "default";
        fs::remove_all(base);
        fs::create_directories(style);
        for (const char* name : {"bg.svg", "preview.svg"})
            fs::copy_file(fs::path(CORVANE_DIST_DIR) / "styles" / "default" / name, style / name);
        s_settingsFolder = base.string();
        com::Settings::instance().init(s_settingsFolder);
        static const struct Cleanup {
            fs::path folder;
            ~Cleanup()
            {
                std::error_code ignored;
                fs::remove_all(folder, ignored);
            }
        } cleanup{base};
#endif
        return true;
    }();
    (void)started;
}

const std::string& delegateSettingsFolder()
{
    return s_settingsFolder;
}

std::shared_ptr<kel::gui::components::ui::KelLookAndFeel> freshLookAndFeel()
{
    startDelegateModule();
    vardun::tavik::components::ui::UIManager::instance().resetPropertiesForTest();
    return kel::gui::components::ui::KelLookAndFeel::create();
}

}  // namespace corvane::test
