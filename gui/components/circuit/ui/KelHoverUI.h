#pragma once
// Delegate of the hover marker: the selection's look and menu, with a KelHoverMouseListener that
// hears the mouse events of the whole window holding the marker (so the marker follows the pointer
// anywhere in it). A marker installed outside a window has nothing to listen to: no listener then.
// Window thread only.

#include <memory>

#include "gui/components/circuit/ui/KelSelectionUI.h"

namespace kel::gui::components::ui {

class KelHoverUI : public KelSelectionUI {
public:
    static std::shared_ptr<KelHoverUI> create();
    KelHoverUI();
    ~KelHoverUI() override;

    void installListeners(AComponent& component) override;
    void installDefaults(AComponent& component) override;
};

}  // namespace kel::gui::components::ui
