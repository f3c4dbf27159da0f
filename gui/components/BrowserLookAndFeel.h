#pragma once
// The look of the browser windows and the shell plug-in dialog: the basic look, the delegates of the
// browser's column lists (KelBrowserListUI) and column view, the selected-entry style, the column
// font and the images of the node kinds ("KelBrowser." + kind + ".image"). Each browser window's
// root pane gets a new one. Window thread only.

#include "vardun/tavik/components/ui/basic/BasicLookAndFeel.h"

namespace kel::gui::components {

class BrowserLookAndFeel : public vardun::tavik::components::ui::basic::BasicLookAndFeel {
public:
    static constexpr const char* kInstalledKey = "BrowserLookAndFeel.installed";

    void installComponents() override;
    /// The basic defaults, then the browser's own values unless this process filed them already.
    void installDefaults() override;
};

}  // namespace kel::gui::components
