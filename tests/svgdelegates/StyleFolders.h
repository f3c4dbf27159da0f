#pragma once
// A settings folder of the test's own: "default" is a copy of the installed default style, every
// folder of fixtures/ is a style of that name, and styles/x.svg is a well-formed document one level
// above every style. The settings point there while the object lives.

#include <filesystem>
#include <string>

#include <unistd.h>

#include "../delegates/DelegateSupport.h"
#include "com/Settings.h"

namespace corvane::test {

class StyleFolders {
public:
    StyleFolders()
    {
        namespace fs = std::filesystem;
        startDelegateModule();
        m_base = fs::temp_directory_path() / ("corvane-svgstyles-" + std::to_string(::getpid()));
        fs::remove_all(m_base);
        fs::create_directories(m_base / "styles");
        fs::copy(fs::path(CORVANE_DIST_DIR) / "styles" / "default", m_base / "styles" / "default",
                 fs::copy_options::recursive);
        for (const auto& entry : fs::directory_iterator(CORVANE_SVG_FIXTURES))
            fs::copy(entry.path(), m_base / "styles" / entry.path().filename(), fs::copy_options::recursive);
        fs::copy_file(m_base / "styles" / "default" / "kel.gui.internal.Volume.svg", m_base / "styles" / "x.svg");
        com::Settings::instance().init(m_base.string());
    }
    ~StyleFolders()
    {
        com::Settings::instance().init(delegateSettingsFolder());
        com::Settings::instance().setString("style", "default");
        std::error_code ignored;
        std::filesystem::remove_all(m_base, ignored);
    }
    StyleFolders(const StyleFolders&) = delete;
    StyleFolders& operator=(const StyleFolders&) = delete;

    void use(const std::string& style) { com::Settings::instance().setString("style", style); }

private:
    std::filesystem::path m_base;
};

}  // namespace corvane::test
