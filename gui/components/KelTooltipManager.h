#pragma once
// The editor's tooltip manager: entering a component inside a circuit view shows its tooltip text
// at once as a hint in the view's status bar (no tooltip window, and leaving keeps the hint);
// elsewhere it behaves as the toolkit's default manager, entry and exit alike. Window thread only.

#include "vardun/tavik/components/DefaultTooltipManager.h"

namespace kel::gui::components {

class KelTooltipManager : public vardun::tavik::components::DefaultTooltipManager {
public:
    /// Created on first use, destroyed at exit; afterwards std::logic_error "Dead Reference Detected".
    static KelTooltipManager& getInstance();

    void mouseEntered(const vardun::tavik::components::events::MouseEvent& event) override;
    void mouseExited(const vardun::tavik::components::events::MouseEvent& event) override;

protected:
    KelTooltipManager() = default;
    friend class vardun::com::SingletonHolder<KelTooltipManager>;
};

}  // namespace kel::gui::components
