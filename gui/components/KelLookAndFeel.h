#pragma once
// The look and feel of the plug-in's windows: the basic look and feel plus the circuit's UI values
// and images (filed once per process, behind the marker "KelLookAndFeel.installed"), the connection,
// selection, flag and connector styles (from the style folder's "kel.gui.default.Misc.svg", else
// built-in CSS texts) and the delegates of the circuit component classes. Its constructor makes the
// circuit tooltip manager the toolkit's, unless a tooltip manager factory is set already.
// Window thread only.

#include <memory>
#include <string>

#include "vardun/tavik/components/basicLookAndFeel/BasicLookAndFeel.h"

namespace vardun::tavik::svg {
class Image;
}

namespace kel::gui::components::ui {

class KelLookAndFeel : public vardun::tavik::components::ui::basic::BasicLookAndFeel {
public:
    using Ptr = std::shared_ptr<KelLookAndFeel>;
    static constexpr const char* kInstalledKey = "KelLookAndFeel.installed";
    static constexpr const char* kStyleSheetName = "/kel.gui.default.Misc.svg";

    /// A new look and feel, installed.
    static Ptr create();
    KelLookAndFeel();
    ~KelLookAndFeel() override;

    void installComponents() override;
    /// The basic defaults, then (first time in the process only) the circuit's values, styles and
    /// images; the UI store's change counter moves once at the end.
    void installDefaults() override;
    /// The sixteen connection, selection, flag and connector styles (a style and a hover style per
    /// connection kind).
    virtual void installConnectionStyles();

    /// Files under `key` the computed style of element `id` of the style sheet, else `css` parsed.
    void installStyle(const std::string& id, const std::string& key, const std::string& css);
    /// Forgets the sheet and its failure, moves the change counter, files the sixteen styles again
    /// from the sheet of the style the settings name now (the built-in texts when it cannot be
    /// loaded either).
    void reloadStyles();
    /// Makes the circuit tooltip manager the toolkit's when no factory is set.
    static void installTooltipManager();

    bool hasStyleSheetFailed() const { return m_styleSheetFailed; }
    /// Tests: how many times this object read a style sheet.
    int countStyleSheetLoads() const { return m_styleSheetLoads; }

    /// The delegates of the processor kinds: one per row of processorLooks().
    static void installProcessorUIs(KelLookAndFeel& lookAndFeel);

private:
    std::shared_ptr<vardun::tavik::svg::Image> m_styleSheet;
    bool m_styleSheetFailed = false;
    int m_styleSheetLoads = 0;
};

}  // namespace kel::gui::components::ui
