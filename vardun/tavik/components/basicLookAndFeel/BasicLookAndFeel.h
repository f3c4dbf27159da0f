#pragma once
// The toolkit's own look and feel: every window root pane gets a new one. install files the basic
// UI defaults (once per process: the marker key "BasicLookAndFeel.installed" in the UI store keeps a
// later look and feel from overwriting values a derived one replaced), then the creators of the
// basic component classes. A derived look and feel calls the base versions first and then files
// its own values and creators over them.

#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace vardun::tavik::components::ui::basic {

class BasicLookAndFeel : public ALookAndFeel {
public:
    static constexpr const char* kInstalledKey = "BasicLookAndFeel.installed";

    BasicLookAndFeel() = default;

    /// installDefaults, then installComponents, both virtual.
    void install() override;
    /// Files the creators of the basic component classes; every call, since each object has its own map.
    virtual void installComponents();
    /// Files the basic defaults unless the marker says this process did it already.
    virtual void installDefaults();
};

}  // namespace vardun::tavik::components::ui::basic
