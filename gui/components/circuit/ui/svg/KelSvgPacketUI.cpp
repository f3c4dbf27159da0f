#include "gui/components/circuit/ui/svg/KelSvgPacketUI.h"

#include <string>

#include "gui/components/circuit/KelPacket.h"
#include "gui/components/circuit/ui/KelPacketUI.h"
#include "gui/components/circuit/view/KelCircuidView.h"
#include "vardun/tavik/components/menus/MenuItem.h"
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

void KelSvgPacketUI::fillPopupMenu(const MenuPtr& menu, const ViewPtr& view, const KelPtr& component)
{
    if (!menu)
        return;
    const std::weak_ptr<KelComponent> weakComponent = component;
    const std::weak_ptr<KelCircuidView> weakView = view;
    auto rename = vardun::tavik::components::MenuItem::create("rename...");
    rename->action = [weakComponent] { renameComponent(weakComponent); };
    menu->add(rename);
    auto unpack = vardun::tavik::components::MenuItem::create("unpack");
    unpack->action = [weakView, weakComponent] { unpackPacket(weakView, weakComponent); };
    menu->add(unpack);
}

}  // namespace kel::gui::components::ui
