/*
 * Installs the SVG node, then sets a popup menu built for the packet and the circuit view around
 * it; if createPopupMenu gives none, the component's menu is left as the base installation had it.
 */
#include "gui/components/circuit/ui/svg/KelSvgPacketUI.h"

#include "gui/components/circuit/KelComponent.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/components/menus/PopupMenu.h"

namespace kel::gui::components::ui {

KelSvgPacketUI::~KelSvgPacketUI() = default;

void KelSvgPacketUI::installUI(AComponent& component)
{
    KelSvgNodeUI::installUI(component);
    auto kel = std::dynamic_pointer_cast<KelComponent>(component.getPtr());
    const ViewPtr view = component.getFirstContainer<KelCircuidView>();
    if (auto menu = createPopupMenu(kel, view))
        component.setComponentPopupMenu(menu);
}

}  // namespace kel::gui::components::ui
