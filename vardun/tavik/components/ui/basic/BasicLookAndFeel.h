#pragma once
// The toolkit's own look and feel: every root pane gets one. install files the basic UI defaults
// once per process, then the UI creators of the basic component classes. The widget layer adds its
// delegates through registerBasicUI before windows are made.

#include <functional>
#include <typeindex>
#include <vector>

#include "vardun/tavik/components/ui/ALookAndFeel.h"

namespace vardun::tavik::components::ui::basic {

class BasicLookAndFeel : public ALookAndFeel {
public:
    using DefaultsInstaller = std::function<void()>;

    BasicLookAndFeel() = default;

    void install() override;

    /// Files a creator that every BasicLookAndFeel installed afterwards registers for `componentClass`.
    static void registerBasicUI(std::type_index componentClass, UICreator creator);
    /// Runs `installer` at the first install of the process (the basic UI defaults).
    static void registerDefaults(DefaultsInstaller installer);
};

}  // namespace vardun::tavik::components::ui::basic
