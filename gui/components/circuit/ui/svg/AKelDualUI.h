#pragma once
// Base of the dual delegates: code that needs the concrete working delegate of a component reaches
// it through getActiveUI without knowing the two delegate classes.

#include <memory>

#include "vardun/tavik/components/ui/AComponentUI.h"

namespace kel::gui::components::ui {

class AKelDualUI : public vardun::tavik::components::ui::AComponentUI {
public:
    /// The delegate that serves the component now (a new reference).
    virtual std::shared_ptr<AComponentUI> getActiveUI() const = 0;
    ~AKelDualUI() override;
};

}  // namespace kel::gui::components::ui
